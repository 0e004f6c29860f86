// Strings, strict parsing, whole-file access through the path mapping, and properties.
#include <android-base/file.h>
#include <android-base/parseint.h>
#include <android-base/properties.h>
#include <android-base/stringprintf.h>
#include <android-base/strings.h>
#include <tvhost/properties.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace base = android::base;

// Exercises the base helpers as a caller sees them, from pure string functions to files and the
// property store. The file cases create their inputs under the mapped root first, and the property
// case clears volatile values before it starts, because both kinds of state can outlive a single
// run.
TEST(Strings, SplitTrimJoinAndAffixes) {
    EXPECT_EQ(base::Split("a,b,,c", ","), (std::vector<std::string>{"a", "b", "", "c"}));
    // Each character of the second argument is a delimiter of its own, not part of one long
    // separator.
    EXPECT_EQ(base::Split("k=v;x", "=;"), (std::vector<std::string>{"k", "v", "x"}));
    EXPECT_EQ(base::Split("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(base::Trim("  \t 1.0.2\r\n"), "1.0.2");
    EXPECT_EQ(base::Trim(" \n "), "");
    EXPECT_EQ(base::Join(std::vector<std::string>{"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(base::Join(std::vector<int>{1, 2}, ','), "1,2");
    EXPECT_TRUE(base::StartsWith("persist.vendor.x", "persist."));
    EXPECT_FALSE(base::StartsWith("ro", "ro."));
    EXPECT_TRUE(base::StartsWith("/zepconfig", '/'));
    EXPECT_TRUE(base::EndsWith("SVN_VERSION.txt", ".txt"));
    EXPECT_FALSE(base::EndsWith("", 'x'));
    EXPECT_TRUE(base::EqualsIgnoreCase("Default", "dEFAULT"));
    EXPECT_EQ(base::StringPrintf("%s:%04d", "op", 7), "op:0007");
    std::string appended = "x";
    base::StringAppendF(&appended, "%s", std::string(6000, 'y').c_str());
    // The one byte already there plus 6000 appended: existing text is kept and no terminating NUL
    // is counted in the size.
    EXPECT_EQ(appended.size(), 6001u);
}

TEST(ParseInt, AcceptsOnlyWholeNumbersInRange) {
    struct Case {
        const char* text;
        bool ok;
        int value;
        int error;
    } cases[] = {
            {"42", true, 42, 0},      {"-42", true, -42, 0},   {"0x1f", true, 31, 0},
            {" 7", true, 7, 0},       {"7 ", false, 0, EINVAL}, {"", false, 0, EINVAL},
            {"12ab", false, 0, EINVAL}, {"101", false, 0, ERANGE}, {"-101", false, 0, ERANGE},
    };
    for (const Case& c : cases) {
        int value = 0;
        // Cleared so that the code seen after a failure comes from this call.
        errno = 0;
        // The bounds are -100 and 100, so "101" and "-101" fail with ERANGE although both fit an
        // int.
        EXPECT_EQ(base::ParseInt(c.text, &value, -100, 100), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(errno, c.error) << c.text;
        }
    }
    int64_t big = 0;
    EXPECT_TRUE(base::ParseInt(std::string("9223372036854775807"), &big));
    EXPECT_EQ(big, INT64_MAX);
    // One above INT64_MAX: the conversion itself overflows here, before the bounds are compared.
    EXPECT_FALSE(base::ParseInt("9223372036854775808", &big));
    unsigned u = 0;
    // Too large for a signed 32-bit integer but within an unsigned one.
    EXPECT_TRUE(base::ParseUint("4000000000", &u));
    EXPECT_FALSE(base::ParseUint("-1", &u));
    // The maximum is inclusive, so 5 is the first value refused with a limit of 4.
    EXPECT_FALSE(base::ParseUint("5", &u, 4u));
}

TEST(File, ReadsAndWritesThroughThePathMapping) {
    tvhost::testing::writeRootFile("/zepconfig/component_version.txt", "v1\nv2\n");
    std::string text;
    ASSERT_TRUE(base::ReadFileToString("/zepconfig/component_version.txt", &text));
    EXPECT_EQ(text, "v1\nv2\n");

    ASSERT_TRUE(base::WriteStringToFile("saved", "/zepconfig/out.txt"));
    // Written under the plain name and read back under the mapped one, which shows that both reach
    // the same file.
    ASSERT_TRUE(base::ReadFileToString(tvhost::mapPath("/zepconfig/out.txt"), &text));
    EXPECT_EQ(text, "saved");

    ASSERT_TRUE(base::WriteStringToFile("private", "/zepconfig/mode.txt", 0600, getuid(), getgid()));
    struct stat st {};
    // stat is called directly here, so it is handed the mapped name.
    ASSERT_EQ(stat(tvhost::mapPath("/zepconfig/mode.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Filled beforehand to show that a failed read empties the string and does not leave old
    // content behind.
    text = "stale";
    EXPECT_FALSE(base::ReadFileToString("/zepconfig/missing.txt", &text));
    EXPECT_EQ(text, "");
    // Missing parent directories make the write fail; they are not created.
    EXPECT_FALSE(base::WriteStringToFile("x", "/no/such/dir/file"));
}

TEST(File, DoesNotFollowSymbolicLinksUnlessAsked) {
    tvhost::testing::writeRootFile("/zepconfig/real.txt", "target");
    // symlink fails when the name already exists, so a leftover link would break the assertion
    // below.
    unlink(tvhost::mapPath("/zepconfig/link.txt").c_str());  // left by an earlier run of this case
    ASSERT_EQ(symlink(tvhost::mapPath("/zepconfig/real.txt").c_str(),
                      tvhost::mapPath("/zepconfig/link.txt").c_str()),
              0);
    std::string text;
    EXPECT_FALSE(base::ReadFileToString("/zepconfig/link.txt", &text));
    // The third argument asks for links to be followed; the same read without it fails just above.
    EXPECT_TRUE(base::ReadFileToString("/zepconfig/link.txt", &text, true));
    EXPECT_EQ(text, "target");
    EXPECT_FALSE(base::WriteStringToFile("over", "/zepconfig/link.txt"));
    // Reading the target afterwards proves that the refused write did not reach it through the
    // link.
    ASSERT_TRUE(base::ReadFileToString("/zepconfig/real.txt", &text));
    EXPECT_EQ(text, "target");
}

TEST(Properties, StringBoolAndIntForms) {
    ASSERT_TRUE(tvhost::props::clearVolatile());  // a fresh run's store: "ro.base.once" unset
    EXPECT_EQ(base::GetProperty("sys.base.unset", "dflt"), "dflt");
    ASSERT_TRUE(base::SetProperty("sys.base.value", "on"));
    EXPECT_EQ(base::GetProperty("sys.base.value", "dflt"), "on");
    EXPECT_TRUE(base::GetBoolProperty("sys.base.value", false));
    EXPECT_TRUE(base::GetBoolProperty("sys.base.unset", true));
    // Neither a true nor a false form, so the default decides.
    ASSERT_TRUE(base::SetProperty("sys.base.value", "maybe"));
    EXPECT_FALSE(base::GetBoolProperty("sys.base.value", false));

    ASSERT_TRUE(base::SetProperty("sys.base.int", "300"));
    EXPECT_EQ(base::GetIntProperty("sys.base.int", 0), 300);
    // 300 is above 127, the largest int8_t, so the result is the default 5 and not a truncated
    // value.
    EXPECT_EQ(base::GetIntProperty<int8_t>("sys.base.int", 5), 5);  // out of range
    EXPECT_EQ(base::GetIntProperty("sys.base.int", 1, 0, 100), 1);
    EXPECT_EQ(base::GetUintProperty<uint32_t>("sys.base.int", 0u), 300u);

    // 92 characters is one more than a value may have.
    EXPECT_FALSE(base::SetProperty("sys.base.long", std::string(92, 'x')));
    ASSERT_TRUE(base::SetProperty("ro.base.once", "1"));
    EXPECT_FALSE(base::SetProperty("ro.base.once", "2"));
}

}  // namespace
