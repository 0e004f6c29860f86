// The app's requests on a prepared player: seek rules, stop and start again, time, tracks,
// volume and content keys.
#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <tvhost/testing.h>

#include <nativewindow/control.h>

#include "media_fixture.h"

namespace vytest {
namespace {

// Drives a real player through the requests an app makes and checks the return values, the
// recorded events, the log and what the test plug-in saw. Cases that need a ready player start
// from prepared(), which fetches a generated clip and waits for MEDIA_EVENT_PREPARED; cases about
// earlier states or a window make the player themselves. Events and bus messages arrive
// asynchronously, so a case waits for an event, a count or a log line before it checks what
// follows from it.
class PlayerControl : public PlayerTest {
protected:
    std::unique_ptr<VYGstPlayer> prepared(Media media) {
        auto player = recorder.makePlayer(mediaUri(media));
        // EXPECT rather than ASSERT: a fatal assertion needs a void function, and this one returns
        // the player.
        EXPECT_TRUE(player->fetch(false));
        EXPECT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
        return player;
    }
};

TEST_F(PlayerControl, SeekToTheCurrentPositionIsRefused) {
    auto player = prepared(Media::Audio);
    tvhost::log::Capture capture;
    EXPECT_FALSE(player->seek(0));
    EXPECT_TRUE(capture.contains("Seek is not necessary, ignoring!", "VANTORIX"));
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_STALLED, 0}), 0u);
}

TEST_F(PlayerControl, SeekBeforeStartRunsWhenPlaybackStartsAndEndsAtThePlayingAfterIt) {
    auto player = prepared(Media::Audio);
    // Accepted now but reported later: MEDIA_EVENT_STALLED comes only once playback has started.
    EXPECT_TRUE(player->seek(1500));
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_STALLED, 0}), 0u);
    std::vector<Event> expected = {{MEDIA_EVENT_PREPARED, 100},
                                   {MEDIA_EVENT_PLAYING, 100},
                                   {MEDIA_EVENT_STALLED, 0}};
    {
        // The seek's preroll waits here, so the pipeline cannot report PLAYING again yet.
        AudioHold hold;
        ASSERT_TRUE(player->start());
        ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_STALLED, 0}));
        ASSERT_TRUE(tvhost::testing::waitFor([] { return audioBuffersHeldAfterFlush() > 0; }));
        EXPECT_EQ(recorder.events(), expected);
        sMediaTimeRef time{};
        ASSERT_TRUE(player->getTime(time));
        // While the seek is pending, the time reported is exactly its target.
        EXPECT_EQ(time.now, 1500u);
    }
    // The hold ended with the block, which lets the second PLAYING through. The count is 2 because
    // the first one is already on record.
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PLAYING, 100}, 2));
    expected.push_back({MEDIA_EVENT_PLAYING, 100});
    EXPECT_EQ(recorder.events(), expected);
    sMediaTimeRef time{};
    ASSERT_TRUE(player->getTime(time));
    // The position now: from the target on (less a millisecond of rounding to samples).
    EXPECT_GE(time.now, 1499u);
    // The clip is 2 s long, so the position cannot pass 2000.
    EXPECT_LE(time.now, 2000u);
}

TEST_F(PlayerControl, StopThenStartPlaysAgainAndStopThenResumeIsRefused) {
    auto player = prepared(Media::Audio);
    ASSERT_TRUE(player->start());
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PLAYING, 100}));
    EXPECT_TRUE(player->stop());
    EXPECT_FALSE(player->stop());
    // A stopped player refuses resume() and fetch() as well as a second stop(); start() is the way
    // back.
    EXPECT_FALSE(player->resume());
    EXPECT_FALSE(player->fetch(false));
    ASSERT_TRUE(player->start());
    // Waits for the end of the stream, since the PLAYING of the first run is still on record and
    // would satisfy a wait at once.
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_END_OF_STREAM, 0}));
}

TEST_F(PlayerControl, StopIsRefusedBeforeFetch) {
    auto player = recorder.makePlayer(mediaUri(Media::Audio));
    EXPECT_FALSE(player->stop());
}

TEST_F(PlayerControl, TimeBeforeAndAfterPrepare) {
    auto player = recorder.makePlayer(mediaUri(Media::Audio));
    // The nonzero values show that getTime clears the struct even when it returns false.
    sMediaTimeRef time{7, 7, 7};
    EXPECT_FALSE(player->getTime(time));
    EXPECT_EQ(time.begin + time.now + time.end, 0u);
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    ASSERT_TRUE(player->getTime(time));
    EXPECT_EQ(time.begin, 0u);
    EXPECT_EQ(time.now, 0u);
    EXPECT_NEAR(time.end, 2000u, 100);
}

TEST_F(PlayerControl, VolumeIsClampedToTheLinearRange) {
    auto player = prepared(Media::Audio);
    ASSERT_TRUE(player->setVolume(150));
    // The percentage is limited to 0 to 100 and scaled to 1.0: 150 gives 1.0, -5 gives 0.0 and 40
    // gives 0.4.
    EXPECT_DOUBLE_EQ(volume(), 1.0);
    ASSERT_TRUE(player->setVolume(-5));
    EXPECT_DOUBLE_EQ(volume(), 0.0);
    ASSERT_TRUE(player->setVolume(40));
    EXPECT_DOUBLE_EQ(volume(), 0.4);
}

TEST_F(PlayerControl, TracksFollowTheStreamCollection) {
    auto player = recorder.makePlayer(mediaUri(Media::TwoAudio));
    std::list<sMediaTrackInfo> tracks;
    player->getTracksInfo(MEDIA_TYPE_AUDIO, tracks, 5);
    EXPECT_TRUE(tracks.empty());  // not prepared
    ANativeWindow* window = tvhost::nativewindow::create();
    // The clip has a video stream, for which a player without a window reports
    // MEDIA_EVENT_SURFACE_NEEDED, as StartWithVideoAndNoSurfaceIsRefused shows.
    player->setWindow(window);
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    EXPECT_EQ(player->audioCount, 2);
    EXPECT_EQ(player->videoCount, 1);
    EXPECT_EQ(player->textCount, 0);

    struct Case {
        eMediaType type;
        unsigned max;
        size_t entries;
    };
    // The maximum caps the list, 0 gives an empty one, and the type value 3 gives nothing. The
    // same list is passed each time, so getTracksInfo has to replace its contents: the second row
    // expects 1 entry after the first left 2.
    for (const Case& c : {Case{MEDIA_TYPE_AUDIO, 5, 2}, Case{MEDIA_TYPE_AUDIO, 1, 1},
                          Case{MEDIA_TYPE_AUDIO, 0, 0}, Case{MEDIA_TYPE_VIDEO, 5, 1},
                          Case{MEDIA_TYPE_SUBTITLE, 5, 0}, Case{static_cast<eMediaType>(3), 5, 0}}) {
        player->getTracksInfo(c.type, tracks, c.max);
        ASSERT_EQ(tracks.size(), c.entries) << "type " << c.type << " max " << c.max;
        int index = 1;
        for (const sMediaTrackInfo& track : tracks) {
            EXPECT_EQ(track.type, c.type);
            EXPECT_EQ(track.index, index++);
            EXPECT_STREQ(track.name, "");
        }
    }

    // A new collection replaces the counts.
    ASSERT_TRUE(postStreamCollection({GST_STREAM_TYPE_TEXT, GST_STREAM_TYPE_AUDIO}));
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return player->textCount == 1; }));
    EXPECT_EQ(player->audioCount, 1);
    EXPECT_EQ(player->videoCount, 0);
}

TEST_F(PlayerControl, StartWithVideoAndNoSurfaceIsRefused) {
    auto player = recorder.makePlayer(mediaUri(Media::AudioVideo));
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_SURFACE_NEEDED, 0}));
    // The surface request does not show that the stream count has arrived, so the count is waited
    // for on its own before start() is tried.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return player->videoCount == 1; }));
    tvhost::log::Capture capture;
    EXPECT_FALSE(player->start());
    EXPECT_TRUE(capture.contains("No surfaces have been configured", "VANTORIX"));
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_PLAYING, 100}), 0u);
}

GstBuffer* bytesBuffer(const std::string& bytes) {
    // gst_buffer_new_wrapped takes ownership of the memory and frees it with g_free, so it needs a
    // GLib copy rather than the string's own bytes. The caller owns the returned reference.
    return gst_buffer_new_wrapped(g_memdup2(bytes.data(), bytes.size()), bytes.size());
}

TEST_F(PlayerControl, KeyRequestReachesTheDrmCallback) {
    auto player = prepared(Media::Audio);
    tvhost::log::Capture capture;
    GstBuffer* init = bytesBuffer(std::string("pssh\0box", 8));
    GstBuffer* kid = bytesBuffer("0123456789abcdef");
    // The structure takes its own reference to each buffer, so init and kid can go into several
    // messages and are still the test's to release below.
    ASSERT_TRUE(postElementMessage(gst_structure_new("KeyRequest", "initType", G_TYPE_STRING, "cenc",
                                                     "initData", GST_TYPE_BUFFER, init, "keyId",
                                                     GST_TYPE_BUFFER, kid, nullptr)));
    ASSERT_TRUE(postElementMessage(gst_structure_new("KeyRequest", "initData", GST_TYPE_BUFFER, init,
                                                     "keyId", GST_TYPE_BUFFER, kid, nullptr)));
    // A request without a keyId, or without initData as in the next message, is logged and does
    // not reach the callback; only a missing initType is let through.
    ASSERT_TRUE(postElementMessage(gst_structure_new("KeyRequest", "initType", G_TYPE_STRING, "cenc",
                                                     "initData", GST_TYPE_BUFFER, init, nullptr)));
    ASSERT_TRUE(postElementMessage(gst_structure_new("KeyRequest", "keyId", GST_TYPE_BUFFER, kid,
                                                     nullptr)));
    gst_buffer_unref(init);
    gst_buffer_unref(kid);
    // The bus delivers messages in order, so the error of the fourth one shows that the first
    // three have been handled.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return capture.contains("Error on update map initData"); }));
    EXPECT_TRUE(capture.contains("Error on update map keyId", "VANTORIX"));
    auto requests = recorder.drmRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].initData, std::string("pssh\0box", 8));
    EXPECT_EQ(requests[0].initType, "cenc");
    EXPECT_EQ(requests[0].keyId, "0123456789abcdef");
    EXPECT_EQ(requests[1].initType, "(null)");
}

TEST_F(PlayerControl, UpdateKeyReachesTheDecryptor) {
    auto player = recorder.makePlayer(mediaUri(Media::Audio));
    const uint8_t keyId[] = {1, 2, 3, 4};
    // The zero in the middle would cut the key short if it were copied as a C string.
    const uint8_t key[] = {0xa0, 0, 0xa2};
    tvhost::log::Capture capture;
    EXPECT_FALSE(player->updateKey(keyId, sizeof keyId, key, sizeof key));
    EXPECT_TRUE(capture.contains("pipeline not initialized yet", "VANTORIX"));
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    EXPECT_FALSE(player->updateKey(keyId, sizeof keyId, nullptr, 0));
    EXPECT_TRUE(capture.contains("Invalid keyId or key: null", "VANTORIX"));
    EXPECT_TRUE(keyUpdates().empty());

    ASSERT_TRUE(player->updateKey(keyId, sizeof keyId, key, sizeof key));
    auto updates = keyUpdates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].keyId, std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(updates[0].key, std::string("\xa0\x00\xa2", 3));
}

}  // namespace
}  // namespace vytest
