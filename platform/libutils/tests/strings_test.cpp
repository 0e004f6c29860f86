// String8 and String16 values, UTF-8/UTF-16 conversion, and the status codes' fixed values.
#include <utils/Errors.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <unordered_set>

namespace {

using android::String16;
using android::String8;

// Converts text between UTF-8 and UTF-16 in both directions, compares the results with spelled-out
// literals, and checks the search, edit and hash operations of both string classes. Most cases sit
// in local tables walked by one loop, and each streams its text or name into the failure message
// so that the broken row can be told. The String8 editing test instead changes one object step by
// step, so its later expectations depend on the earlier edits. The last test ties status codes to
// exact numbers and to the text printed for them.
TEST(String16, RoundTripsNonAsciiText) {
    struct Case {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
            {"", u""},
            {"plain", u"plain"},
            {"Grüße", u"Gr\u00fc\u00dfe"},
            {"東京 ТВ", u"\u6771\u4eac \u0422\u0412"},
            {"film 🎬!", u"film \U0001F3AC!"},  // outside the BMP: a surrogate pair
    };
    for (const Case& c : cases) {
        String16 wide(c.utf8);
        EXPECT_EQ(wide.str(), c.utf16) << c.utf8;
        // The size counts UTF-16 code units, not characters: "film 🎬!" is 5 + 2 + 1 = 8 units
        // because the emoji takes a surrogate pair.
        EXPECT_EQ(wide.size(), c.utf16.size()) << c.utf8;
        EXPECT_STREQ(String8(wide).c_str(), c.utf8);
        // Going through String8 must give the same value as building straight from the C string.
        EXPECT_EQ(String16(String8(c.utf8)), wide);
    }
}

// An ill-formed run becomes one U+FFFD, not one per byte: the three bytes ed a0 80 give a single
// unit. Valid bytes next to the run survive, as the 'x' after the cut sequence does.
TEST(String16, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
            {"a\xff" "b", u"a\uFFFDb"},
            {"\xc3", u"\uFFFD"},                // truncated sequence
            {"\xc0\xaf", u"\uFFFD"},            // overlong '/'
            {"\xed\xa0\x80", u"\uFFFD"},        // a surrogate encoded in UTF-8
            {"\xe6\x9d" "x", u"\uFFFDx"},       // sequence cut by an ASCII byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String16(c.utf8.data(), c.utf8.size()).str(), c.utf16) << c.utf8;
    }
    // 0xD800 opens a surrogate pair, but 'y' cannot close it, so it stands alone and turns into ef
    // bf bd, the UTF-8 form of U+FFFD. The final 0 ends the string for the pointer-only
    // constructor.
    const char16_t loneSurrogate[] = {u'x', 0xD800, u'y', 0};
    EXPECT_STREQ(String8(loneSurrogate).c_str(), "x\xef\xbf\xbdy");
}

TEST(String16, SearchesAndComparisons) {
    String16 name("android.hardware.tv");
    EXPECT_TRUE(name.startsWith(u"android."));
    EXPECT_FALSE(name.startsWith(u"vendor."));
    EXPECT_TRUE(name.contains(u"hardware"));
    // "android" fills indexes 0 to 6, so the first dot is at 7; a missing character gives -1,
    // never a valid index.
    EXPECT_EQ(name.findFirst(u'.'), 7);
    EXPECT_EQ(name.findFirst(u'#'), -1);
    EXPECT_LT(String16("a"), String16("b"));
    std::ostringstream os;
    os << String16("Grüße");
    EXPECT_EQ(os.str(), "Grüße");
}

TEST(String8, BuildsAndSearches) {
    String8 s = String8::format("%s=%d", "volume", 42);
    EXPECT_STREQ(s.c_str(), "volume=42");
    // Appends to the text already there, whereas format() builds a new string.
    s.appendFormat(" (%.1f)", 0.5);
    s += " dB";
    EXPECT_EQ(s, "volume=42 (0.5) dB");
    EXPECT_EQ(s.find("42"), 7);
    EXPECT_EQ(s.find("nope"), -1);
    EXPECT_TRUE(s.startsWith("volume"));
    EXPECT_TRUE(s.endsWith("dB"));
    s.toUpper();
    EXPECT_EQ(s, "VOLUME=42 (0.5) DB");
    // Removes both blanks, not just the first: 18 characters become 16.
    s.removeAll(" ");
    EXPECT_EQ(s, "VOLUME=42(0.5)DB");
    EXPECT_EQ(String8("ab", 1), "a");
    // The cast picks the const char* constructor; a null pointer must give an empty string.
    EXPECT_TRUE(String8(static_cast<const char*>(nullptr)).isEmpty());
    // Long formatted text is not cut.
    std::string longText(5000, 'z');
    EXPECT_EQ(String8::format("%s", longText.c_str()).size(), 5000u);
    // Equal contents must hash and compare equal, so the second "x" is dropped and two elements
    // remain.
    std::unordered_set<String8> set{String8("x"), String8("x"), String8("y")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(StatusCodes, HaveTheirFixedValues) {
    struct Case {
        android::status_t code;
        int32_t value;
        // Expected text of the code. NO_ERROR shares the value 0 with OK, so both rows expect
        // "OK".
        const char* name;
    } cases[] = {
            {android::OK, 0, "OK"},
            {android::NO_ERROR, 0, "OK"},
            {android::UNKNOWN_ERROR, INT32_MIN, "UNKNOWN_ERROR"},
            {android::NO_MEMORY, -ENOMEM, "NO_MEMORY"},
            {android::INVALID_OPERATION, -ENOSYS, "INVALID_OPERATION"},
            {android::BAD_VALUE, -EINVAL, "BAD_VALUE"},
            {android::BAD_TYPE, INT32_MIN + 1, "BAD_TYPE"},
            {android::NAME_NOT_FOUND, -ENOENT, "NAME_NOT_FOUND"},
            {android::PERMISSION_DENIED, -EPERM, "PERMISSION_DENIED"},
            {android::NO_INIT, -ENODEV, "NO_INIT"},
            {android::ALREADY_EXISTS, -EEXIST, "ALREADY_EXISTS"},
            {android::DEAD_OBJECT, -EPIPE, "DEAD_OBJECT"},
            {android::FAILED_TRANSACTION, INT32_MIN + 2, "FAILED_TRANSACTION"},
            {android::BAD_INDEX, -EOVERFLOW, "BAD_INDEX"},
            {android::NOT_ENOUGH_DATA, -ENODATA, "NOT_ENOUGH_DATA"},
            {android::WOULD_BLOCK, -EWOULDBLOCK, "WOULD_BLOCK"},
            {android::TIMED_OUT, -ETIMEDOUT, "TIMED_OUT"},
            {android::UNKNOWN_TRANSACTION, -EBADMSG, "UNKNOWN_TRANSACTION"},
            {android::FDS_NOT_ALLOWED, INT32_MIN + 7, "FDS_NOT_ALLOWED"},
            {android::UNEXPECTED_NULL, INT32_MIN + 8, "UNEXPECTED_NULL"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, c.value) << c.name;
        EXPECT_EQ(android::statusToString(c.code), c.name);
    }
    // EIO is 5 on Linux and has no row in the table; the text for such a code must still carry its
    // number.
    EXPECT_NE(android::statusToString(-EIO).find("-5"), std::string::npos);
}

}  // namespace
