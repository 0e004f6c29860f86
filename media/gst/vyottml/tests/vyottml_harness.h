// Test support for the vyottml element: GStreamer set up once per process with the plug-in
// registered statically, a GstHarness around one element, and a capture of debug log lines.
#pragma once

#include <gst/check/gstharness.h>
#include <gst/gst.h>

#include <mutex>
#include <string>
#include <vector>

#include "gstttmlconv.h"

namespace vyottml_test {

// gst_init with a private, plugin-free registry, then the element's own static registration.
void initGStreamer();
// Loads one of the system's plug-ins ("subparse") into that registry.
bool loadSystemPlugin(const std::string& name);

struct Cue {
    std::string text;
    GstClockTime pts;
    GstClockTime duration;
};

class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    GstHarness* get() const { return harness_; }
    GstTTMLConv* element() const;

    GstFlowReturn push(const std::string& bytes, guint64 offset = GST_BUFFER_OFFSET_NONE);
    // Pushes `bytes` as consecutive buffers of at most `size` bytes; returns the last result.
    GstFlowReturn pushInPieces(const std::string& bytes, size_t size);
    bool pushEvent(GstEvent* event);

    // Every buffer the element has pushed so far.
    std::vector<Cue> pullCues();
    // Types of the events the element has pushed downstream so far, in order.
    std::vector<GstEventType> pullEventTypes();
    // Bytes still collected inside the element.
    size_t collectedBytes() const;

private:
    GstHarness* harness_;
};

// Records debug lines of one category at or above a level while it lives.
class LogCapture {
public:
    LogCapture(const char* category, GstDebugLevel level);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    size_t count(const std::string& prefix) const;
    void clear();

private:
    static void record(GstDebugCategory* category, GstDebugLevel level, const gchar* file,
                       const gchar* function, gint line, GObject* object,
                       GstDebugMessage* message, gpointer self);

    std::string category_;
    GstDebugLevel level_;
    GstDebugLevel previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A small TTML document; `body` goes inside <body>, `head` inside <head>, `rootAttributes`
// (" ttp:frameRate=\"25\"") on <tt>. The tts and ttp prefixes are declared.
std::string ttmlDocument(const std::string& body, const std::string& head = "",
                         const std::string& rootAttributes = "");
// A paragraph with begin and end times.
std::string paragraph(const std::string& begin, const std::string& end, const std::string& text,
                      const std::string& attributes = "");

}  // namespace vyottml_test
