// getprop, setprop and logcat as a user runs them from a shell.
#include <android/log.h>
#include <cutils/properties.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the built command-line tools through a shell and compares their exit status and output with
// what this process does through the property and log libraries. Both sides work on the same
// runtime directory unless a test puts TVHOST_RUNTIME_DIR in front of the command. The property
// cases first drop the volatile values, while the directory cases build their own trees under the
// test runtime directory and remove them at the end.
struct Result {
    int status;
    std::string out;
};

// Runs a build-tree tool through the shell with already quoted arguments. `environment` goes in
// front of it ("NAME=value "); its stderr joins the output when `withErrors`.
Result run(const std::string& commandLine, const std::string& environment = "", bool withErrors = false) {
    const std::string command = environment + tvhost::testing::binDir() + "/" + commandLine +
                                (withErrors ? " 2>&1" : " 2>/dev/null");
    // A status of -1 stays in place when the pipe cannot be opened, so it cannot be mistaken for a
    // tool's exit code.
    Result result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    // The output is drained to its end before pclose, so a tool with much to print does not block
    // on a full pipe.
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit code and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Uses lstat, so a symbolic link is judged itself and not its target. The failure value 01000000
// lies outside the 07777 mask and can never equal a real mode, which lets tests use it for "does
// not exist".
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 01000000;
}

// Each case starts from a fresh host run's store ("ro." values of an earlier case are gone).
class PropertyTools : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(run("setprop --drop-volatile").status, 0); }
};

TEST_F(PropertyTools, SetpropAndGetpropShareTheStore) {
    EXPECT_EQ(run("setprop sys.zep.powerstatus on").status, 0);
    EXPECT_EQ(run("getprop sys.zep.powerstatus").out, "on\n");
    char value[PROPERTY_VALUE_MAX];
    property_get("sys.zep.powerstatus", value, "");
    EXPECT_STREQ(value, "on");

    // Now the other direction: written by this process, read by the tool.
    ASSERT_EQ(property_set("persist.vendor.vadwake", "1"), 0);
    EXPECT_EQ(run("getprop persist.vendor.vadwake").out, "1\n");
    EXPECT_EQ(run("getprop sys.unset.thing fallback").out, "fallback\n");
    const std::string listing = run("getprop").out;
    EXPECT_NE(listing.find("[persist.vendor.vadwake]: [1]\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("[sys.zep.powerstatus]: [on]\n"), std::string::npos) << listing;
}

TEST_F(PropertyTools, SetpropReportsRefusedWrites) {
    // One character more than the 91 a value may have.
    EXPECT_EQ(run("setprop sys.long " + std::string(92, 'x')).status, 1);
    EXPECT_EQ(run("setprop ro.odm.zep.version.tool 1").status, 0);
    EXPECT_EQ(run("setprop ro.odm.zep.version.tool 2").status, 1);
    EXPECT_EQ(run("getprop ro.odm.zep.version.tool").out, "1\n");
    // A single argument other than --drop-volatile is a usage error, status 2, as opposed to
    // status 1 for a refused write.
    EXPECT_EQ(run("setprop only-a-name").status, 2);
}

TEST_F(PropertyTools, ANewRunKeepsOnlyPersistValues) {
    ASSERT_EQ(run("setprop persist.sys.zep.camera.status 1").status, 0);
    ASSERT_EQ(run("setprop sys.zep.usb.status 1").status, 0);
    ASSERT_EQ(run("setprop ro.odm.zep.version.run 1").status, 0);
    ASSERT_EQ(run("setprop --drop-volatile").status, 0);
    EXPECT_EQ(run("getprop persist.sys.zep.camera.status").out, "1\n");
    // The default is printed only because the property no longer has a value.
    EXPECT_EQ(run("getprop sys.zep.usb.status none").out, "none\n");
    // Read-only values belong to one run: the next one may set them afresh.
    EXPECT_EQ(run("setprop ro.odm.zep.version.run 2").status, 0);
}

// A runtime directory someone else could own or change: each tool refuses it with one line and
// puts nothing into it.
TEST(RuntimeDirectory, ToolsRefuseAnUnsafeOneWithOneLine) {
    // The process id keeps test processes running at the same time out of each other's tree.
    const std::string base = tvhost::testing::runtimeDir() + "/unsafe." + std::to_string(getpid());
    const std::string theirs = base + "/theirs", link = base + "/link", open = base + "/open";
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(symlink(theirs.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    // The mode given to mkdir is reduced by the umask, so chmod is needed to get exactly 0777.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    // Only root can give a directory away, so an ordinary user takes "/" as the directory owned by
    // somebody else.
    struct Case {
        std::string dir, problem;
    } cases[] = {
            {link, "it is a symbolic link"},
            {open, "it is writable by others (mode 0777)"},
            {geteuid() == 0 ? theirs : "/", "it is owned by uid"},
    };
    if (geteuid() == 0) {
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    }
    for (const Case& c : cases) {
        // logcat needs -d here: without it, a directory that was accepted by mistake would make it
        // follow the log forever.
        for (const char* tool : {"getprop", "getprop sys.x", "setprop sys.x 1", "logcat -d"}) {
            const Result result = run(tool, "TVHOST_RUNTIME_DIR='" + c.dir + "' ", true);
            EXPECT_EQ(result.status, 1) << tool << " in " << c.dir;
            const std::string expected = "tvhost: refusing the runtime directory " + c.dir + ": " + c.problem;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // check; the uid after "owned by uid" is left open.
            EXPECT_EQ(result.out.rfind(expected, 0), 0u) << tool << ": " << result.out;
            // The first newline must also be the last character. Empty output would pass, since
            // both sides become npos, but the prefix check above rules that out.
            EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << tool << ": " << result.out;
        }
    }
    // The link case leads here as well, so this also shows that the link was not followed.
    EXPECT_EQ(modeOf(theirs + "/properties"), 01000000u) << "something was made in the other user's directory";
    EXPECT_EQ(modeOf(open + "/properties"), 01000000u);
    ASSERT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
}

TEST(RuntimeDirectory, AFreshOneIsMadeOwnerOnly) {
    const std::string base = tvhost::testing::runtimeDir() + "/fresh." + std::to_string(getpid());
    // None of these levels exists yet, so the tool has to create the parents too.
    const std::string dir = base + "/deeper/run";
    const std::string env = "TVHOST_RUNTIME_DIR='" + dir + "' ";
    ASSERT_EQ(run("setprop persist.sys.fresh 1", env).status, 0);
    EXPECT_EQ(run("getprop persist.sys.fresh", env).out, "1\n");
    for (const std::string& made : {base + "/deeper", dir, dir + "/properties"}) {
        EXPECT_EQ(modeOf(made), 0700u) << made;
    }
    for (const char* file : {"/properties/.area", "/properties/.lock", "/properties/persist.sys.fresh"}) {
        EXPECT_EQ(modeOf(dir + file), 0600u) << file;
    }
    ASSERT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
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
    // Q is not a known level, so the option is refused before the log is opened.
    EXPECT_EQ(run("logcat -d -s tag:Q").status, 2);
}

}  // namespace
