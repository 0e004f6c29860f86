// The vyottml element as a pipeline sees it: documents collected from pieces, cue buffers with
// their times, the events ahead of them, seeks, queries, end of stream and state changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vyottml_harness.h"

namespace vyottml_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr GstClockTime kMs = GST_MSECOND;

const std::string kTwoCues =
    ttmlDocument(paragraph("00:00:01.000", "00:00:02.000", "One") +
                 paragraph("00:00:03.000", "00:00:04.000", "Two"));

TEST(VyottmlElement, FirstBufferCarriesHeaderLaterOnesDoNot) {
    Harness h;
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    auto cues = h.pullCues();
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, "WEBVTT\n\n00:00:01.000 --> 00:00:02.000 \nOne\n\n\n\n");
    EXPECT_EQ(cues[1].text, "00:00:03.000 --> 00:00:04.000 \nTwo\n\n");

    // The header belongs to the instance, not to the stream: READY and back sends none.
    ASSERT_EQ(gst_element_set_state(h.get()->element, GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    ASSERT_EQ(gst_element_set_state(h.get()->element, GST_STATE_PLAYING),
              GST_STATE_CHANGE_SUCCESS);
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    cues = h.pullCues();
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_THAT(cues[0].text, StartsWith("00:00:01.000 --> "));
}

TEST(VyottmlElement, CueTimesBecomePtsAndDuration) {
    Harness h;
    ASSERT_EQ(h.push(ttmlDocument(paragraph("00:00:01.5", "00:00:03.25", "x"))), GST_FLOW_OK);
    auto cues = h.pullCues();
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].pts, 1500 * kMs);
    EXPECT_EQ(cues[0].duration, 1750 * kMs);
}

}  // namespace
}  // namespace vyottml_test
