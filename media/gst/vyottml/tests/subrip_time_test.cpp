// Cue time values: clock forms read to nanoseconds, fractions cut (never rounded) to
// milliseconds, and text that is no time left unwritten with a warning.
#include <gtest/gtest.h>

#include <string>

#include "subrip_time.h"
#include "vyottml_harness.h"

namespace vyottml_test {
namespace {

constexpr guint64 kMs = GST_MSECOND;
constexpr guint64 kUnset = 0xdeadbeefULL;

struct TimeCase {
    const char* text;
    bool read;
    guint64 nanoseconds;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

const TimeCase kTimeCases[] = {
    {"00:00:01.5", true, 1500 * kMs},
    {"00:00:03.25", true, 3250 * kMs},
    {"00:00:01.2345", true, 1234 * kMs},         // four digits: the fourth is cut
    {"00:00:01.9999", true, 1999 * kMs},         // ... not rounded up
    {"01:02:03.004", true, (3723 * 1000 + 4) * kMs},
    {"02:03.5", true, (123 * 1000 + 500) * kMs},  // minutes, seconds, fraction
    {"00:00:07,250", true, 7250 * kMs},          // comma already
    {"   00:00:02.000", true, 2000 * kMs},       // leading spaces skipped
    {"00:00:02.000 --> 00:00:09.000", true, 2000 * kMs},
    {"00:00:02.000  \t\n", true, 2000 * kMs},    // trailing white space removed
    {"00: 0:02.1", true, 2100 * kMs},            // inner spaces count as zeros
    {"00:00:01.", true, 1000 * kMs},             // empty fraction padded
    {"00:00:01", false, 0},                      // no fraction separator
    {"1.5s", false, 0},                          // offset time form
    {"", false, 0},
    {"a:b:c.d", false, 0},
};

class SubripTime : public ::testing::TestWithParam<TimeCase> {
protected:
    void SetUp() override { initGStreamer(); }
};

TEST_P(SubripTime, ReadsTheClockFormOrLeavesTheResultAlone) {
    const TimeCase& c = GetParam();
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    guint64 result = kUnset;
    EXPECT_EQ(parse_subrip_time(c.text, &result) != FALSE, c.read);
    EXPECT_EQ(result, c.read ? c.nanoseconds : kUnset);
    EXPECT_EQ(log.count("failed to parse subrip timestamp string"), c.read ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Values, SubripTime, ::testing::ValuesIn(kTimeCases));

TEST(SubripTimeText, LogsTheValueAfterCuttingAndReplacing) {
    initGStreamer();
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    guint64 result = kUnset;
    EXPECT_FALSE(parse_subrip_time("  1 2.5s --> x", &result));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"failed to parse subrip timestamp string '102,5s'"});
}

TEST(SubripTimeText, LongValuesStayInsideTheWorkBuffer) {
    initGStreamer();
    guint64 result = kUnset;
    // A comma at the very end of the kept text still gets its three fraction digits.
    const std::string tail = std::string(120, '0') + "0:00:0,";
    ASSERT_EQ(tail.size(), 127u);
    EXPECT_TRUE(parse_subrip_time(tail.c_str(), &result));
    EXPECT_EQ(result, 0u);
    const std::string longer = "00:00:04.5" + std::string(500, ' ') + "x";
    EXPECT_TRUE(parse_subrip_time(longer.c_str(), &result));
    EXPECT_EQ(result, 4500 * kMs);
}

TEST(SubripTimeText, WholeSecondsSumIn32Bits) {
    initGStreamer();
    guint64 result = kUnset;
    // 1193047 hours is 4294969200 s, past 2^32: the sum wraps as it always has.
    EXPECT_TRUE(parse_subrip_time("1193047:00:00.000", &result));
    EXPECT_EQ(result, (4294969200ULL - 4294967296ULL) * GST_SECOND);
}

}  // namespace
}  // namespace vyottml_test
