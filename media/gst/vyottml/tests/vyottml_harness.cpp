// GStreamer set-up, the element harness and the log capture shared by the vyottml tests.
#include "vyottml_harness.h"

#include <gtest/gtest.h>
#include <tvhost/testing.h>

#include <cstdlib>
#include <sys/stat.h>

// Sets up GStreamer once with a private registry, drives one vyottml element through a GstHarness
// and collects debug log lines. initGStreamer() comes first on every path: the Harness and
// LogCapture constructors and loadSystemPlugin() call it themselves. Harness pushes input on the
// calling thread and then drains the buffers and events that came out. LogCapture replaces the
// default log output while it lives and guards its lines with a mutex.
extern "C" void gst_plugin_vyottml_register(void);

namespace vyottml_test {

void initGStreamer() {
    static std::once_flag once;
    std::call_once(once, [] {
        // No system plug-ins: the tests see only what they register, and scan nothing.
        const std::string dir = tvhost::testing::runtimeDir();
        // An empty directory is named instead of unsetting the variable, since GStreamer falls
        // back to its built-in system path when none is given.
        const std::string noPlugins = dir + "/no-plugins";
        mkdir(noPlugins.c_str(), 0755);
        // The environment has to be complete before gst_init(), which reads it to locate the
        // registry and the plug-ins.
        setenv("GST_REGISTRY", (dir + "/gst-registry.bin").c_str(), 1);
        setenv("GST_PLUGIN_SYSTEM_PATH_1_0", noPlugins.c_str(), 1);
        unsetenv("GST_PLUGIN_PATH_1_0");
        unsetenv("GST_PLUGIN_PATH");
        gst_init(nullptr, nullptr);
        // Comes after gst_init() because a static plug-in is added to the registry that gst_init()
        // creates.
        gst_plugin_vyottml_register();
    });
}

bool loadSystemPlugin(const std::string& name) {
    initGStreamer();
    const std::string file = std::string(VYOTTML_SYSTEM_PLUGIN_DIR) + "/libgst" + name + ".so";
    GError* error = nullptr;
    GstPlugin* plugin = gst_plugin_load_file(file.c_str(), &error);
    if (plugin == nullptr) {
        ADD_FAILURE() << file << ": " << (error != nullptr ? error->message : "not loaded");
        g_clear_error(&error);
        return false;
    }
    // Drops just the reference returned by the load; the registry holds its own, so the plug-in
    // stays available.
    gst_object_unref(plugin);
    return true;
}

Harness::Harness() {
    initGStreamer();
    harness_ = gst_harness_new("vyottml");
    // Source means the harness's own pad, so these are the caps the element receives; they must
    // precede the first buffer.
    gst_harness_set_src_caps_str(harness_, "application/ttml+xml");
}

Harness::~Harness() { gst_harness_teardown(harness_); }

GstTTMLConv* Harness::element() const { return GST_TTML_CONV(harness_->element); }

GstFlowReturn Harness::push(const std::string& bytes, guint64 offset) {
    // Copies the bytes, so the caller's string may go away; gst_harness_push() then takes over the
    // buffer.
    GstBuffer* buf = gst_buffer_new_memdup(bytes.data(), bytes.size());
    GST_BUFFER_OFFSET(buf) = offset;
    return gst_harness_push(harness_, buf);
}

GstFlowReturn Harness::pushInPieces(const std::string& bytes, size_t size) {
    GstFlowReturn ret = GST_FLOW_OK;
    // The size must be positive. Ten bytes in pieces of 4 go out as 4, 4 and 2; an empty string
    // pushes nothing and returns GST_FLOW_OK.
    for (size_t at = 0; at < bytes.size(); at += size) {
        ret = push(bytes.substr(at, size));
    }
    return ret;
}

bool Harness::pushEvent(GstEvent* event) { return gst_harness_push_event(harness_, event); }

std::vector<Cue> Harness::pullCues() {
    std::vector<Cue> cues;
    GstBuffer* buf;
    // The try variant returns null at once when the queue is empty, so a second call yields just
    // what has arrived since.
    while ((buf = gst_harness_try_pull(harness_)) != nullptr) {
        GstMapInfo map;
        gst_buffer_map(buf, &map, GST_MAP_READ);
        cues.push_back({std::string(reinterpret_cast<const char*>(map.data), map.size),
                        GST_BUFFER_PTS(buf), GST_BUFFER_DURATION(buf)});
        gst_buffer_unmap(buf, &map);
        gst_buffer_unref(buf);
    }
    return cues;
}

std::vector<GstEventType> Harness::pullEventTypes() {
    std::vector<GstEventType> types;
    GstEvent* event;
    while ((event = gst_harness_try_pull_event(harness_)) != nullptr) {
        types.push_back(GST_EVENT_TYPE(event));
        gst_event_unref(event);
    }
    return types;
}

size_t Harness::collectedBytes() const { return gst_adapter_available(element()->adapter); }

LogCapture::LogCapture(const char* category, GstDebugLevel level)
    : category_(category), level_(level) {
    initGStreamer();
    GstDebugCategory* cat = _gst_debug_get_category(category);
    previous_ = cat != nullptr ? gst_debug_category_get_threshold(cat) : GST_LEVEL_NONE;
    gst_debug_set_active(TRUE);
    gst_debug_set_threshold_for_name(category, level);
    // Keeps expected errors off stderr while the capture is active.
    gst_debug_remove_log_function(gst_debug_log_default);
    gst_debug_add_log_function(&LogCapture::record, this, nullptr);
}

LogCapture::~LogCapture() {
    // Removal goes by function, not by object, so two captures must not be alive at the same time.
    gst_debug_remove_log_function(&LogCapture::record);
    gst_debug_unset_threshold_for_name(category_.c_str());
    if (GstDebugCategory* cat = _gst_debug_get_category(category_.c_str())) {
        // Follows the unset, which puts the category back to the default level and would otherwise
        // overwrite the saved one.
        gst_debug_category_set_threshold(cat, previous_);
    }
}

void LogCapture::record(GstDebugCategory* category, GstDebugLevel level, const gchar*,
                        const gchar*, gint, GObject*, GstDebugMessage* message, gpointer self) {
    auto* capture = static_cast<LogCapture*>(self);
    // Higher levels are more verbose: a capture at GST_LEVEL_ERROR (1) skips a warning (2).
    if (capture->category_ != gst_debug_category_get_name(category) || level > capture->level_) {
        return;
    }
    std::lock_guard<std::mutex> lock(capture->mutex_);
    capture->lines_.emplace_back(gst_debug_message_get(message));
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

size_t LogCapture::count(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& line : lines_) {
        // A line shorter than the prefix compares unequal, and an empty prefix counts every line.
        n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    }
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

std::string ttmlDocument(const std::string& body, const std::string& head,
                         const std::string& rootAttributes) {
    // The arguments are inserted unescaped, so they can carry markup, and extra attributes must
    // begin with a space.
    return "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" "
           "xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\"" + rootAttributes + ">"
           "<head>" + head + "</head><body>" + body + "</body></tt>";
}

std::string paragraph(const std::string& begin, const std::string& end, const std::string& text,
                      const std::string& attributes) {
    return "<p begin=\"" + begin + "\" end=\"" + end + "\"" + attributes + ">" + text + "</p>";
}

}  // namespace vyottml_test
