// Headless audio sink: a bin of the "vyocenc" decryptor and a clock-synced fake sink, with a
// stream volume of its own; it can post element messages for the tests.
#include <gst/audio/streamvolume.h>
#include <gst/gst.h>

#include "vytest_probe.h"

// Plays audio in real time without a device, keeping volume and mute as plain fields that never
// touch the samples. Data enters through a ghost pad, passes the inner decryptor and ends in a
// fakesink. Setting the volume also copies it to the shared probe records, where tests read it.
// Construction registers the instance with the probe as the sink that posts messages, and
// finalizing withdraws it.
struct VyTestAudioSink {
    GstBin parent;
    gdouble volume;
    gboolean mute;
};
struct VyTestAudioSinkClass {
    GstBinClass parent_class;
};

enum { PROP_0, PROP_VOLUME, PROP_MUTE };

// The stream volume interface has no methods to fill in, hence the null init; it requires "volume"
// and "mute" properties instead, which class_init installs.
G_DEFINE_TYPE_WITH_CODE(VyTestAudioSink, vytest_audio_sink, GST_TYPE_BIN,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_STREAM_VOLUME, nullptr))

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-raw"));

static void vytest_audio_sink_set_property(GObject* object, guint id, const GValue* value,
                                           GParamSpec* pspec) {
    auto* self = reinterpret_cast<VyTestAudioSink*>(object);
    switch (id) {
        case PROP_VOLUME:
            self->volume = g_value_get_double(value);
            // Reached only through the property, so the 1.0 given at construction leaves volume()
            // at -1.
            vytest::recordVolume(self->volume);
            break;
        case PROP_MUTE:
            self->mute = g_value_get_boolean(value);
            break;
        default:
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void vytest_audio_sink_get_property(GObject* object, guint id, GValue* value,
                                           GParamSpec* pspec) {
    auto* self = reinterpret_cast<VyTestAudioSink*>(object);
    switch (id) {
        case PROP_VOLUME: g_value_set_double(value, self->volume); break;
        case PROP_MUTE: g_value_set_boolean(value, self->mute); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void vytest_audio_sink_finalize(GObject* object) {
    // The probe holds a bare pointer without a reference, so it has to be withdrawn before the bin
    // is torn down.
    vytest::clearAudioSink(GST_ELEMENT(object));
    G_OBJECT_CLASS(vytest_audio_sink_parent_class)->finalize(object);
}

static void vytest_audio_sink_class_init(VyTestAudioSinkClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = vytest_audio_sink_set_property;
    object_class->get_property = vytest_audio_sink_get_property;
    object_class->finalize = vytest_audio_sink_finalize;
    g_object_class_install_property(object_class, PROP_VOLUME,
        g_param_spec_double("volume", "Volume", "Linear volume", 0.0, 10.0, 1.0,
                            static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(object_class, PROP_MUTE,
        g_param_spec_boolean("mute", "Mute", "Mute", FALSE,
                             static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element_class, "Test audio sink", "Sink/Audio",
                                          "Headless audio sink behind a decryptor", "Vantorix");
    gst_element_class_add_static_pad_template(element_class, &sink_template);
}

static void vytest_audio_sink_init(VyTestAudioSink* self) {
    self->volume = 1.0;
    GstElement* decryptor = gst_element_factory_make("vyocenc", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    // fakesink ignores the clock by default; without this the stream would run through as fast as
    // it is decoded.
    g_object_set(sink, "sync", TRUE, nullptr);
    // Linking needs both elements in the same bin, so they are added first; the bin takes over
    // their floating references.
    gst_bin_add_many(GST_BIN(self), decryptor, sink, nullptr);
    gst_element_link(decryptor, sink);
    GstPad* target = gst_element_get_static_pad(decryptor, "sink");
    // The ghost pad keeps its own hold on the target. Its template narrows the decryptor's
    // any-caps pad to raw audio.
    GstPad* ghost = gst_ghost_pad_new_from_template(
        "sink", target, gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(self), "sink"));
    gst_object_unref(target);
    gst_element_add_pad(GST_ELEMENT(self), ghost);
    vytest::setAudioSink(GST_ELEMENT(self));
}
