// Fuzz target for the element's document path: the input, cut into buffers of a size its first
// byte picks, goes through a fresh vyottml element and end of stream; every cue is pulled.
#include <gst/check/gstharness.h>
#include <gst/gst.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" void gst_plugin_vyottml_register(void);

namespace {

std::string gPrivateDir;

void removePrivateDir() {
    const std::string registry = gPrivateDir + "/registry.bin";
    remove(registry.c_str());
    remove(gPrivateDir.c_str());
}

// A private registry that holds only the element: nothing else is scanned or loaded.
bool initGStreamer() {
    gchar* dir = g_dir_make_tmp("vyottml-fuzz-XXXXXX", nullptr);
    if (dir != nullptr) {
        gPrivateDir = dir;
        g_free(dir);
        g_setenv("GST_REGISTRY", (gPrivateDir + "/registry.bin").c_str(), TRUE);
        g_setenv("GST_PLUGIN_SYSTEM_PATH_1_0", gPrivateDir.c_str(), TRUE);
        g_unsetenv("GST_PLUGIN_PATH");
        atexit(removePrivateDir);
    }
    gst_init(nullptr, nullptr);
    gst_plugin_vyottml_register();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = initGStreamer();
    (void)ready;
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 97;
    data++;
    size--;

    GstHarness* h = gst_harness_new("vyottml");
    gst_harness_set_src_caps_str(h, "application/ttml+xml");
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        if (gst_harness_push(h, gst_buffer_new_memdup(data + at, n)) != GST_FLOW_OK) break;
    }
    gst_harness_push_event(h, gst_event_new_eos());
    GstBuffer* buf;
    while ((buf = gst_harness_try_pull(h)) != nullptr) {
        GstMapInfo map;
        if (gst_buffer_map(buf, &map, GST_MAP_READ)) {
            // Touch every byte so a short or stale buffer shows under the sanitizers.
            volatile uint8_t sum = 0;
            for (gsize i = 0; i < map.size; i++) sum = sum + map.data[i];
            gst_buffer_unmap(buf, &map);
        }
        gst_buffer_unref(buf);
    }
    gst_harness_teardown(h);
    return 0;
}
