// Test plug-in "vytest": the headless sinks and the decryptor the player's tests play through.
#include <gst/gst.h>

#include "vytest_probe.h"

#define PACKAGE "vytest"

static gboolean vytest_plugin_init(GstPlugin* plugin) {
    return gst_element_register(plugin, "vytestvideosink", GST_RANK_PRIMARY + 100,
                                vytest_video_sink_get_type()) &&
           gst_element_register(plugin, "vytestaudiosink", GST_RANK_PRIMARY + 100,
                                vytest_audio_sink_get_type()) &&
           gst_element_register(plugin, "vyocenc", GST_RANK_NONE, vytest_decryptor_get_type());
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, vytest, "Player test elements",
                  vytest_plugin_init, "1.0", "LGPL", "vytest", "tests")
