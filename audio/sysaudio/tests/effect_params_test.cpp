// The effect parameter commands against the parameter blocks the simulated server received: each
// record's id, vsize and value bytes, the limits and refusals that send nothing, what records
// keep between commands, the HPEQ read, the empty slots, and statuses passed up.
#include <climits>

#include <gtest/gtest.h>
#include <tvhost/testing.h>

#include "SysAudioBridge.h"
#include "audio_effect.h"
#include "audio_effect_params.h"
#include "audio_test_env.h"
#include "effect_test_support.h"
#include "sysaudio_test_support.h"

namespace {

using audio_test::serverRequest;
using sysaudio_test::effectRecords;
using sysaudio_test::EffectRecord;
using sysaudio_test::floatsHex;
using sysaudio_test::runCmd;
using sysaudio_test::wordsHex;

// The two tags name the two places that log while a command runs. Passing the tag to count() tells
// which of them wrote a line, even where both print the same kind of text, as with the VirtualX
// data lines.
constexpr const char* kCommandTag = "SysAudioBridge";
constexpr const char* kEffectTag = "DroidSysAudioEffect";

// Each test makes its effects with create(), sends command words with runCmd(), then reads the
// server's log of parameter blocks back as EffectRecord. That log grows through the test, so the
// helpers look at its newest set or compare its size before and after a command.
class EffectParams : public sysaudio_test::EffectServerTest {
  protected:
    // The sets the effect of `type` received.
    std::vector<EffectRecord> sets(const char* type) {
        // Keeps the order of the log and drops the reads, so the read HPEQ sends before setting a
        // band is not mistaken for a set.
        std::vector<EffectRecord> found;
        for (const EffectRecord& record : effectRecords(type)) {
            if (record.isSet) found.push_back(record);
        }
        return found;
    }
    EffectRecord lastSet(const char* type) {
        std::vector<EffectRecord> found = sets(type);
        // With no set at all this gives a default record instead of calling back() on an empty
        // vector. Its param is 0, which a test of index 0 would accept, so the vsize and value
        // checks are what catch a missing set.
        return found.empty() ? EffectRecord{} : found.back();
    }
    // The command fails with one error line ending in `logged` (of either tag) and sends nothing.
    void expectRefused(std::vector<uint32_t> in, const std::string& logged, std::vector<std::string> inStr = {}) {
        // Counts the records of all effects, reads included, so a refused command that still asked
        // or set anything shows up in the comparison at the end.
        const size_t records = effectRecords().size();
        // Without this, the same message from an earlier refusal would be counted too, and the
        // check for exactly one line would fail.
        log.clear();
        EXPECT_EQ(runCmd(in, inStr).ret, -1) << logged;
        std::vector<tvhost::log::Line> lines;
        for (const tvhost::log::Line& line : log.lines()) {
            // Compares only the end of the line, so whatever precedes the message does not matter,
            // but nothing may follow it. The length test comes first because the subtraction is
            // unsigned and would wrap for a shorter line.
            if (line.text.size() >= logged.size() &&
                line.text.compare(line.text.size() - logged.size(), logged.size(), logged) == 0) {
                lines.push_back(line);
            }
        }
        // Guards the access to lines[0]. A failure leaves only this helper: the record count below
        // is then not compared, and the calling test goes on.
        ASSERT_EQ(lines.size(), 1u) << logged;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR) << logged;
        EXPECT_EQ(effectRecords().size(), records) << logged;
    }
    // The server's requests take the effect's id as text. The effect must have been created
    // before, as a type that is not listed gives "0".
    std::string id(const char* type) { return std::to_string(sysaudio_test::listedEffect(type).id); }
};

std::vector<int32_t> zeros(size_t count) {
    return std::vector<int32_t>(count, 0);
}

// Takes `first` by value, so the caller's vector is left as it was while the copy grows.
std::vector<int32_t> join(std::vector<int32_t> first, const std::vector<int32_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(EffectParams, BalanceSetsTheFirstWordOfItsFourRecords) {
    create({0});
    for (uint32_t index = 0; index < 4; ++index) {
        // Indexes 0 to 3 send the values 10 to 13, so a value that landed in the wrong record
        // would be noticed.
        ASSERT_EQ(runCmd({0x3001, index, 10 + index}).ret, 0) << index;
        const EffectRecord record = lastSet(sysaudio_test::kBalanceType);
        EXPECT_EQ(record.param, static_cast<int32_t>(index));
        EXPECT_EQ(record.psize, 4u);
        // The level table of parameter 3 goes whole.
        EXPECT_EQ(record.vsize, index == 3 ? 204u : 4u);
        // For index 3 the value 13 is the first of 51 words and the other 50 are still zero: 51 *
        // 4 = 204 bytes.
        EXPECT_EQ(record.value, wordsHex(index == 3 ? join({13}, zeros(50)) : std::vector<int32_t>{int32_t(10 + index)}));
    }
    expectRefused({0x3001, 4, 1}, "illegal parameter balance_params_index(4)");
    // The index is printed as -1, so it is held as a signed number and needs a lower bound as well
    // as the upper one.
    expectRefused({0x3001, 0xFFFFFFFF, 1}, "illegal parameter balance_params_index(-1)");
    // The size in this message leaves out the command word: {0x3001, 1} counts as 1.
    expectRefused({0x3001, 1}, "illegal parameter in, size = 1");
}

TEST_F(EffectParams, HpeqSavesItsBandNumberOnlyForFiveSevenOrNine) {
    create({2});
    EXPECT_EQ(gHpeqBandNumber, 5);
    // 6 is no band number to save, yet the command succeeds. Only the saved number and its log
    // line show the difference from 7 below.
    ASSERT_EQ(runCmd({0x3201, 1, 6}).ret, 0);
    EXPECT_EQ(gHpeqBandNumber, 5);
    EXPECT_EQ(count("save Hpeq Band Number", kEffectTag), 0u);
    ASSERT_EQ(runCmd({0x3201, 1, 7}).ret, 0);
    EXPECT_EQ(gHpeqBandNumber, 7);
    EXPECT_EQ(count("save Hpeq Band Number as 7", kEffectTag), 1u);
    EffectRecord record = lastSet(sysaudio_test::kHpeqType);
    EXPECT_EQ(record.param, 1);
    EXPECT_EQ(record.value, wordsHex({7}));
    // Refused by the effect: its status comes back and the number stays.
    ASSERT_EQ(serverRequest({"effect-script", id(sysaudio_test::kHpeqType), "1", "-22"}), "ok\n");
    // 9 would be a number to save, so the unchanged 7 shows that saving waits for the effect to
    // accept the value.
    EXPECT_EQ(runCmd({0x3201, 1, 9}).ret, -22);
    EXPECT_EQ(gHpeqBandNumber, 7);
    // 2 is the last index accepted, and the refusal of 3 below marks the other side of that limit.
    ASSERT_EQ(runCmd({0x3201, 2, 3}).ret, 0);
    EXPECT_EQ(lastSet(sysaudio_test::kHpeqType).param, 2);
    expectRefused({0x3201, 3, 1}, "illegal parameter hpeq_params_index(3)");
}

TEST_F(EffectParams, HpeqBandsAreBytesWithinTheBandNumber) {
    create({2});
    // The band number is 5 at this point, so the valid bands are 0 to 4 and 5 is the first one
    // refused.
    expectRefused({0x3202, 5, 1}, "illegal parameter band_id(5)");
    expectRefused({0x3202, 0xFFFFFFFF, 1}, "illegal parameter band_id(-1)");
    // 0xFFFFFFFD is -3 and goes out as the single byte fd.
    ASSERT_EQ(runCmd({0x3202, 0, 0xFFFFFFFD}).ret, 0);
    std::vector<EffectRecord> records = effectRecords(sysaudio_test::kHpeqType);
    // Two records for one accepted command: a read, then the set. It also shows that the two
    // refusals above sent nothing, and it guards the indexing below.
    ASSERT_EQ(records.size(), 2u);
    // The current gains are asked first.
    EXPECT_FALSE(records[0].isSet);
    EXPECT_EQ(records[0].param, 3);
    EXPECT_TRUE(records[1].isSet);
    EXPECT_EQ(records[1].param, 3);
    // The block has one byte for each of nine bands, even while the band number is 5.
    EXPECT_EQ(records[1].vsize, 9u);
    EXPECT_EQ(records[1].value, "fd0000000000000000");
    // What the effect answers is what the other bands keep.
    ASSERT_EQ(serverRequest({"effect-script", id(sysaudio_test::kHpeqType), "3", "0", "010203040506070809"}), "ok\n");
    ASSERT_EQ(runCmd({0x3202, 4, 0xFFFFFFFF}).ret, 0);
    // Only the fifth byte, 05 in the scripted answer, is replaced, by ff for -1. The other eight
    // go back as the effect gave them.
    EXPECT_EQ(lastSet(sysaudio_test::kHpeqType).value, "01020304ff06070809");

    // All bands: the count must be the band number's, and the band number the saved one.
    expectRefused({0x3213, 7, 1, 2, 3, 4, 5, 6}, "illegal parameter, band_number = 7, but band_size = 6");
    // Here the count and the number of gains agree, 7 and 7, so the refusal comes from the saved
    // band number, which is still 5.
    expectRefused({0x3213, 7, 1, 2, 3, 4, 5, 6, 7}, "illegal parameter band_num(7)");
    expectRefused({0x3213, 6, 1, 2, 3, 4, 5, 6}, "illegal parameter, band_number = 6, but band_size = 6");
    const size_t before = effectRecords().size();
    // 0x1FB does not fit in a byte: only its low byte fb is kept, which reads as -5 in the log
    // line checked below.
    ASSERT_EQ(runCmd({0x3213, 5, 0xFFFFFFFF, 2, 0xFFFFFFFD, 4, 0x1FB}).ret, 0);
    // No refresh first; bands beyond the number keep their bytes.
    ASSERT_EQ(effectRecords().size(), before + 1);
    // The five new gains are ff 02 fd 04 fb. The last four bytes, 06 to 09, are left from the
    // effect's answer to the earlier read.
    EXPECT_EQ(lastSet(sysaudio_test::kHpeqType).value, "ff02fd04fb06070809");
    EXPECT_EQ(count("band[0] = -1", kEffectTag), 1u);
    EXPECT_EQ(count("band[4] = -5", kEffectTag), 1u);
    // The saved number has to be raised to 9 first, or the list of nine gains would be refused as
    // the list of seven was.
    ASSERT_EQ(runCmd({0x3201, 1, 9}).ret, 0);
    ASSERT_EQ(runCmd({0x3213, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}).ret, 0);
    EXPECT_EQ(lastSet(sysaudio_test::kHpeqType).value, "010203040506070809");
}

TEST_F(EffectParams, VirtualXListsAreQ15FloatsWithinThirtyTwoValues) {
    create({5});
    // The words after the command are the parameter, the count and the values. A value is divided
    // by 32768: 16384 gives 0.5, and 0xFFFF8000, which is -32768, gives -1.0.
    ASSERT_EQ(runCmd({0x3502, 12, 2, 16384, 0xFFFF8000}).ret, 0);
    EffectRecord record = lastSet(sysaudio_test::kVirtualXType);
    EXPECT_EQ(record.param, 12);
    EXPECT_EQ(record.vsize, 8u);
    EXPECT_EQ(record.value, floatsHex({0.5f, -1.0f}));
    EXPECT_EQ(count("data[0] = 0.500000", kCommandTag), 1u);
    EXPECT_EQ(count("data[1] = -1.000000", kEffectTag), 1u);
    EXPECT_EQ(count("param_type = 12, band_num = 2", kCommandTag), 1u);

    // No values follow the count here, and still the length is what is reported, so the limit of
    // 32 is checked before the size of the input.
    expectRefused({0x3502, 12, 33}, "data length too long");
    expectRefused({0x3502, 12, 0xFFFFFFFF, 1}, "data length too long");
    expectRefused({0x3502, 12}, "illegal parameter in, size = 1");
    // Three values are announced and two given. The size is 4: the parameter, the count and the
    // two values.
    expectRefused({0x3502, 12, 3, 1, 2}, "illegal parameter in, size = 4");
    expectRefused({0x3502, 12, 0}, "illegal parameter data, it is null");
    // The refusals left the record as the list made it.
    ASSERT_EQ(runCmd({0x3501, 7, 9}).ret, 0);
    record = lastSet(sysaudio_test::kVirtualXType);
    EXPECT_EQ(record.param, 7);
    EXPECT_EQ(record.vsize, 8u);
    // The single value overwrites only the first word. The vsize of 8 and the second word, -1.0,
    // are left from the list sent before the refusals.
    EXPECT_EQ(record.value, wordsHex({9}) + floatsHex({-1.0f}));

    std::vector<uint32_t> full = {0x3502, 1, 32};
    // Steps of 1024 end at 31 * 1024 = 31744, which stays below 32768. The 32 floats fill 32 * 4 =
    // 128 bytes.
    for (int i = 0; i < 32; ++i) full.push_back(static_cast<uint32_t>(i * 1024));
    ASSERT_EQ(runCmd(full).ret, 0);
    EXPECT_EQ(lastSet(sysaudio_test::kVirtualXType).vsize, 128u);

    ASSERT_EQ(runCmd({0x3503, 0}).ret, 0);
    EXPECT_EQ(sysaudio_test::listedEffect(sysaudio_test::kVirtualXType).enabled, 0);
    // A value other than 1 also switches the effect on, and the server lists it as 1.
    ASSERT_EQ(runCmd({0x3503, 5}).ret, 0);
    EXPECT_EQ(sysaudio_test::listedEffect(sysaudio_test::kVirtualXType).enabled, 1);
}

TEST_F(EffectParams, DapListsHaveTheirShapesAndStayInsideTheirArea) {
    create({7});
    // Parameter 9 takes one word, a band count and two values for each band: 2 + 2 * 2 = 6 words,
    // or 24 bytes. The count is sent along with the values.
    ASSERT_EQ(runCmd({0x3702, 9, 1, 2, 11, 12, 13, 14}).ret, 0);
    EffectRecord record = lastSet(sysaudio_test::kDapType);
    EXPECT_EQ(record.param, 9);
    EXPECT_EQ(record.vsize, 24u);
    EXPECT_EQ(record.value, wordsHex({1, 2, 11, 12, 13, 14}));
    // Parameter 10 has one more word ahead of the band count, so two bands make 3 + 2 * 2 = 7
    // words, or 28 bytes.
    ASSERT_EQ(runCmd({0x3702, 10, 1, 5, 2, 11, 12, 13, 14}).ret, 0);
    record = lastSet(sysaudio_test::kDapType);
    EXPECT_EQ(record.param, 10);
    EXPECT_EQ(record.vsize, 28u);
    EXPECT_EQ(record.value, wordsHex({1, 5, 2, 11, 12, 13, 14}));
    for (uint32_t index : {16u, 17u}) {
        // Parameters 16 and 17 take a count and that many single values: 1 + 3 = 4 words, or 16
        // bytes.
        ASSERT_EQ(runCmd({0x3702, index, 3, 21, 22, 23}).ret, 0);
        record = lastSet(sysaudio_test::kDapType);
        EXPECT_EQ(record.param, static_cast<int32_t>(index));
        EXPECT_EQ(record.vsize, 16u);
        EXPECT_EQ(record.value, wordsHex({3, 21, 22, 23}));
    }
    // An enable of 2 is only a warning.
    log.clear();
    ASSERT_EQ(runCmd({0x3702, 10, 2, 5, 1, 11, 12}).ret, 0);
    EXPECT_EQ(count("illegal parameter enable(2)", kEffectTag), 1u);
    EXPECT_EQ(lastSet(sysaudio_test::kDapType).value, wordsHex({2, 5, 1, 11, 12}));
    // One value keeps the last list's vsize.
    ASSERT_EQ(runCmd({0x3701, 4, 5}).ret, 0);
    record = lastSet(sysaudio_test::kDapType);
    EXPECT_EQ(record.param, 4);
    EXPECT_EQ(record.vsize, 20u);
    // Only the first word changes, from 2 to 5. The rest is the one-band list sent just before,
    // whose 5 words give the vsize of 20.
    EXPECT_EQ(record.value, wordsHex({5, 5, 1, 11, 12}));

    // The largest lists fill the 512 words exactly; one more is refused.
    struct Limit {
        // `head` holds the parameter and the words up to the count, and `values` tells how many
        // words to add after it. `vsize` is the expected size in bytes and is not read for the
        // refused lists.
        std::vector<uint32_t> head;
        size_t values;
        uint32_t vsize;
    };
    // In words these are 1 + 511 = 512, 2 + 2 * 255 = 512 and 3 + 2 * 254 = 511. The last cannot
    // reach 512, because a band adds two words to an odd head.
    const Limit accepted[] = {{{16, 511}, 511, 2048}, {{9, 1, 255}, 510, 2048}, {{10, 1, 0, 254}, 508, 2044}};
    for (const Limit& limit : accepted) {
        std::vector<uint32_t> in = {0x3702};
        in.insert(in.end(), limit.head.begin(), limit.head.end());
        in.resize(in.size() + limit.values, 7);
        ASSERT_EQ(runCmd(in).ret, 0) << limit.head[0];
        EXPECT_EQ(lastSet(sysaudio_test::kDapType).vsize, limit.vsize) << limit.head[0];
    }
    // One more value or band than above gives 513, 514 and 513 words. The input sizes match their
    // counts, so only the limit can refuse them.
    const Limit refused[] = {{{16, 512}, 512, 0}, {{9, 1, 256}, 512, 0}, {{10, 1, 0, 255}, 510, 0}};
    for (const Limit& limit : refused) {
        std::vector<uint32_t> in = {0x3702};
        in.insert(in.end(), limit.head.begin(), limit.head.end());
        in.resize(in.size() + limit.values, 7);
        expectRefused(in, "illegal parameter");
    }
    // Counts whose doubled size wraps in 32 bits to the list's size: refused for the size, before
    // the band count is looked at.
    expectRefused({0x3702, 9, 1, 0x80000000}, "illegal parameter");
    // 0x80000000 * 2 is 0 in 32 bits, which would agree with the absence of values here.
    expectRefused({0x3702, 10, 1, 0, 0x80000000}, "illegal parameter");
    expectRefused({0x3702, 9, 1, 2, 11, 12, 13}, "illegal parameter");
    // A count of 0 agrees with the size of the input, so it is refused by a check of its own with
    // its own message.
    expectRefused({0x3702, 9, 1, 0}, "illegal parameter bands(0)");
    expectRefused({0x3702, 16, 0}, "illegal parameter dap_params_values, it is null");
    expectRefused({0x3702, 10, 1, 2}, "illegal parameter in, size = 3");
    // Other indexes are not supported, and succeed.
    const size_t before = effectRecords().size();
    EXPECT_EQ(runCmd({0x3702, 12, 1, 2}).ret, 0);
    EXPECT_EQ(count("not supported", kCommandTag), 1u);
    EXPECT_EQ(effectRecords().size(), before);

    ASSERT_EQ(runCmd({0x3704, 0}).ret, 0);
    EXPECT_EQ(sysaudio_test::listedEffect(sysaudio_test::kDapType).enabled, 0);
}

TEST_F(EffectParams, QvlPeqTextsAreReadFieldByFieldAndHeldToTheirRange) {
    create({9});
    struct Case {
        const char* index;
        const char* text;
        std::vector<int32_t> values;
    };
    // Index 5 has five fields, indexes 4 and 6 have three. In 5 and 6 the first two are fractions
    // scaled by 32768, so 0.5 gives 16384. Numbers beyond int32 stop at its ends and nan gives 0.
    // Reading ends at the first field that is no number, so "1 x 3" gives 1, 0, 0.
    const Case cases[] = {
        {"5", "0.5 -0.25 1 2 3", {16384, -8192, 1, 2, 3}},
        {"6", "nan 1e10 7", {0, INT32_MAX, 7}},
        {"6", "-inf 0.25", {INT32_MIN, 8192, 0}},
        {"4", "99999999999 -99999999999 12", {INT32_MAX, INT32_MIN, 12}},
        {"4", "1 x 3", {1, 0, 0}},
        {"4 and more", "", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(runCmd({0x3902}, {c.index, c.text}).ret, 0) << c.text;
        const EffectRecord record = lastSet(sysaudio_test::kQvlPeqType);
        // The index is also read as the leading number of its text: "4 and more" is sent as
        // parameter 4.
        EXPECT_EQ(record.param, std::atoi(c.index)) << c.text;
        EXPECT_EQ(record.vsize, 4 * c.values.size()) << c.text;
        EXPECT_EQ(record.value, wordsHex(c.values)) << c.text;
    }
    // Other indexes send nothing; so does one beyond int32 that would wrap onto 4.
    const size_t before = effectRecords().size();
    // 4294967300 is 2^32 + 4, so cutting it to 32 bits would give the valid index 4. "abc" holds
    // no number at all. All three still return 0.
    for (const char* index : {"7", "4294967300", "abc"}) EXPECT_EQ(runCmd({0x3902}, {index, "1 2 3"}).ret, 0) << index;
    EXPECT_EQ(effectRecords().size(), before);
    expectRefused({0x3902}, "illegal parameter, inStr size = 1", {"5"});

    ASSERT_EQ(runCmd({0x3901, 3, 9}).ret, 0);
    const EffectRecord record = lastSet(sysaudio_test::kQvlPeqType);
    EXPECT_EQ(record.param, 3);
    EXPECT_EQ(record.vsize, 4u);
    EXPECT_EQ(record.value, wordsHex({9}));
}

TEST_F(EffectParams, HearAidListsStayWithinFiveHundredTwelveValues) {
    create({10});
    ASSERT_EQ(runCmd({0x3a02, 2, 3, 1, 0xFFFFFFFE, 3}).ret, 0);
    EffectRecord record = lastSet(sysaudio_test::kHearAidType);
    EXPECT_EQ(record.param, 2);
    EXPECT_EQ(record.vsize, 12u);
    EXPECT_EQ(record.value, wordsHex({1, -2, 3}));
    EXPECT_EQ(count("index = 2, len = 3", kCommandTag), 1u);
    // As with VirtualX, the limit is checked before the size: 513 is reported as too long although
    // no values follow.
    expectRefused({0x3a02, 2, 513}, "data length too long");
    expectRefused({0x3a02, 2, 0xFFFFFFFF}, "data length too long");
    expectRefused({0x3a02, 2}, "illegal parameter in, size = 1");
    expectRefused({0x3a02, 2, 4, 1, 2, 3}, "illegal parameter in, size = 5");
    std::vector<uint32_t> full = {0x3a02, 1, 512};
    full.resize(full.size() + 512, 5);
    ASSERT_EQ(runCmd(full).ret, 0);
    EXPECT_EQ(lastSet(sysaudio_test::kHearAidType).vsize, 2048u);
    ASSERT_EQ(runCmd({0x3a01, 5, 6}).ret, 0);
    record = lastSet(sysaudio_test::kHearAidType);
    EXPECT_EQ(record.param, 5);
    EXPECT_EQ(record.vsize, 2048u);
    // The single value again keeps the last list's vsize, 2048. Sixteen hex digits are two words:
    // the new 6, then a 5 left from the full list.
    EXPECT_EQ(record.value.substr(0, 16), wordsHex({6, 5}));
}

TEST_F(EffectParams, DpeAndTheDapPathTakeTheirValueAsGiven) {
    create({6});
    // 0xFFFFFFF7 reaches the effect as -9, with no range check in between.
    ASSERT_EQ(runCmd({0x3601, 4, 0xFFFFFFF7}).ret, 0);
    const EffectRecord record = lastSet(sysaudio_test::kDpeType);
    EXPECT_EQ(record.param, 4);
    EXPECT_EQ(record.vsize, 4u);
    EXPECT_EQ(record.value, wordsHex({-9}));
    ASSERT_EQ(runCmd({0x3703}, {"/userdata/dap.dat"}).ret, 0);
    // The path does not go to an effect but to the HAL as a key=value pair, so it is looked for in
    // the HAL's log.
    EXPECT_NE(serverRequest({"hal-log"}).find("qvl_dap_user_dat_path=/userdata/dap.dat\n"), std::string::npos);
    // A path holding ';' would write further HAL pairs.
    expectRefused({0x3703}, "illegal parameter value(a;SOURCE_MUTE=1) of qvl_dap_user_dat_path, it holds ';'",
                  {"a;SOURCE_MUTE=1"});
    expectRefused({0x3703}, "illegal parameter inStr, size = 0");
    EXPECT_EQ(serverRequest({"hal-log"}).find("SOURCE_MUTE"), std::string::npos);
}

TEST_F(EffectParams, TheHpeqReadAnswersWhatAnEnabledEffectAnswers) {
    create({2});
    const std::string hpeq = id(sysaudio_test::kHpeqType);
    // Scripts the effect's answer to parameter 1: status 0 and the word 7, which the command then
    // appends to its output.
    ASSERT_EQ(serverRequest({"effect-script", hpeq, "1", "0", wordsHex({7})}), "ok\n");
    sysaudio_test::CmdRun run = runCmd({0xb200, 1});
    EXPECT_EQ(run.ret, 0);
    EXPECT_EQ(run.out, std::vector<uint32_t>{7});
    EXPECT_EQ(count("hpeq_params_index = 1", kCommandTag), 1u);
    // The effect fails the read: nothing appended.
    ASSERT_EQ(serverRequest({"effect-script", hpeq, "1", "-22"}), "ok\n");
    run = runCmd({0xb200, 1});
    // The read gives -1 for the effect's -22, unlike the set commands, which return the effect's
    // own status.
    EXPECT_EQ(run.ret, -1);
    EXPECT_EQ(run.out, std::vector<uint32_t>{});
    EXPECT_EQ(runCmd({0xb200, 3}).ret, -1);
    EXPECT_EQ(count("illegal parameter hpeq_params_index(3)", kEffectTag), 1u);
    // Disabled: 0 without asking the effect.
    ASSERT_EQ(serverRequest({"effect-event", hpeq, "1", "0"}), "ok\n");
    // Waits until the client object itself reports the effect as disabled. Reading earlier could
    // still ask the effect and get the scripted -22.
    ASSERT_TRUE(tvhost::testing::waitFor([] { return !audioEffectAt(AUDIO_EFFECT_INDEX_HPEQ)->getEnabled(); }));
    const size_t before = effectRecords().size();
    run = runCmd({0xb200, 1});
    // The script still fails parameter 1, so a return of 0 with a 0 appended can only come from
    // the disabled case.
    EXPECT_EQ(run.ret, 0);
    EXPECT_EQ(run.out, std::vector<uint32_t>{0});
    EXPECT_EQ(effectRecords().size(), before);
}

TEST_F(EffectParams, EveryEffectFunctionNeedsItsEffect) {
    struct Case {
        std::vector<uint32_t> in;
        std::vector<std::string> inStr;
        const char* logged;
    };
    // Nothing is created in this test. Each input is well formed, so the missing effect is the
    // reason it fails and not a check of its arguments.
    const Case cases[] = {
        {{0x3001, 0, 1}, {}, "AudioEffect Balance is NULL, create it first"},
        {{0x3201, 0, 1}, {}, "AudioEffect HPEQ is NULL, create it first"},
        {{0x3202, 0, 1}, {}, "AudioEffect HPEQ is NULL, create it first"},
        {{0x3213, 5, 1, 2, 3, 4, 5}, {}, "AudioEffect HPEQ is NULL, create it first"},
        {{0xb200, 0}, {}, "AudioEffect HPEQ is NULL, create it first"},
        {{0x3501, 0, 1}, {}, "AudioEffect VirtualX is NULL, create it first"},
        {{0x3502, 1, 1, 5}, {}, "setVirtualXMultiParamter, VirtualX AudioEffect is null"},
        {{0x3503, 1}, {}, "AudioEffect VirtualX is NULL, create it first"},
        {{0x3601, 0, 1}, {}, "AudioEffect DPE is NULL, create it first"},
        {{0x3701, 0, 1}, {}, "AudioEffect DAP is NULL, create it first"},
        {{0x3702, 9, 1, 1, 5, 6}, {}, "AudioEffect DAP is NULL, create it first"},
        {{0x3702, 16, 1, 5}, {}, "AudioEffect DAP is NULL, create it first"},
        {{0x3704, 1}, {}, "AudioEffect Dap is NULL, create it first"},
        {{0x3901, 0, 1}, {}, "AudioEffect QVLPEQ is NULL, create it first"},
        {{0x3902}, {"4", "1 2 3"}, "AudioEffect QVLPEQ is NULL, create it first"},
        {{0x3a01, 0, 1}, {}, "AudioEffect HearAid is NULL, create it first"},
        {{0x3a02, 1, 1, 5}, {}, "setHearAidMultiParams, HearAid AudioEffect is null"},
    };
    for (const Case& c : cases) {
        // Cleared for each case because several commands share one message, such as the four for
        // HPEQ, and exactly one line is expected.
        log.clear();
        EXPECT_EQ(runCmd(c.in, c.inStr).ret, -1) << c.logged;
        auto lines = log.find(c.logged, kEffectTag);
        ASSERT_EQ(lines.size(), 1u) << std::hex << c.in[0];
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    }
    // AVL has no effect function of substance.
    EXPECT_EQ(runCmd({0x3101, 0, 1}).ret, 0);
    expectRefused({0x3101, 0}, "illegal parameter in, size = 1");
    EXPECT_EQ(effectRecords().size(), 0u);
}

TEST_F(EffectParams, TheEffectsStatusIsPassedUp) {
    create({0});
    ASSERT_EQ(serverRequest({"effect-script", id(sysaudio_test::kBalanceType), "0", "-22"}), "ok\n");
    EXPECT_EQ(runCmd({0x3001, 0, 5}).ret, -22);
    ASSERT_EQ(serverRequest({"effect-script", id(sysaudio_test::kBalanceType), "0", "0"}), "ok\n");
    // The script is back at status 0, so the -19 can only come from the failing setEffectParameter
    // call. Both kinds of failure reach the caller unchanged.
    ASSERT_EQ(serverRequest({"fail", "setEffectParameter", "-19"}), "ok\n");
    EXPECT_EQ(runCmd({0x3001, 0, 5}).ret, -19);
    ASSERT_EQ(serverRequest({"fail", "setEffectParameter", "0"}), "ok\n");
    // With both failures taken back the same command succeeds, so an earlier error does not stick
    // to the effect.
    EXPECT_EQ(runCmd({0x3001, 0, 5}).ret, 0);
}

}  // namespace
