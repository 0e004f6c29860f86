// Virtual:X parameters in this process against an in-test effect: every row's bounds, the lines
// of the rows whose messages differ, what reaches the effect, and the help built from the table.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effect_fake.h"
#include "effect_help.h"
#include "virtualx.h"
#include "virtualx_table.h"

namespace {

using android::sp;

// Runs single Virtual:X parameters through Virtualx_effect_func against a FakeEffect and compares
// the return value, the printed text and the blocks the effect received. runParam makes a new
// effect for each call, so recorded writes never carry over between cases, and expectWritten and
// expectRefused judge the result. Two tests walk the table itself, one probing the bounds of each
// row and one holding the table to a separate list of ranges. The others pin exact output lines,
// what is shown after a read back or a failed write, array output, and the help text.
struct ParamRun {
    int result;
    std::string out;
    std::vector<WrittenBlock> writes;
};

// Value and scale are both passed on, and the row's kind decides which one is looked at. A
// non-empty answer is what the effect returns for a read of this id, and writeResult is the status
// its writes report.
ParamRun runParam(int id, int value, float scale, std::vector<float> values = {},
             const std::vector<uint8_t>& answer = {}, android::status_t writeResult = android::OK) {
    auto effect = sp<FakeEffect>::make();
    if (!answer.empty()) effect->answers[id] = answer;
    effect->writeResult = writeResult;
    // An array row reads as many floats as its count, up to 10 for id 88, so shorter input is
    // padded with zeros to keep those reads inside the vector.
    values.resize(10, 0.0f);
    Capture capture;
    const int result = Virtualx_effect_func(effect.get(), id, value, scale, values.data());
    return {result, capture.text(), effect->writes};
}

// The lowest and highest float a row accepts, found from its bounds alone.
float lowestAccepted(const VxRow& row) {
    float f = static_cast<float>(row.lo);
    // Where the row compares in double, rounding the bound to float can land just outside it. For
    // id 2, 0.0009 becomes about 0.00089999998, which is below the bound and refused, so the
    // lowest accepted float is the next one up. Rows compared in float accept the rounded bound
    // itself.
    if (row.doubleBounds && static_cast<double>(f) < row.lo) f = std::nextafter(f, INFINITY);
    return f;
}
float highestAccepted(const VxRow& row) {
    float f = static_cast<float>(row.hi);
    // The mirror case: 15.8479 rounds to a float slightly above itself, so ids such as 14 accept
    // only up to the float just below that.
    if (row.doubleBounds && static_cast<double>(f) > row.hi) f = std::nextafter(f, -INFINITY);
    return f;
}

void expectWritten(const ParamRun& run, int id, const std::vector<uint8_t>& value) {
    // A failed ASSERT leaves only this helper, which is enough to keep writes[0] from being read
    // when nothing was written. The test that called it carries on with its next row.
    ASSERT_EQ(run.writes.size(), 1u) << "id " << id << ": " << run.out;
    const WrittenBlock& block = run.writes[0];
    EXPECT_EQ(block.status, 0);
    EXPECT_EQ(block.psize, 4u);
    EXPECT_EQ(block.param, id);
    EXPECT_EQ(block.value, value) << "id " << id;
}

void expectRefused(const ParamRun& run, int id) {
    EXPECT_EQ(run.result, -1) << "id " << id << ": " << run.out;
    EXPECT_TRUE(run.writes.empty()) << "id " << id;
    // Only the end of the message is checked here, since wording differs by row.
    // EachRowPrintsItsOwnLines compares whole messages.
    EXPECT_NE(run.out.find("invalid\n"), std::string::npos) << "id " << id << ": " << run.out;
}

TEST(VirtualxParams, EveryRowAcceptsItsBoundsAndRefusesWhatLiesOutside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int id = 0; id < kVirtualxParamCount; ++id) {
        const VxRow& row = kVirtualxRows[id];
        switch (row.kind) {
            case VxKind::Int: {
                const int lo = static_cast<int>(row.lo), hi = static_cast<int>(row.hi);
                for (int value : {lo, hi}) {
                    ParamRun run = runParam(id, value, 0);
                    EXPECT_EQ(run.result, 0) << "id " << id << " value " << value << ": " << run.out;
                    expectWritten(run, id, bytesOf(value));
                }
                // One step past either end must fail. For id 5, with bounds -10 and 10, that means
                // -11 and 11; the first also shows that the unsigned range check handles a
                // negative lower bound.
                for (int value : {lo - 1, hi + 1}) expectRefused(runParam(id, value, 0), id);
                break;
            }
            case VxKind::AnyInt:
                // The two extremes stand for the whole int range, as these rows have no bounds to
                // probe.
                for (int value : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
                    ParamRun run = runParam(id, value, 0);
                    EXPECT_EQ(run.result, 0) << "id " << id;
                    expectWritten(run, id, bytesOf(value));
                }
                break;
            case VxKind::Float: {
                const float lo = lowestAccepted(row), hi = highestAccepted(row);
                for (float scale : {lo, hi}) {
                    ParamRun run = runParam(id, 0, scale);
                    EXPECT_EQ(run.result, 0) << "id " << id << " scale " << scale << ": " << run.out;
                    expectWritten(run, id, bytesOf(scale));
                }
                // The neighbouring floats are the closest values that must fail, so a bound wrong
                // by a single float step is caught. NaN must fail as well, which holds because a
                // comparison with NaN is false.
                for (float scale : {std::nextafter(lo, -INFINITY), std::nextafter(hi, INFINITY), nan}) {
                    expectRefused(runParam(id, 0, scale), id);
                }
                break;
            }
            case VxKind::FloatArray: {
                std::vector<float> values(10);
                // Gives ten different values, from -4 in steps of 1.5 up to 9.5, so a shifted or
                // repeated element would change the bytes compared below.
                for (size_t i = 0; i < values.size(); ++i) values[i] = 1.5f * static_cast<float>(i) - 4;
                ParamRun run = runParam(id, 0, 0, values);
                EXPECT_EQ(run.result, 0) << "id " << id;
                // Only the row's own count is expected on the wire: id 91 sends 3 floats, 12
                // bytes, although the caller's array holds ten.
                std::vector<uint8_t> expected(row.count * sizeof(float));
                std::memcpy(expected.data(), values.data(), expected.size());
                expectWritten(run, id, expected);
                break;
            }
            case VxKind::Unknown: {
                ParamRun run = runParam(id, 0, 0);
                EXPECT_EQ(run.result, -1);
                EXPECT_EQ(run.out, "[AudioEffect] Virtualx: ParamIndex = " + std::to_string(id) + " invalid\n");
                EXPECT_TRUE(run.writes.empty());
                break;
            }
        }
    }
    // Ids on both sides of the table: -1 just before it, 93 just after the last row, 92, and one
    // far beyond. They get the same message as the Unknown rows inside the table.
    for (int id : {-1, 93, 1000}) {
        ParamRun run = runParam(id, 0, 0);
        EXPECT_EQ(run.result, -1);
        EXPECT_EQ(run.out, "[AudioEffect] Virtualx: ParamIndex = " + std::to_string(id) + " invalid\n");
    }
}

// The accepted ranges as the tool's documentation lists them, by id, against the table.
TEST(VirtualxParams, TheTableHoldsTheDocumentedRanges) {
    struct Range {
        std::vector<int> ids;
        double lo, hi;
        VxKind kind;
    };
    // Written out by hand instead of being taken from the table, so that an accidental edit to a
    // row shows up as a mismatch. A changed range has to be entered in both places.
    const Range ranges[] = {
        {{0, 35, 36, 39, 41, 46, 52, 53, 54, 59, 60, 63, 65, 67, 71, 72, 76, 8, 57, 82}, 0, 1, VxKind::Int},
        {{69}, 0, 2, VxKind::Int}, {{7, 47}, 0, 4, VxKind::Int}, {{42}, 0, 8, VxKind::Int},
        {{38}, 0, 12, VxKind::Int}, {{9, 10}, 0, 20, VxKind::Int}, {{4, 11}, 0, 100, VxKind::Int},
        {{5}, -10, 10, VxKind::Int}, {{68}, -40, 0, VxKind::Int}, {{31}, 1, 16, VxKind::Int},
        {{32}, 5, 500, VxKind::Int}, {{28}, 10, 500, VxKind::Int}, {{43}, 40, 600, VxKind::Int},
        {{12, 16, 20}, 50, 2000, VxKind::Int}, {{29}, 100, 1000, VxKind::Int}, {{30}, 100, 2000, VxKind::Int},
        {{1, 3, 6, 37, 40, 64, 66, 73, 74, 75, 44, 45}, 0, 1, VxKind::Float}, {{2}, 0.0009, 1, VxKind::Float},
        {{25}, 0.064, 1, VxKind::Float}, {{14, 15, 18, 19, 22, 23}, 0.064, 15.8479, VxKind::Float},
        {{24}, 0.001, 1000, VxKind::Float}, {{26}, 0.317, 3.1619, VxKind::Float}, {{27}, 0, 10, VxKind::Float},
        {{13, 17, 21}, 1, 20, VxKind::Float}, {{33, 34}, 40, 8000, VxKind::Float},
        {{49}, 0.125, 1, VxKind::Float}, {{50}, 0.5, 4, VxKind::Float}, {{55}, 0, 2, VxKind::Float},
        {{56}, 1, 2, VxKind::Float}, {{58, 61, 62}, 0.5, 2, VxKind::Float},
    };
    // Marks each id that one of the lists below covers. The last loop fails for an id left
    // unmarked, so a new row cannot be added without an expectation here.
    std::vector<bool> seen(kVirtualxParamCount, false);
    for (const Range& range : ranges) {
        for (int id : range.ids) {
            SCOPED_TRACE("id " + std::to_string(id));
            EXPECT_EQ(kVirtualxRows[id].kind, range.kind);
            // Exact comparison of doubles works because both sides come from the same decimal
            // literals with no arithmetic in between.
            EXPECT_EQ(kVirtualxRows[id].lo, range.lo);
            EXPECT_EQ(kVirtualxRows[id].hi, range.hi);
            seen[id] = true;
        }
    }
    for (int id : {2, 14, 15, 18, 19, 22, 23, 24, 25, 26}) EXPECT_TRUE(kVirtualxRows[id].doubleBounds) << id;
    // The loop above proves that ten named rows compare in double. A total of exactly ten then
    // proves that no other row does.
    int doubles = 0;
    for (const VxRow& row : kVirtualxRows) doubles += row.doubleBounds ? 1 : 0;
    EXPECT_EQ(doubles, 10);
    const std::vector<int> arrays = {77, 78, 79, 80, 86, 87, 88, 89, 90, 91};
    // Runs parallel to arrays: counts[i] is the number of floats of id arrays[i], so ids 77 to 80
    // take 5 and id 88 takes 10.
    const std::vector<int> counts = {5, 5, 5, 5, 8, 8, 10, 8, 6, 3};
    for (size_t i = 0; i < arrays.size(); ++i) {
        EXPECT_EQ(kVirtualxRows[arrays[i]].kind, VxKind::FloatArray);
        EXPECT_EQ(kVirtualxRows[arrays[i]].count, counts[i]);
        seen[arrays[i]] = true;
    }
    for (int id : {48, 51, 70, 83, 84, 85}) {
        EXPECT_EQ(kVirtualxRows[id].kind, VxKind::Unknown) << id;
        seen[id] = true;
    }
    for (int id : {81, 92}) {
        EXPECT_EQ(kVirtualxRows[id].kind, VxKind::AnyInt) << id;
        seen[id] = true;
    }
    for (int id = 0; id < kVirtualxParamCount; ++id) EXPECT_TRUE(seen[id]) << "id " << id << " not documented";
}

// One call and its full expected output. Integer rows ignore scale and float rows ignore value, so
// the unused one is left at 0.
struct LineCase {
    int id;
    int value;
    float scale;
    int result;
    std::string out;
};

TEST(VirtualxParams, EachRowPrintsItsOwnLines) {
    const std::string p = "[AudioEffect] ";
    const std::string q = ", 16bit normalized data ----> 0x";
    // Text is compared byte for byte, spelling and doubled spaces included. The hex figure is the
    // value times 32768 as a 32-bit two's complement number: -10 gives -327680, printed as
    // FFFB0000, and 0.064 gives 2097.15, cut to 2097 and printed as 00000831.
    const LineCase cases[] = {
        {5, -10, 0, 0, p + "mbhl balance step is -10" + q + "FFFB0000\n"},
        {5, 11, 0, -1, p + "Vritualx: mbhl banlance step gParamValue = 11 invalid\n"},
        {0, 2, 0, -1, p + "Vritualx: MBHL ENABLE gParamValue = 2 invalid\n"},
        {31, 0, 0, -1, p + "Vritualx: mbhl delay gParamValue = 0 invalid\n"},
        {31, 16, 0, 0, p + "mbhl delay is 16" + q + "00080000\n"},
        {42, 0, 0, 0, p + "tbhdx high pass filter order is 0" + q + "00000000\n"},
        {9, 3, 0, 0, p + "mbhl cross low  is 3" + q + "00018000\n"},
        {9, -1, 0, -1, p + "Vritualx: mbhl cross low gParamValue = -1 invalid\n"},
        {1, 0, 1.0f, 0, p + "mbhl bypassgain is 1.000000" + q + "00008000\n"},
        {1, 0, -0.01f, -1, p + "Vritualx: mbhl bypass gain gParamValue = -0.010000 invalid\n"},
        {14, 0, 0.064f, 0, p + "mbhl compressor low threshold is 0.064000" + q + "00000831\n"},
        {14, 0, 0.0639f, -1, p + "Vritualx: mbhl compressor low threshold gParamValue = 0.063900 invalid\n"},
        {24, 0, 0.0f, -1, p + "Vritualx: mbhl boost  gParamValue = 0.000000 invalid\n"},
        {27, 0, 10.5f, -1, p + "Vritualx: mbhl fast attack  gParamValue = 10.500000 invalid\n"},
        {33, 0, 39.0f, -1, p + "app low freq = 39.000000 invalid\n"},
        {33, 0, 40.0f, 0, p + "rc is 0\n" + p + "app low freq is 40.000000" + q + "00140000\n"},
        {34, 0, 8001.0f, -1, p + "app mid freq = 8001.000000 invalid\n"},
        {43, 39, 0, -1, p + "app spksize = 39 invalid\n"},
        {43, 40, 0, 0, p + "app spksize 40" + q + "00140000\n"},
        {44, 0, 1.5f, -1, p + "app hpratio = 1.500000 invalid\n"},
        {45, 0, -1.0f, -1, p + "app extbass = -1.000000 invalid\n"},
        {67, 2, 0, -1, p + "loudness control = 2 invalid\n"},
        {68, 1, 0, -1, p + "loudness control target = 1 invalid\n"},
        {68, -40, 0, 0, p + "loudness control target is -40" + q + "FFEC0000\n"},
        {69, 3, 0, -1, p + "loudness control preset = 3 invalid\n"},
        {71, 1, 0, 0, p + "aeq enable is 1\n"},
        {71, 2, 0, -1, p + "Vritualx: aeq  enable gParamValue = 2 invalid\n"},
        {72, 0, 0, 0, p + "aeq discard is 0\n"},
        {76, 1, 0, 0, p + "aeq lr link flag is 1\n"},
        {76, 5, 0, -1, p + "Vritualx: aeq lr link gParamValue = 5 invalid\n"},
        {52, 3, 0, -1, p + "Vritualx: tsx enable gParamValue = 3 invalid\n"},
        {52, 1, 0, 0, p + "vxlib1 tsx enable is 1" + q + "00008000\n"},
        {81, 7, 0, 0, p + "set dts channel num is 7\n"},
        {82, 1, 0, 0, p + "Virtualx: Successful\n" + p + "Virtualx: Status is 1 -> Enable" + q + "00008000\n"},
        {82, 0, 0, 0, p + "Virtualx: Successful\n" + p + "Virtualx: Status is 0 -> Disable" + q + "00000000\n"},
        {82, 2, 0, -1, p + "Vritualx: Status gParamValue = 2 invalid\n"},
        {92, 5, 0, 0, p + "get all VX parameters 5\n"},
    };
    for (const LineCase& c : cases) {
        ParamRun run = runParam(c.id, c.value, c.scale);
        EXPECT_EQ(run.result, c.result) << "id " << c.id;
        EXPECT_EQ(run.out, c.out) << "id " << c.id;
        // An accepted value reaches the effect in exactly one write, and a refused one in none.
        EXPECT_EQ(run.writes.size(), c.result == 0 ? 1u : 0u) << "id " << c.id;
    }
}

TEST(VirtualxParams, ReadBackRowsShowTheEffectsAnswerAndStatusShowsAFailedWrite) {
    const std::string q = ", 16bit normalized data ----> 0x";
    // Writes 5 while the effect answers 77. The line must show 77, with 77 * 32768 = 00268000,
    // while the block sent still holds 5.
    ParamRun run = runParam(11, 5, 0, {}, bytesOf(int32_t{77}));
    EXPECT_EQ(run.out, "[AudioEffect] mbhl compressor attack time is 77" + q + "00268000\n");
    expectWritten(run, 11, bytesOf(int32_t{5}));

    // The same for a float row: 0.1 is sent, 0.5 comes back, and 0.5 * 32768 is 00004000.
    run = runParam(25, 0, 0.1f, {}, bytesOf(0.5f));
    EXPECT_EQ(run.out, "[AudioEffect] mbhl threshold is 0.500000" + q + "00004000\n");
    expectWritten(run, 25, bytesOf(0.1f));

    // Any other row prints what it wrote, whatever the effect answers.
    run = runParam(4, 5, 0, {}, bytesOf(int32_t{77}));
    EXPECT_EQ(run.out, "[AudioEffect] mbhl volume step is 5" + q + "00028000\n");

    // A failed write changes the first line to Failed, but the second still reports the requested
    // value, since this row does not read back.
    run = runParam(82, 1, 0, {}, {}, android::BAD_VALUE);
    EXPECT_EQ(run.out, "[AudioEffect] Virtualx: Failed\n[AudioEffect] Virtualx: Status is 1 -> Enable" + q + "00008000\n");
    run = runParam(33, 0, 100.0f, {}, {}, android::BAD_VALUE);
    // BAD_VALUE is -22. The first 24 characters are the rc line and the other 6 are the start of
    // the next one, which shows that the rc comes first and that the value line still follows.
    EXPECT_EQ(run.out.substr(0, 30), "[AudioEffect] rc is -22\n[Audio");
}

TEST(VirtualxParams, ArrayFloatsAreSentUncheckedAndTheirFiguresSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These inputs cover the edges of the figure: 20 fits and gives 000A0000, -1.5 gives FFFF4000,
    // both huge values stop at the ends of the signed 32-bit range, and NaN gives 0. None is
    // refused, because array rows have no range check.
    ParamRun run = runParam(77, 0, 0, {20.0f, -1.5f, 1e30f, nan, -1e30f});
    EXPECT_EQ(run.result, 0);
    const std::string line = "[AudioEffect] gVirtualxParam[gParamIndex].params[";
    const std::string q = ", 16bit normalized data ----> 0x";
    // The rc line comes last, as the values are printed before the block is written.
    EXPECT_EQ(run.out, line + "0] is 20.000000" + q + "000A0000\n" +
                               line + "1] is -1.500000" + q + "FFFF4000\n" +
                               line + "2] is 1000000015047466219876688855040.000000" + q + "7FFFFFFF\n" +
                               line + "3] is nan" + q + "00000000\n" +
                               line + "4] is -1000000015047466219876688855040.000000" + q + "80000000\n" +
                               "[AudioEffect] rc is 0\n");
    ASSERT_EQ(run.writes.size(), 1u);
    EXPECT_EQ(run.writes[0].vsize, 20u);
    // The last array row: three floats, the rest of the array stays behind.
    run = runParam(91, 0, 0, {1, 2, 3, 4});
    ASSERT_EQ(run.writes.size(), 1u);
    EXPECT_EQ(run.writes[0].value.size(), 12u);
    EXPECT_EQ(run.out.find("params[3]"), std::string::npos);
}

TEST(VirtualxParams, TheHelpListsTheNamedRowsInGroups) {
    Capture capture;
    char program[] = "effecttester";
    PrintHelp(4, program);
    const std::string help = capture.text();
    const std::string p = "[AudioEffect] ";
    const std::string stars = p + "****************************************************************************\n\n";
    const std::string head = p + "*********************************Virtualx***********************************\n" + p +
                             "VirtualX EffectIndex: 4\n" + p +
                             "Usage: effecttester 4 <ParamIndex> <ParamValue/ParamScale/gParamBand>\n" + p +
                             "------------Multi band hard limiter----ParamIndex(from 0 to 34)-----\n" + p +
                             "ParamIndex: 0 -> Mbhl Enable\n";
    EXPECT_EQ(help.compare(0, head.size(), head), 0) << help.substr(0, head.size());
    // Named rows in id order, each followed by its range text; 82 and 86 to 91 left out.
    size_t at = 0;
    for (int id = 0; id < kVirtualxParamCount; ++id) {
        // The arrow after the number keeps ids apart: the entry for 8 cannot match inside the one
        // for 80.
        const std::string entry = p + "ParamIndex: " + std::to_string(id) + " -> ";
        const size_t found = help.find(entry);
        if (kVirtualxRows[id].name == nullptr) {
            EXPECT_EQ(found, std::string::npos) << id;
            continue;
        }
        ASSERT_NE(found, std::string::npos) << id;
        // Each entry must start later than the one before it, which proves the order without
        // fixing the text in between.
        EXPECT_GT(found, at) << id;
        at = found;
        // The length covers the entry, the name, one newline and the prefix of the following line,
        // so the name must match in full and another prefixed line must come next.
        EXPECT_EQ(help.compare(found, entry.size() + std::strlen(kVirtualxRows[id].name) + 1 + p.size(),
                               entry + kVirtualxRows[id].name + "\n" + p),
                  0)
                << id;
    }
    for (int id : {82, 86, 87, 88, 89, 90, 91}) EXPECT_EQ(kVirtualxRows[id].name, nullptr);
    EXPECT_NE(help.find(p + "ParamIndex: 41 -> TBHDX  Process Discard\n" + p + "ParamValue: 0 -> Disable   1 -> Enable\n"),
              std::string::npos);
    EXPECT_NE(help.find(p + "ParamIndex: 48 -> VX Output Mode\n" + p + "ParamValue: Can't be set!\n"), std::string::npos);
    // Id 70 ends the TruVolume group, the one group followed by a star line, so the stars must
    // stand between its range text and the next header.
    EXPECT_NE(help.find(p + "ParamIndex: 70 -> Loudness Control Mode\n" + p + "ParamValue: 0 ~ 4 \n" + stars + p +
                        "------------DTSEQ-------ParamIndex(from 71 to 80)--\n"),
              std::string::npos);
    // Ids 81 and 92 belong to no group. 81 follows the last group directly and 92 comes under the
    // debug header, after which the help ends with a star line.
    const std::string tail = p + "ParamIndex: 80 -> AEQ  band type\n" + p +
                             "ParamValue: 0:Traditional | 1:LowShelf | 2:High Shelf | 9:Null ]\n" + p +
                             "ParamIndex: 81 -> DTS source channel num\n" + p + "ParamValue: 2 | 6 \n" + p +
                             "------------Debug interface------------\n" + p +
                             "ParamIndex: 92 -> Get all parameters from VX lib\n" + p + "ParamValue: 0 \n" + stars;
    // With a help text shorter than the tail, the subtraction below would wrap around and substr
    // would throw, so the test stops here first.
    ASSERT_GE(help.size(), tail.size());
    EXPECT_EQ(help.substr(help.size() - tail.size()), tail);
    // The numbers in these headers are filled in from the first and last id of each group, so this
    // also pins the group limits.
    const char* headers[] = {"TruBassHDX-------ParamIndex(from 35 to 45)--", "General Setting-------ParamIndex(from 46 to 51)--",
                             "TrusurroundX-------ParamIndex(from 52 to 62)--", "Dialog Clarty-------ParamIndex(from 63 to 64)--",
                             "Definition-------ParamIndex(from 65 to 66)--", "TruVolume-------ParamIndex(from 67 to 70)--"};
    for (const char* header : headers) {
        EXPECT_NE(help.find(p + "------------" + header + "\n"), std::string::npos) << header;
    }
}

}  // namespace
