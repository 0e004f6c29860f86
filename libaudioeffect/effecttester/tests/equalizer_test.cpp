// HPEQ, GEQ and TrebleBass in this process against an in-test effect: the checks, what is written
// and read back, and the lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effect_apply.h"
#include "effect_fake.h"

namespace {

using android::sp;

// Calls applyEqualizer and applyTrebleBass directly with a fresh FakeEffect per row, while a
// Capture collects the printed lines. Each row checks three things together: the returned Outcome,
// the exact text, and what reached the effect. A refused value must leave the effect without a
// write. Bands travel as one byte each, while the other parameters go out as a four-byte integer.
TEST(Equalizer, BandsAreSentAsTheirLowBytesAndTheFirstBadOneIsReported) {
    struct Case {
        bool graphic;
        std::vector<int> bands;
        std::string out;
        std::vector<uint8_t> sent;  // empty: nothing sent
    };
    const Case cases[] = {
        {false, {1, -10, 10, 246, 0}, "", {0x01, 0xF6, 0x0A, 0xF6, 0x00}},
        {false, {0, -11, 11, 0, 0}, "[AudioEffect] Hpeq:gParamBand[1] = -11 invalid\n[AudioEffect] HPEQ Test failed\n", {}},
        {false, {0, 0, 0, 0, 11}, "[AudioEffect] Hpeq:gParamBand[4] = 11 invalid\n[AudioEffect] HPEQ Test failed\n", {}},
        // 266 is 0x10A: its low byte is 10, accepted; 501 is 0x1F5: -11.
        {false, {266, 0, 0, 0, 0}, "", {0x0A, 0, 0, 0, 0}},
        {false, {501, 0, 0, 0, 0}, "[AudioEffect] Hpeq:gParamBand[0] = -11 invalid\n[AudioEffect] HPEQ Test failed\n", {}},
        {true, {1, 2, 3, 4, 5, 6, 7, 8, -9}, "", {1, 2, 3, 4, 5, 6, 7, 8, 0xF7}},
        {true, {0, 0, 0, 0, 0, 0, 0, 0, 11}, "[AudioEffect] Geq:gParamBands[8] = 11 invalid\n[AudioEffect] GEQ Test failed\n", {}},
    };
    for (const Case& c : cases) {
        auto effect = sp<FakeEffect>::make();
        // Has to exist before the call, since it collects only what is printed during its
        // lifetime.
        Capture capture;
        const Outcome outcome = applyEqualizer(effect.get(), c.graphic, 2, 0, c.bands.data());
        EXPECT_EQ(capture.text(), c.out);
        // A bad band anywhere in the list stops the whole block: neither a write nor a read may
        // happen, even if the bands before it were good.
        if (c.sent.empty()) {
            EXPECT_EQ(outcome, Outcome::Refused);
            EXPECT_TRUE(effect->writes.empty());
            EXPECT_EQ(effect->reads, 0);
        } else {
            EXPECT_EQ(outcome, Outcome::Applied);
            ASSERT_EQ(effect->writes.size(), 1u);
            EXPECT_EQ(effect->writes[0].param, 2);
            EXPECT_EQ(effect->writes[0].vsize, c.sent.size());
            EXPECT_EQ(effect->writes[0].value, c.sent);
            // The bands are read back once after the write, though nothing is printed from them.
            EXPECT_EQ(effect->reads, 1);
        }
    }
}

// The number before the arrow is the value written and the text after it comes from the read. A
// scripted answer that differs makes this visible: 1 is written, 0 comes back, and the line says
// "1 -> Disable".
TEST(Equalizer, EnableAndModeShowWhatWasWrittenAndWhatCameBack) {
    struct Case {
        bool graphic;
        int param;
        int value;
        int answer;  // -1: the value written comes back
        Outcome outcome;
        std::string out;
    };
    const Case cases[] = {
        {false, 0, 1, -1, Outcome::Applied, "[AudioEffect] HPEQ: Status is 1 -> Enable\n"},
        {true, 0, 1, 0, Outcome::Applied, "[AudioEffect] GEQ: Status is 1 -> Disable\n"},
        {true, 0, -1, -1, Outcome::Refused, "[AudioEffect] GEQ: Status gParamValue = -1 invalid\n[AudioEffect] GEQ Test failed\n"},
        {false, 1, 6, 3, Outcome::Applied, "[AudioEffect] HPEQ: mode is 6 -> 3\n"},
        {true, 1, 7, -1, Outcome::Refused, "[AudioEffect] Hpeq:gParamValue = 7 invalid\n[AudioEffect] GEQ Test failed\n"},
        {false, 1, -1, -1, Outcome::Refused, "[AudioEffect] Hpeq:gParamValue = -1 invalid\n[AudioEffect] HPEQ Test failed\n"},
        {false, 3, 0, -1, Outcome::Refused, "[AudioEffect] HPEQ: ParamIndex = 3 invalid\n[AudioEffect] HPEQ Test failed\n"},
        {true, -1, 0, -1, Outcome::Refused, "[AudioEffect] GEQ: ParamIndex = -1 invalid\n[AudioEffect] GEQ Test failed\n"},
    };
    // Nine zeros satisfy the longer list of GEQ. The parameters in this test do not send bands, so
    // the contents play no part.
    const int bands[9] = {};
    for (const Case& c : cases) {
        auto effect = sp<FakeEffect>::make();
        // Without a scripted answer the fake returns what was just written, so both sides of the
        // arrow agree.
        if (c.answer >= 0) effect->answers[c.param] = bytesOf(int32_t{c.answer});
        Capture capture;
        EXPECT_EQ(applyEqualizer(effect.get(), c.graphic, c.param, c.value, bands), c.outcome);
        EXPECT_EQ(capture.text(), c.out);
        EXPECT_EQ(effect->writes.size(), c.outcome == Outcome::Applied ? 1u : 0u);
        if (!effect->writes.empty()) {
            // Compares four bytes, so a value sent as a single byte would fail.
            EXPECT_EQ(effect->writes[0].value, bytesOf(int32_t{c.value}));
        }
    }
}

// Levels run from 0 to 100 inclusive, and the status is 0 or 1. Taken as unsigned, -1 is
// 4294967295, so the upper limit alone refuses it, yet the message still shows -1. A refusal here
// is Fatal where the equalizers return Refused: the caller must end the run and not prompt for
// another command.
TEST(TrebleBass, ValuesAreCheckedUnsignedAndARefusalEndsTheRun) {
    struct Case {
        int param;
        int value;
        Outcome outcome;
        std::string out;
    };
    const Case cases[] = {
        {0, 100, Outcome::Applied, "[AudioEffect] TrebleBass: Bass is 100 -> 100 level\n"},
        {1, 0, Outcome::Applied, "[AudioEffect] TrebleBass: Treble is 0 -> 0 level\n"},
        {2, 1, Outcome::Applied, "[AudioEffect] TrebleBass: Status is 1 -> Enable\n"},
        {0, 101, Outcome::Fatal, "[AudioEffect] TrebleBass: Bass gParamValue = 101 invalid\n[AudioEffect] TrebleBass Test failed\n"},
        {1, -1, Outcome::Fatal, "[AudioEffect] TrebleBass: Treble gParamValue = -1 invalid\n[AudioEffect] TrebleBass Test failed\n"},
        {2, 2, Outcome::Fatal, "[AudioEffect] TrebleBass: Status gParamValue = 2 invalid\n[AudioEffect] TrebleBass Test failed\n"},
        {3, 0, Outcome::Fatal, "[AudioEffect] TrebleBass: ParamIndex = 3 invalid\n[AudioEffect] TrebleBass Test failed\n"},
    };
    for (const Case& c : cases) {
        auto effect = sp<FakeEffect>::make();
        Capture capture;
        EXPECT_EQ(applyTrebleBass(effect.get(), c.param, c.value), c.outcome);
        EXPECT_EQ(capture.text(), c.out);
        // A refused value or an unknown id must not reach the effect; an accepted one is written
        // exactly once.
        EXPECT_EQ(effect->writes.size(), c.outcome == Outcome::Applied ? 1u : 0u);
    }
}

}  // namespace
