// Subtitles on a real pipeline: TTML converted by the vyottml element reaches the player's
// subtitle sink as WebVTT cue blocks, timing settings included; a WebVTT file is read by
// GStreamer's own parser and arrives cue by cue.
#include <gtest/gtest.h>
#include <tvhost/testing.h>

#include "ExtraEventDataBase.h"
#include "media_fixture.h"

namespace vytest {
namespace {

class PlayerSubtitles : public PlayerTest {
protected:
    // Plays the media until `count` cues have arrived; their records.
    std::vector<Cue> play(Media media, size_t count) {
        auto player = recorder.makePlayer(mediaUri(media));
        EXPECT_TRUE(player->fetch(false));
        EXPECT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
        EXPECT_EQ(player->textCount, 1);
        EXPECT_TRUE(player->start());
        EXPECT_TRUE(tvhost::testing::waitFor([&] { return recorder.cues().size() >= count; },
                                             std::chrono::seconds(20)));
        EXPECT_TRUE(recorder.waitForEvent({MEDIA_EVENT_END_OF_STREAM, 0}));
        return recorder.cues();
    }
};

TEST_F(PlayerSubtitles, TtmlCuesArriveAsWebVttBlocksWithTheirPlacement) {
    const auto cues = play(Media::Subtitles, 2);
    ASSERT_EQ(cues.size(), 2u);
    // Unchanged blocks from the element: the header and timing line still there.
    EXPECT_EQ(cues[0].text.rfind("WEBVTT\n\n00:00:00.200 --> 00:00:01.700 ", 0), 0u) << cues[0].text;
    EXPECT_EQ(cues[0].durationMs, 1500);
    EXPECT_EQ(cues[1].durationMs, 1000);
    EXPECT_EQ(cues[0].alignment, SUBTITLE_ALIGN_CENTER);
    EXPECT_EQ(cues[0].box.size, 100);

    VYSubtitle first(cues[0].text.data(), static_cast<uint32_t>(cues[0].text.size()), &cues[0].box,
                     cues[0].alignment, cues[0].durationMs, true);
    EXPECT_EQ(first.text, "Hello from TTML");
    EXPECT_EQ(first.box.line, 80);
    EXPECT_EQ(first.alignment, SUBTITLE_ALIGN_RIGHT);
    VYSubtitle second(cues[1].text.data(), static_cast<uint32_t>(cues[1].text.size()),
                      &cues[1].box, cues[1].alignment, cues[1].durationMs, true);
    EXPECT_EQ(second.text, "Second line");
    EXPECT_EQ(second.box.line, 0);
}

TEST_F(PlayerSubtitles, WebVttFileCuesArriveOneByOneWithTheirDurations) {
    const auto cues = play(Media::WebVtt, 2);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, "First cue");
    EXPECT_EQ(cues[0].durationMs, 1500);
    EXPECT_EQ(cues[1].text, "Second cue");
    EXPECT_EQ(cues[1].durationMs, 1000);
}

}  // namespace
}  // namespace vytest
