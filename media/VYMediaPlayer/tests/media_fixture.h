// Shared pieces of the player tests: GStreamer set up once, media made at test time, a
// recorder behind the three player callbacks, and the base of the test fixtures.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "VYGstPlayer.h"
#include "vytest_probe.h"

namespace vytest {

void initGstreamer();

enum class Media {
    Audio,          // 2 s of Vorbis in Ogg
    AudioVideo,     // 2 s of Theora and Vorbis in Ogg
    TwoAudio,       // two Vorbis streams and one Theora stream in Matroska
    LongAudio,      // 6 s of Vorbis in Ogg
    Subtitles,      // a TTML document of two cues, the first in a placed region
    WebVtt,         // a WebVTT file of two cues
};

// A file URI of the media, made on first use in the test's runtime directory.
std::string mediaUri(Media media);

struct DrmRequest {
    std::string initData;
    std::string initType;  // "(null)" when the request had none
    std::string keyId;
};

struct Cue {
    std::string text;
    sSubtitleBox box;
    eSubtitleAlignment alignment;
    int64_t durationMs;
};

using Event = std::pair<int, int>;

// What the callbacks of every player created through it delivered, in order.
class Recorder {
public:
    static Recorder& instance();

    std::unique_ptr<VYGstPlayer> makePlayer(const std::string& url);

    std::vector<Event> events();
    std::vector<DrmRequest> drmRequests();
    std::vector<Cue> cues();
    void clear();

    // Waits until `event` has been delivered `count` times in all.
    bool waitForEvent(Event event, size_t count = 1,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
    size_t countOf(Event event);
    // Runs `action` once, on the raising thread, right after `event` is next recorded.
    void onNext(Event event, std::function<void()> action);

private:
    static void onEvent(VYGstPlayer* player, int32_t code, uint8_t argument);
    static void onDrm(VYGstPlayer* player, const uint8_t* initData, uint32_t initDataSize,
                      const char* initType, const uint8_t* keyId, uint32_t keyIdSize);
    static void onSubtitle(VYGstPlayer* player, const char* text, uint32_t size,
                           const sSubtitleBox* box, eSubtitleAlignment alignment,
                           int64_t durationMs, bool parse);

    std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<DrmRequest> drm_;
    std::vector<Cue> cues_;
    Event actionEvent_;
    std::function<void()> action_;
};

// Releases the audio hold however the test ends, so no streaming thread stays blocked.
struct AudioHold {
    AudioHold() { holdAudio(); }
    ~AudioHold() { releaseAudio(); }
};

// Every case starts with nothing recorded, by the callbacks or by the test plug-in's elements,
// whatever cases ran before it in the process.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    Recorder& recorder = Recorder::instance();
};

}  // namespace vytest
