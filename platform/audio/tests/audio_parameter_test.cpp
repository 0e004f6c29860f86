// HAL parameter text: rendering, parsing and the pair operations.
#include <gtest/gtest.h>

#include <media/AudioParameter.h>

namespace {

using android::AudioParameter;
using android::String8;

// The tests build parameters pair by pair or from text and compare the rendering, the lookups and
// the status codes. Pairs come back in key order, not in the order they were given.
TEST(AudioParameter, RendersPairsAndKeys) {
    AudioParameter parameter;
    EXPECT_EQ(parameter.add(String8("SOURCE_MUTE"), String8("1")), android::NO_ERROR);
    EXPECT_EQ(parameter.toString(), String8("SOURCE_MUTE=1"));
    EXPECT_EQ(parameter.addInt(String8("cmd"), -10), android::NO_ERROR);
    // Byte order puts capitals before small letters, so SOURCE_MUTE precedes cmd.
    EXPECT_EQ(parameter.toString(), String8("SOURCE_MUTE=1;cmd=-10"));
    EXPECT_EQ(parameter.keysToString(), String8("SOURCE_MUTE;cmd"));
    // A refused add leaves the old value in place: cmd still renders as -10 below.
    EXPECT_EQ(parameter.add(String8("cmd"), String8("2")), android::ALREADY_EXISTS);
    EXPECT_EQ(parameter.remove(String8("SOURCE_MUTE")), android::NO_ERROR);
    EXPECT_EQ(parameter.remove(String8("SOURCE_MUTE")), android::BAD_VALUE);
    EXPECT_EQ(parameter.toString(), String8("cmd=-10"));
    EXPECT_EQ(parameter.remove(String8("cmd")), android::NO_ERROR);
    EXPECT_EQ(parameter.size(), 0u);
    EXPECT_EQ(parameter.toString(), String8(""));
}

TEST(AudioParameter, ParsesTextIntoPairs) {
    struct Case {
        const char* text;
        const char* key;
        const char* value;  // null: the key is absent
        size_t size;
    };
    // The text splits at semicolons and then at the first equals sign, so "a=x=y" gives key a with
    // value "x=y". A piece without an equals sign is a key with an empty value, and empty pieces,
    // as in ";;a=1;", add nothing.
    const Case cases[] = {
        {"a=1;b=2", "b", "2", 2},
        {"a=x=y", "a", "x=y", 1},
        {"HDMIIN Audio Type", "HDMIIN Audio Type", "", 1},
        {";;a=1;", "a", "1", 1},
        {"", "a", nullptr, 0},
        {"k=x;SOURCE_MUTE=1", "SOURCE_MUTE", "1", 2},
    };
    for (const Case& c : cases) {
        AudioParameter parameter{String8(c.text)};
        EXPECT_EQ(parameter.size(), c.size) << c.text;
        String8 value;
        if (c.value == nullptr) {
            EXPECT_EQ(parameter.get(String8(c.key), value), android::BAD_VALUE) << c.text;
        } else {
            EXPECT_EQ(parameter.get(String8(c.key), value), android::NO_ERROR) << c.text;
            EXPECT_EQ(value, String8(c.value)) << c.text;
        }
    }
    // Given as b then a, read back as a then b; index 2 equals the size and is refused.
    AudioParameter pairs{String8("b=2;a=1")};
    String8 key, value;
    ASSERT_EQ(pairs.getAt(0, key, value), android::NO_ERROR);
    EXPECT_EQ(key, String8("a"));
    EXPECT_EQ(value, String8("1"));
    ASSERT_EQ(pairs.getAt(1, key, value), android::NO_ERROR);
    EXPECT_EQ(key, String8("b"));
    EXPECT_EQ(pairs.getAt(2, key, value), android::BAD_VALUE);

    int number = 0;
    // A 0x prefix is read as hex, so 0x10 gives 16, while the trailing x in "1x" makes the whole
    // value fail.
    AudioParameter numbers{String8("n=0x10;bad=1x")};
    EXPECT_EQ(numbers.getInt(String8("n"), number), android::NO_ERROR);
    EXPECT_EQ(number, 16);
    EXPECT_NE(numbers.getInt(String8("bad"), number), android::NO_ERROR);
}

}  // namespace
