// Cue parsing and content-key payloads, as tables of cue blocks and the placement they give.
#include <gtest/gtest.h>

#include "ExtraEventDataBase.h"

namespace {

// Checks how a cue block becomes text, box and alignment, and how a key request keeps its data.
// cueWith puts settings on a timing line with a text below, kCueCases pairs blocks with the
// expected result, and CueParsing builds one VYSubtitle per row and compares it field by field.
// The tests after it construct the objects directly, for unparsed bytes, missing parts and
// ownership of the copies. No player or pipeline runs here.
std::string cueWith(const std::string& settings) {
    return "00:00:01.000 --> 00:00:02.500 " + settings + "\nText\n\n";
}

struct CueCase {
    const char* name;
    std::string block;
    // What the cue has before parsing. It lasts when the block has no settings, but settings
    // without an align reset it: size:50% turns RIGHT into CENTER.
    eSubtitleAlignment alignmentBefore;
    std::string text;
    sSubtitleBox box;  // from the player's {position 0, line 0, size 100, fourth 100}
    eSubtitleAlignment alignment;
};

const sSubtitleBox kPlayerBox{0, 0, 100, 100};

// Negative box values are expected modulo 256: line-right at 30 with size 100 gives 30 - 100 =
// -70, hence 186, and the 250 of line:-17 stands for -6. Of three trailing newlines one stays,
// while the two that cueWith adds both go.
const CueCase kCueCases[] = {
    {"header_line_percent_align_left",
     "WEBVTT\n\n00:00:01.000 --> 00:00:02.000 line:80% align:left \nHello\n\n", SUBTITLE_ALIGN_CENTER,
     "Hello", {0, 80, 100, 100}, SUBTITLE_ALIGN_LEFT},
    {"no_timing_line_keeps_text_and_alignment", "Just text\n\n", SUBTITLE_ALIGN_LEFT, "Just text",
     kPlayerBox, SUBTITLE_ALIGN_LEFT},
    {"timing_without_settings_keeps_alignment", "00:00:01.000 --> 00:00:02.000\nHi\n\n",
     SUBTITLE_ALIGN_RIGHT, "Hi", kPlayerBox, SUBTITLE_ALIGN_RIGHT},
    {"arrow_without_newline_is_all_payload", "00:01.000 --> 00:02.000 align:left",
     SUBTITLE_ALIGN_RIGHT, "00:01.000 --> 00:02.000 align:left", kPlayerBox, SUBTITLE_ALIGN_RIGHT},
    {"line_number_2", cueWith("line:2"), SUBTITLE_ALIGN_LEFT, "Text", {0, 12, 100, 100},
     SUBTITLE_ALIGN_CENTER},
    {"line_number_minus_1", cueWith("line:-1"), SUBTITLE_ALIGN_CENTER, "Text", {0, 94, 100, 100},
     SUBTITLE_ALIGN_CENTER},
    {"line_number_0", cueWith("line:0"), SUBTITLE_ALIGN_CENTER, "Text", {0, 0, 100, 100},
     SUBTITLE_ALIGN_CENTER},
    {"line_number_below_the_screen_wraps", cueWith("line:-17"), SUBTITLE_ALIGN_CENTER, "Text",
     {0, 250, 100, 100}, SUBTITLE_ALIGN_CENTER},
    {"line_percent_center", cueWith("line:50%,center"), SUBTITLE_ALIGN_CENTER, "Text",
     {0, 47, 100, 100}, SUBTITLE_ALIGN_CENTER},
    {"line_percent_start", cueWith("line:50%,start"), SUBTITLE_ALIGN_CENTER, "Text",
     {0, 50, 100, 100}, SUBTITLE_ALIGN_CENTER},
    {"first_line_setting_wins", cueWith("line:10% line:20%"), SUBTITLE_ALIGN_CENTER, "Text",
     {0, 10, 100, 100}, SUBTITLE_ALIGN_CENTER},
    {"size_then_centred_position", cueWith("position:30%,center size:80%"), SUBTITLE_ALIGN_CENTER,
     "Text", {10, 0, 80, 100}, SUBTITLE_ALIGN_CENTER},
    {"line_right_position_wraps", cueWith("position:30%,line-right"), SUBTITLE_ALIGN_CENTER, "Text",
     {186, 0, 100, 100}, SUBTITLE_ALIGN_CENTER},
    {"plain_position", cueWith("position:30%"), SUBTITLE_ALIGN_CENTER, "Text", {30, 0, 100, 100},
     SUBTITLE_ALIGN_CENTER},
    {"line_left_position", cueWith("position:25%,line-left"), SUBTITLE_ALIGN_CENTER, "Text",
     {25, 0, 100, 100}, SUBTITLE_ALIGN_CENTER},
    {"unknown_position_anchor", cueWith("position:25%,middle"), SUBTITLE_ALIGN_CENTER, "Text",
     kPlayerBox, SUBTITLE_ALIGN_CENTER},
    {"align_middle_resets_to_center", cueWith("align:middle"), SUBTITLE_ALIGN_LEFT, "Text",
     kPlayerBox, SUBTITLE_ALIGN_CENTER},
    {"settings_without_align_reset_to_center", cueWith("size:50%"), SUBTITLE_ALIGN_RIGHT, "Text",
     {0, 0, 50, 100}, SUBTITLE_ALIGN_CENTER},
    {"tab_separated_settings", cueWith("align:right\tsize:40%"), SUBTITLE_ALIGN_CENTER, "Text",
     {0, 0, 40, 100}, SUBTITLE_ALIGN_RIGHT},
    {"three_trailing_newlines_keep_one", "ab\n\n\n", SUBTITLE_ALIGN_CENTER, "ab\n", kPlayerBox,
     SUBTITLE_ALIGN_CENTER},
    {"multi_line_payload", cueWith("align:left").replace(cueWith("align:left").find("Text"), 4,
                                                         "One\nTwo"),
     SUBTITLE_ALIGN_CENTER, "One\nTwo", kPlayerBox, SUBTITLE_ALIGN_LEFT},
    {"empty_text", "", SUBTITLE_ALIGN_LEFT, "", kPlayerBox, SUBTITLE_ALIGN_LEFT},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in CueCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const CueCase& c, std::ostream* os) {
    *os << c.name;
}

class CueParsing : public ::testing::TestWithParam<CueCase> {};

TEST_P(CueParsing, GivesPayloadAndPlacement) {
    const CueCase& c = GetParam();
    VYSubtitle cue(c.block.data(), static_cast<uint32_t>(c.block.size()), &kPlayerBox,
                   c.alignmentBefore, 1500, true);
    EXPECT_EQ(cue.text, c.text);
    EXPECT_EQ(cue.box.position, c.box.position);
    EXPECT_EQ(cue.box.line, c.box.line);
    EXPECT_EQ(cue.box.size, c.box.size);
    EXPECT_EQ(cue.box.fourth, c.box.fourth);
    EXPECT_EQ(cue.alignment, c.alignment);
    // The duration is the constructor's argument, not the timing line's:
    // header_line_percent_align_left spans one second and still has to give 1500.
    EXPECT_EQ(cue.duration, 1500);
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cues, CueParsing, ::testing::ValuesIn(kCueCases),
                         [](const ::testing::TestParamInfo<CueCase>& info) { return info.param.name; });

TEST(CuePayload, WithoutParseKeepsExactBytesAndNoBoxGivesZeros) {
    const char bytes[] = "00:00:01.000 --> 00:00:02.000 align:left\nA\0B\n\n";
    // The size less one drops the literal's terminator but keeps the zero between A and B, so a
    // copy that stopped at the first zero would fail.
    VYSubtitle cue(bytes, sizeof bytes - 1, nullptr, SUBTITLE_ALIGN_RIGHT, 0, false);
    EXPECT_EQ(cue.text, std::string(bytes, sizeof bytes - 1));
    EXPECT_EQ(cue.alignment, SUBTITLE_ALIGN_RIGHT);
    EXPECT_EQ(cue.box.size, 0);
    // Parsing with no settings still resets the alignment, here from RIGHT to CENTER.
    cue.doParseSettings(nullptr);
    EXPECT_EQ(cue.alignment, SUBTITLE_ALIGN_CENTER);
}

TEST(KeyRequestPayload, KeepsPrivateCopies) {
    uint8_t init[] = {1, 2, 3};
    uint8_t kid[] = {9, 8};
    char type[] = "cenc";
    VYDRMData data(init, sizeof init, type, kid, sizeof kid);
    // Changing the sources after construction shows whether the object kept pointers to them
    // instead of copies.
    init[0] = 0;
    kid[0] = 0;
    type[0] = 'x';
    ASSERT_EQ(data.initDataSize, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.initData), 3), std::string("\1\2\3", 3));
    EXPECT_STREQ(data.initType, "cenc");
    ASSERT_EQ(data.keyIdSize, 2u);
    EXPECT_EQ(data.keyId[0], 9);
}

TEST(KeyRequestPayload, MissingPartsStayNull) {
    // The sizes 16 and 4 come with null pointers and have to be stored as 0, so that a reader
    // going by the size does not touch null data.
    VYDRMData data(nullptr, 16, nullptr, nullptr, 4);
    EXPECT_EQ(data.initData, nullptr);
    EXPECT_EQ(data.initDataSize, 0u);
    EXPECT_EQ(data.initType, nullptr);
    EXPECT_EQ(data.keyId, nullptr);
    EXPECT_EQ(data.keyIdSize, 0u);
    // Destroyed through the base, as the event pool does.
    ExtraEventDataBase* base = new VYDRMData(reinterpret_cast<const uint8_t*>("x"), 1, "t", nullptr, 0);
    // Deleting through the base is defined only if its destructor is virtual.
    delete base;
}

}  // namespace
