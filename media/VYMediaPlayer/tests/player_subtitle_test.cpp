// Subtitles on a real pipeline: TTML converted by the vyottml element reaches the player's
// subtitle sink as WebVTT cue blocks, timing settings included.
#include <gtest/gtest.h>
#include <tvhost/testing.h>

#include "ExtraEventDataBase.h"
#include "media_fixture.h"

namespace vytest {
namespace {

TEST(PlayerSubtitles, TtmlCuesArriveAsWebVttBlocksWithTheirPlacement) {
    Recorder& recorder = Recorder::instance();
    recorder.clear();
    auto player = recorder.makePlayer(mediaUri(Media::Subtitles));
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    EXPECT_EQ(player->textCount, 1);
    ASSERT_TRUE(player->start());
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return recorder.cues().size() >= 2; },
                                         std::chrono::seconds(20)));
    auto cues = recorder.cues();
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

}  // namespace
}  // namespace vytest
