// Media generation and the callback recorder of the player tests.
#include "media_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <tvhost/testing.h>

namespace vytest {
namespace {

// Makes the media the tests play and records what their players report. mediaUri picks a recipe
// and, unless its file is already there, runs a GStreamer pipeline to the end of the stream or
// writes a fixed text. Players from makePlayer carry the static callbacks, which append to the one
// shared Recorder under its mutex, on whatever thread raises them. Tests poll that record through
// waitForEvent or read copies of it. It outlives a single case, so SetUp empties it before each
// one.
struct MediaRecipe {
    Media media;
    const char* file;
    const char* pipeline;  // gst-launch syntax; the file name is appended as the sink's location
    const char* text;      // or the file's contents
};

// 10 audio buffers and 10 video frames per second.
#define VY_AUDIO(n) "audiotestsrc num-buffers=" #n " samplesperbuffer=4410 ! audio/x-raw,rate=44100 ! vorbisenc"
// The count is stringized without macro expansion, so pass a plain number. VY_VIDEO(20) lasts 20 /
// 10 = 2 s, as long as VY_AUDIO(20) with its 20 * 4410 / 44100 s.
#define VY_VIDEO(n) "videotestsrc num-buffers=" #n " ! video/x-raw,width=64,height=48,framerate=10/1 ! theoraenc"

const char kTtmlDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:tts=\"http://www.w3.org/ns/ttml#styling\">\n"
    "  <head><layout>\n"
    "    <region xml:id=\"low\" tts:origin=\"10% 80%\" tts:textAlign=\"right\"/>\n"
    "  </layout></head>\n"
    "  <body><div>\n"
    "    <p begin=\"00:00:00.200\" end=\"00:00:01.700\" region=\"low\">Hello from TTML</p>\n"
    "    <p begin=\"00:00:01.800\" end=\"00:00:02.800\">Second line</p>\n"
    "  </div></body>\n"
    "</tt>\n";

const char kWebVttFile[] =
    "WEBVTT\n"
    "\n"
    "00:00:00.200 --> 00:00:01.700\n"
    "First cue\n"
    "\n"
    "00:00:01.800 --> 00:00:02.800\n"
    "Second cue\n";

// Every Media value needs an entry, because mediaUri takes the lookup's result as found. A
// pipeline has to end in "location=", and a null pipeline marks a recipe written from its text.
const MediaRecipe kRecipes[] = {
    {Media::Audio, "audio.ogg", VY_AUDIO(20) " ! oggmux ! filesink location=", nullptr},
    {Media::AudioVideo, "audio_video.ogg",
     VY_VIDEO(20) " ! mux. " VY_AUDIO(20) " ! mux. oggmux name=mux ! filesink location=", nullptr},
    // Pages of 100 ms, so that a seek snapped to a page lands near its target.
    {Media::LongAudio, "long_audio.ogg",
     VY_AUDIO(60) " ! oggmux max-page-delay=100000000 ! filesink location=", nullptr},
    {Media::Subtitles, "subtitles.ttml", nullptr, kTtmlDocument},
    {Media::WebVtt, "subtitles.vtt", nullptr, kWebVttFile},
    {Media::TwoAudio, "two_audio.mkv",
     VY_VIDEO(20) " ! mux. " VY_AUDIO(20) " ! mux. " VY_AUDIO(20)
                  " ! mux. matroskamux name=mux ! filesink location=",
     nullptr},
};

void runToEos(const std::string& description) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    ASSERT_NE(pipeline, nullptr) << (error != nullptr ? error->message : description);
    // gst_parse_launch can return a pipeline and still set an error, so the error is freed on this
    // path too; clearing a null one does nothing.
    g_clear_error(&error);
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_NE(message, nullptr) << "no end of stream making " << description;
    EXPECT_EQ(GST_MESSAGE_TYPE(message), GST_MESSAGE_EOS) << description;
    gst_message_unref(message);
    gst_object_unref(bus);
    // GStreamer requires the NULL state before the last unref. It also closes the output, so the
    // file is complete when mediaUri returns its URI.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

}  // namespace

void initGstreamer() {
    static std::once_flag once;
    std::call_once(once, [] {
        // gst_init reads these variables, so they must be set before it; call_once makes a
        // concurrent caller wait until both are done.
        setenv("GST_PLUGIN_PATH", VYTEST_PLUGIN_PATH, 1);
        setenv("GST_REGISTRY", VYTEST_REGISTRY, 1);
        setenv("GST_REGISTRY_FORK", "no", 1);
        setenv("GST_PLUGIN_FEATURE_RANK", VYTEST_LOWERED_RANKS, 1);
        gst_init(nullptr, nullptr);
    });
}

std::string mediaUri(Media media) {
    initGstreamer();
    const MediaRecipe* recipe = std::find_if(std::begin(kRecipes), std::end(kRecipes),
                                             [media](const MediaRecipe& r) { return r.media == media; });
    const std::string path = tvhost::testing::runtimeDir() + "/" + recipe->file;
    // An existing file is reused without a look at its contents, so a changed recipe takes effect
    // only where the file does not exist yet.
    if (access(path.c_str(), R_OK) == 0) return "file://" + path;
    if (recipe->pipeline != nullptr) {
        runToEos(recipe->pipeline + path);
    } else {
        std::ofstream(path) << recipe->text;
    }
    return "file://" + path;
}

void PlayerTest::SetUp() {
    recorder.clear();
    resetProbe();
}

Recorder& Recorder::instance() {
    static Recorder recorder;
    return recorder;
}

std::unique_ptr<VYGstPlayer> Recorder::makePlayer(const std::string& url) {
    initGstreamer();
    return std::make_unique<VYGstPlayer>(nullptr, nullptr, nullptr, nullptr, nullptr, onEvent,
                                         onDrm, onSubtitle, url.c_str());
}

void Recorder::onEvent(VYGstPlayer*, int32_t code, uint8_t argument) {
    Recorder& self = instance();
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(self.mutex_);
        self.events_.emplace_back(code, argument);
        // Swapping with an empty function disarms the action, so it runs once. It is called after
        // the lock is dropped: an action that seeks may raise another event on this thread, and
        // entering onEvent again with the mutex held would deadlock.
        if (self.action_ && self.actionEvent_ == Event(code, argument)) std::swap(action, self.action_);
    }
    if (action) action();
}

// There is one slot: a second call replaces a waiting action, and events recorded earlier do not
// trigger it.
void Recorder::onNext(Event event, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    actionEvent_ = event;
    action_ = std::move(action);
}

void Recorder::onDrm(VYGstPlayer*, const uint8_t* initData, uint32_t initDataSize,
                     const char* initType, const uint8_t* keyId, uint32_t keyIdSize) {
    std::lock_guard<std::mutex> lock(instance().mutex_);
    instance().drm_.push_back({std::string(reinterpret_cast<const char*>(initData), initDataSize),
                               initType != nullptr ? initType : "(null)",
                               std::string(reinterpret_cast<const char*>(keyId), keyIdSize)});
}

void Recorder::onSubtitle(VYGstPlayer*, const char* text, uint32_t size, const sSubtitleBox* box,
                          eSubtitleAlignment alignment, int64_t durationMs, bool) {
    std::lock_guard<std::mutex> lock(instance().mutex_);
    instance().cues_.push_back({std::string(text, size), *box, alignment, durationMs});
}

std::vector<Event> Recorder::events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<DrmRequest> Recorder::drmRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return drm_;
}

std::vector<Cue> Recorder::cues() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cues_;
}

void Recorder::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    drm_.clear();
    cues_.clear();
    // A waiting action may refer to locals of a finished test, so it must not survive into the
    // next one.
    action_ = nullptr;
}

size_t Recorder::countOf(Event event) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count(events_.begin(), events_.end(), event));
}

// The count is the total since the last clear(), not new arrivals: with one PLAYING on record,
// waiting for the next takes a count of 2. countOf takes the lock anew for each check, so
// callbacks can record in between.
bool Recorder::waitForEvent(Event event, size_t count, std::chrono::milliseconds timeout) {
    return tvhost::testing::waitFor([&] { return countOf(event) >= count; }, timeout);
}

}  // namespace vytest

// GLib and GStreamer keep type registries, plug-in caches and thread pools for the process;
// scanning the registry in process loads every installed plug-in and the libraries they bring.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its name. A pattern drops a leak when it matches any
    // frame of the allocation's stack, so player code that allocates through GLib is covered too.
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgstreamer-1.0.so\n"
           "leak:libgstbase-1.0.so\n"
           "leak:libgmodule-2.0.so\n"
           "leak:libgstplayback.so\n"
           "leak:libgstpbutils-1.0.so\n"
           "leak:/gstreamer-1.0/\n"
           "leak:libfontconfig.so\n"
           "leak:/OpenNI2/\n";
}
