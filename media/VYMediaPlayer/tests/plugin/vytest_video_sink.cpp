// Headless video sink with a window-handle overlay: asks for a window when caps arrive, as a
// display sink does, and records what it is given.
#include <gst/video/gstvideosink.h>
#include <gst/video/videooverlay.h>

#include "vytest_probe.h"

// Stands in for a display: it asks for a window when caps arrive, records the handles and expose
// calls it receives, and drops the frames. The request goes out as a bus message from the
// streaming thread. Clock sync and preroll are left to the base classes.
struct VyTestVideoSink {
    GstVideoSink parent;
};
struct VyTestVideoSinkClass {
    GstVideoSinkClass parent_class;
};

// Declared ahead because the type macro below refers to it.
static void vytest_video_sink_overlay_init(GstVideoOverlayInterface* iface);

G_DEFINE_TYPE_WITH_CODE(VyTestVideoSink, vytest_video_sink, GST_TYPE_VIDEO_SINK,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_VIDEO_OVERLAY,
                                              vytest_video_sink_overlay_init))

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));

static void vytest_video_sink_set_window_handle(GstVideoOverlay*, guintptr handle) {
    // Zero is recorded like any other handle, so a window set and then cleared leaves two entries,
    // the last one 0.
    vytest::recordWindowHandle(handle);
}

static void vytest_video_sink_expose(GstVideoOverlay*) {
    vytest::recordExpose();
}

static void vytest_video_sink_overlay_init(GstVideoOverlayInterface* iface) {
    iface->set_window_handle = vytest_video_sink_set_window_handle;
    iface->expose = vytest_video_sink_expose;
}

static gboolean vytest_video_sink_set_caps(GstBaseSink* sink, GstCaps*) {
    // Posting is synchronous, so a bus sync handler can block here until a window is set. Caps
    // come before the first buffer, so preroll waits as well.
    gst_video_overlay_prepare_window_handle(GST_VIDEO_OVERLAY(sink));
    return TRUE;
}

static GstFlowReturn vytest_video_sink_show_frame(GstVideoSink*, GstBuffer*) {
    // Reporting success keeps data flowing; the base class still owns the buffer.
    return GST_FLOW_OK;
}

static void vytest_video_sink_class_init(VyTestVideoSinkClass* klass) {
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element_class, "Test video sink", "Sink/Video",
                                          "Headless video sink with a window overlay", "Vantorix");
    gst_element_class_add_static_pad_template(element_class, &sink_template);
    GST_BASE_SINK_CLASS(klass)->set_caps = vytest_video_sink_set_caps;
    GST_VIDEO_SINK_CLASS(klass)->show_frame = vytest_video_sink_show_frame;
}

static void vytest_video_sink_init(VyTestVideoSink*) {}
