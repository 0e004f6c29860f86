// "vyocenc" stand-in: passes data through and records the "KeyUpdate" events sent to it.
#include <gst/gst.h>

#include "vytest_probe.h"

// Forwards buffers untouched from the sink pad to the source pad and takes "KeyUpdate" events out
// of the stream. Such an event is copied into the shared probe records and goes no further, while
// other events get the default forwarding. The element owns both pads; the pointers here are
// borrowed.
struct VyTestDecryptor {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
};
struct VyTestDecryptorClass {
    GstElementClass parent_class;
};

G_DEFINE_TYPE(VyTestDecryptor, vytest_decryptor, GST_TYPE_ELEMENT)

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

// Copies by length, so zero bytes inside a value survive. A field that is missing, holds no buffer
// or cannot be mapped gives an empty string, just as an empty buffer does.
static std::string buffer_bytes(const GstStructure* structure, const char* field) {
    const GValue* value = gst_structure_get_value(structure, field);
    GstBuffer* buffer = value != nullptr && GST_VALUE_HOLDS_BUFFER(value)
                            ? gst_value_get_buffer(value)
                            : nullptr;
    if (buffer == nullptr) return {};
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
    std::string bytes(reinterpret_cast<const char*>(map.data), map.size);
    gst_buffer_unmap(buffer, &map);
    return bytes;
}

static gboolean vytest_decryptor_sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
    // Null for events that carry no structure, such as a flush start.
    const GstStructure* structure = gst_event_get_structure(event);
    if (structure != nullptr && gst_structure_has_name(structure, "KeyUpdate")) {
        vytest::recordKeyUpdate({buffer_bytes(structure, "keyId"), buffer_bytes(structure, "key")});
        gst_event_unref(event);
        return TRUE;
    }
    return gst_pad_event_default(pad, parent, event);
}

static GstFlowReturn vytest_decryptor_chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
    // The push takes over the buffer, and its result goes back so that upstream learns of a flush
    // or an end of stream downstream.
    return gst_pad_push(reinterpret_cast<VyTestDecryptor*>(parent)->srcpad, buffer);
}

static void vytest_decryptor_class_init(VyTestDecryptorClass* klass) {
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element_class, "Test decryptor", "Filter",
                                          "Records content keys", "Vantorix");
    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
}

static void vytest_decryptor_init(VyTestDecryptor* self) {
    self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
    gst_pad_set_event_function(self->sinkpad, vytest_decryptor_sink_event);
    gst_pad_set_chain_function(self->sinkpad, vytest_decryptor_chain);
    // Caps queries are answered from the other side, so upstream negotiates with the real sink
    // instead of seeing "any".
    GST_PAD_SET_PROXY_CAPS(self->sinkpad);
    GST_PAD_SET_PROXY_ALLOCATION(self->sinkpad);
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
    self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
    GST_PAD_SET_PROXY_CAPS(self->srcpad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}
