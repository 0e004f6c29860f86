// getprop, setprop and logcat as a user runs them from a shell.
#include <android/log.h>
#include <cutils/properties.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Result {
    int status;
    std::string out;
};

// Runs a build-tree tool through the shell with already quoted arguments.
Result run(const std::string& commandLine) {
    const std::string command = tvhost::testing::binDir() + "/" + commandLine + " 2>/dev/null";
    Result result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(PropertyTools, SetpropAndGetpropShareTheStore) {
    EXPECT_EQ(run("setprop sys.zep.powerstatus on").status, 0);
    EXPECT_EQ(run("getprop sys.zep.powerstatus").out, "on\n");
    char value[PROPERTY_VALUE_MAX];
    property_get("sys.zep.powerstatus", value, "");
    EXPECT_STREQ(value, "on");

    ASSERT_EQ(property_set("persist.vendor.vadwake", "1"), 0);
    EXPECT_EQ(run("getprop persist.vendor.vadwake").out, "1\n");
    EXPECT_EQ(run("getprop sys.unset.thing fallback").out, "fallback\n");
    const std::string listing = run("getprop").out;
    EXPECT_NE(listing.find("[persist.vendor.vadwake]: [1]\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("[sys.zep.powerstatus]: [on]\n"), std::string::npos) << listing;
}

TEST(PropertyTools, SetpropReportsRefusedWrites) {
    EXPECT_EQ(run("setprop sys.long " + std::string(92, 'x')).status, 1);
    EXPECT_EQ(run("setprop ro.odm.zep.version.tool 1").status, 0);
    EXPECT_EQ(run("setprop ro.odm.zep.version.tool 2").status, 1);
    EXPECT_EQ(run("getprop ro.odm.zep.version.tool").out, "1\n");
    EXPECT_EQ(run("setprop only-a-name").status, 2);
}

TEST(PropertyTools, ANewRunKeepsOnlyPersistValues) {
    ASSERT_EQ(run("setprop persist.sys.zep.camera.status 1").status, 0);
    ASSERT_EQ(run("setprop sys.zep.usb.status 1").status, 0);
    ASSERT_EQ(run("setprop ro.odm.zep.version.run 1").status, 0);
    ASSERT_EQ(run("setprop --drop-volatile").status, 0);
    EXPECT_EQ(run("getprop persist.sys.zep.camera.status").out, "1\n");
    EXPECT_EQ(run("getprop sys.zep.usb.status none").out, "none\n");
    // Read-only values belong to one run: the next one may set them afresh.
    EXPECT_EQ(run("setprop ro.odm.zep.version.run 2").status, 0);
}

TEST(Logcat, PrintsTheSharedLogFilteredByTag) {
    __android_log_write(ANDROID_LOG_INFO, "alpha_tag", "alpha line");
    __android_log_write(ANDROID_LOG_DEBUG, "alpha_tag", "alpha debug line");
    __android_log_write(ANDROID_LOG_WARN, "beta_tag", "beta line");
    __android_log_write(ANDROID_LOG_ERROR, nullptr, "untagged line");

    const std::string all = run("logcat -d").out;
    for (const char* text : {"alpha line", "beta line", "untagged line"}) {
        EXPECT_NE(all.find(text), std::string::npos) << text;
    }
    const std::string alpha = run("logcat -d -s alpha_tag").out;
    EXPECT_NE(alpha.find(" I alpha_tag: alpha line"), std::string::npos) << alpha;
    EXPECT_NE(alpha.find("alpha debug line"), std::string::npos);
    EXPECT_EQ(alpha.find("beta line"), std::string::npos);
    EXPECT_EQ(alpha.find("untagged line"), std::string::npos);

    const std::string alphaInfo = run("logcat -d -s alpha_tag:I -s beta_tag").out;
    EXPECT_NE(alphaInfo.find("alpha line"), std::string::npos);
    EXPECT_EQ(alphaInfo.find("alpha debug line"), std::string::npos);
    EXPECT_NE(alphaInfo.find("beta line"), std::string::npos);

    EXPECT_EQ(run("logcat -c").status, 0);
    EXPECT_EQ(run("logcat -d").out, "");
    EXPECT_EQ(run("logcat -d -s tag:Q").status, 2);
}

}  // namespace
