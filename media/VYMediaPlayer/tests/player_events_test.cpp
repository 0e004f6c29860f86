// Event sequences of a player on real pipelines, and the repeat and mute rules of its events.
#include <fstream>

#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <tvhost/testing.h>

#include "media_fixture.h"

namespace vytest {
namespace {

// A seek while playing, from the start of playback to its end.
const std::vector<Event> kSeekEvents = {{MEDIA_EVENT_PREPARED, 100},
                                        {MEDIA_EVENT_PLAYING, 100},
                                        {MEDIA_EVENT_STALLED, 0},
                                        {MEDIA_EVENT_PLAYING, 100},
                                        {MEDIA_EVENT_END_OF_STREAM, 0}};

class PlayerEvents : public PlayerTest {
protected:
    std::unique_ptr<VYGstPlayer> prepared() {
        auto player = recorder.makePlayer(mediaUri(Media::Audio));
        EXPECT_TRUE(player->fetch(false));
        EXPECT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
        return player;
    }
    std::unique_ptr<VYGstPlayer> playing() {
        auto player = prepared();
        EXPECT_TRUE(player->start());
        EXPECT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PLAYING, 100}));
        return player;
    }
    void expectSeekEventsToTheEnd() {
        ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_END_OF_STREAM, 0}))
            << ::testing::PrintToString(recorder.events());
        EXPECT_EQ(recorder.events(), kSeekEvents);
    }
};

TEST_F(PlayerEvents, FetchDeliversPreparedButNotTheMutedFirstBuffering) {
    auto player = recorder.makePlayer(mediaUri(Media::Audio));
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    EXPECT_EQ(recorder.events().front(), Event(MEDIA_EVENT_PREPARED, 100));
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_BUFFERING, 0}), 0u);
}

// Each message before this one has been handled by the bus watch once the counts show it.
void waitForBusToPass(VYGstPlayer& player) {
    ASSERT_TRUE(postStreamCollection({GST_STREAM_TYPE_AUDIO, GST_STREAM_TYPE_AUDIO,
                                      GST_STREAM_TYPE_AUDIO}));
    ASSERT_TRUE(tvhost::testing::waitFor([&player] { return player.audioCount == 3; }));
}

TEST_F(PlayerEvents, StartSeekAndEndOfStream) {
    auto player = playing();

    ASSERT_TRUE(player->seek(1000));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PLAYING, 100}, 2))
        << ::testing::PrintToString(recorder.events());
    expectSeekEventsToTheEnd();
}

// The pipeline may report PLAYING again before seek() has reported the seek's start: the end
// is still reported, after the start.
TEST_F(PlayerEvents, SeekEndedBeforeItsStartIsReportedStillReportsItsEnd) {
    auto player = playing();

    bool posted = false;
    ASSERT_TRUE(onNextSeek([&] {
        posted = postPipelineStateChanged(GST_STATE_PAUSED, GST_STATE_PLAYING);
        waitForBusToPass(*player);
    }));
    ASSERT_TRUE(player->seek(1000));
    EXPECT_TRUE(posted);
    EXPECT_EQ(player->audioCount, 3);
    expectSeekEventsToTheEnd();
}

// The app seeks as soon as it has the report of the start, while the bus watch is still
// handling the PLAYING that started it: that seek ends at a later PLAYING, not at this one.
TEST_F(PlayerEvents, SeekOnTheStartReportEndsAtTheNextPlaying) {
    auto player = prepared();
    bool seekSent = false;
    recorder.onNext({MEDIA_EVENT_PLAYING, 100}, [&] { seekSent = player->seek(1000); });
    {
        // The seek's preroll waits here, so the pipeline cannot report PLAYING again yet.
        AudioHold hold;
        ASSERT_TRUE(player->start());
        ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_STALLED, 0}));
        waitForBusToPass(*player);
        EXPECT_TRUE(seekSent);
        EXPECT_EQ(recorder.events(),
                  std::vector<Event>(kSeekEvents.begin(), kSeekEvents.begin() + 3));
        sMediaTimeRef time{};
        ASSERT_TRUE(player->getTime(time));
        EXPECT_EQ(time.now, 1000u);  // still seeking
    }
    expectSeekEventsToTheEnd();
}

TEST_F(PlayerEvents, MissingFileFailsAtOnce) {
    auto player = recorder.makePlayer("file:///nonexistent/missing.ogg");
    tvhost::log::Capture capture;
    EXPECT_FALSE(player->fetch(false));
    EXPECT_EQ(recorder.events(), std::vector<Event>{Event(MEDIA_EVENT_PREPARE_FAILED, 0)});
    EXPECT_TRUE(capture.contains("failed to set player state.", "VANTORIX"));
    EXPECT_FALSE(capture.contains("Thread init timeout!"));
}

TEST_F(PlayerEvents, UnreadableStreamFailsBeforePrepared) {
    const std::string path = tvhost::testing::runtimeDir() + "/garbage.ogg";
    std::ofstream(path) << std::string(4096, '\x5a');
    auto player = recorder.makePlayer("file://" + path);
    tvhost::log::Capture capture;
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARE_FAILED, 0}));
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_PREPARED, 100}), 0u);
    EXPECT_TRUE(capture.contains("ERROR from element", "VANTORIX"));
    // The watch has removed itself; the player still stops and unloads.
    EXPECT_TRUE(player->stop());
}

TEST_F(PlayerEvents, RepeatedPairIsDroppedOnlyWhenConsecutive) {
    auto player = recorder.makePlayer(mediaUri(Media::Audio));
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    recorder.clear();
    player->notifyEvent(MEDIA_EVENT_PLAYING, 100);
    player->notifyEvent(MEDIA_EVENT_PLAYING, 100);
    player->notifyEvent(MEDIA_EVENT_STALLED, 0);
    player->notifyEvent(MEDIA_EVENT_PLAYING, 100);
    player->notifyEvent(MEDIA_EVENT_BUFFERING_PREPARED, 300);  // 8 bits reach the callback
    const std::vector<Event> expected = {{MEDIA_EVENT_PLAYING, 100},
                                         {MEDIA_EVENT_STALLED, 0},
                                         {MEDIA_EVENT_PLAYING, 100},
                                         {MEDIA_EVENT_BUFFERING_PREPARED, 300 & 0xff}};
    EXPECT_EQ(recorder.events(), expected);
}

TEST_F(PlayerEvents, MutedEventsAreRecordedForTheRepeatCheck) {
    auto player = recorder.makePlayer(mediaUri(Media::Audio));
    player->notifyEvent(MEDIA_EVENT_STALLED, 0);  // before fetch: muted
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    player->notifyEvent(MEDIA_EVENT_STALLED, 0);
    player->notifyEvent(MEDIA_EVENT_STALLED, 0);
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_STALLED, 0}), 1u);
    EXPECT_EQ(recorder.events().front(), Event(MEDIA_EVENT_PREPARED, 100));
}

TEST_F(PlayerEvents, ElementMessagesRaiseStallAndRecovery) {
    auto player = recorder.makePlayer(mediaUri(Media::Audio));
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    ASSERT_TRUE(postElementMessage(gst_structure_new_empty("PBA_PLAY_STALLED")));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_STALLED, 0}));
    ASSERT_TRUE(postElementMessage(gst_structure_new_empty("PBA_PLAY_RECOVERED")));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PLAYING, 0}));
    ASSERT_TRUE(postElementMessage(gst_structure_new_empty("SomethingElse")));
    ASSERT_TRUE(postElementMessage(gst_structure_new_empty("GstCacheDownloadComplete")));
    ASSERT_TRUE(postElementMessage(gst_structure_new_empty("PBA_PLAY_STALLED")));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_STALLED, 0}, 2));
    // Not in download mode: the download message prepares nothing a second time.
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_PREPARED, 100}), 1u);
}

TEST_F(PlayerEvents, DownloadModePreparesOnDownloadComplete) {
    auto player = recorder.makePlayer(mediaUri(Media::Audio));
    ASSERT_TRUE(player->fetch(true));
    ASSERT_TRUE(tvhost::testing::waitFor([] { return audioSinkState() == GST_STATE_PAUSED; }));
    sMediaTimeRef time{};
    EXPECT_FALSE(player->getTime(time));  // PAUSED alone does not prepare a download
    ASSERT_TRUE(postElementMessage(gst_structure_new_empty("GstCacheDownloadComplete")));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    ASSERT_TRUE(postElementMessage(gst_structure_new_empty("GstCacheDownloadComplete")));
    ASSERT_TRUE(postElementMessage(gst_structure_new_empty("PBA_PLAY_STALLED")));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_STALLED, 0}));
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_PREPARED, 100}), 1u);
}

}  // namespace
}  // namespace vytest
