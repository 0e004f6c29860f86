// The libtravine stand-in: its store lines, what each function answers, the test knobs, and the
// record of calls with its overlap flag, in this process and through its control socket.
#include <travine/control.h>
#include <travine/travine.h>

#include <ios>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <tvhost/control.h>
#include <tvhost/testing.h>

namespace android {
namespace aio {
namespace {

using Strings = std::vector<std::string>;

// Drives the library through its public functions in this process, and in the last test also
// through the control socket and the travinectl tool. Each test starts from a reset library, loads
// entries with fill or with initFunction reading the store file, then checks return codes,
// out-values and the call record. Out-values are often preset to the opposite of the expected
// answer or to "kept", so that a written value can be told from an untouched one. These lines mix
// valid entries with malformed ones that must be skipped without disturbing their neighbours.
constexpr char kStore[] =
    "# the test store\n"
    "cust 2 /system/media/bootanim.zip\n"
    "cust 2 /vendor/media/bootanim.zip\n"
    "cust -1 /odd\n"
    "   # an indented comment\n"
    "app 4 com.tv.launcher /system/app/Launcher true\n"
    "app 4 com.tv.store /data/app/Store false\n"
    "version 3 3.0 build 17  \n"
    "compatible cfg A\n"
    "compatible cfg-b\n"
    "ability first\n"
    "ability hdr dolby\n"
    "cust x /not-a-type\n"
    "app 5 one-word-short true\n"
    "app 5 name /path maybe\n"
    "frobnicate 1 2\n";

PackageEntry entry(const std::string& name, const std::string& path, bool value) {
    PackageEntry e;
    e.name = name;
    e.path = path;
    e.value = value;
    return e;
}

class Travine : public ::testing::Test {
  protected:
    // The library's state outlives a test, so a hold, an untouched function or recorded calls left
    // by one test would change the next; resetting on both sides prevents that.
    void SetUp() override { travine::reset(); }
    void TearDown() override { travine::reset(); }
};

TEST_F(Travine, StoreLinesFillEachFunction) {
    travine::fill(kStore);
    Strings paths;
    EXPECT_EQ(0, getCustPathList(2, &paths));
    EXPECT_EQ((Strings{"/system/media/bootanim.zip", "/vendor/media/bootanim.zip"}), paths);
    EXPECT_EQ(0, getCustPathList(-1, &paths));
    EXPECT_EQ(Strings{"/odd"}, paths);
    std::vector<PackageEntry> apps;
    EXPECT_EQ(0, getAppPathList(4, &apps));
    // Entries come back in the order of their store lines, and the malformed app lines add
    // nothing.
    EXPECT_EQ((std::vector<PackageEntry>{entry("com.tv.launcher", "/system/app/Launcher", true),
                                         entry("com.tv.store", "/data/app/Store", false)}),
              apps);
    std::string version;
    EXPECT_EQ(0, getConfigVer(3, &version));
    // The two trailing blanks belong to the value, since a version is the rest of its line.
    EXPECT_EQ("3.0 build 17  ", version);
    for (const char* text : {"cfg A", "cfg-b"}) {
        bool compatible = false;
        EXPECT_EQ(0, isCfgCompatible(text, &compatible));
        EXPECT_TRUE(compatible) << text;
    }
    // Each of these misses the stored texts by a prefix, a letter's case or a trailing blank, as
    // the match is exact. No match is still an answer: the call returns 0 and overwrites the
    // preset true.
    for (const char* text : {"cfg", "cfg a", "cfg-b ", ""}) {
        bool compatible = true;
        EXPECT_EQ(0, isCfgCompatible(text, &compatible));
        EXPECT_FALSE(compatible) << text;
    }
    std::string ability;
    EXPECT_EQ(0, getComponentAbilityAssert(&ability));
    // The store has two ability lines and the later one wins.
    EXPECT_EQ("hdr dolby", ability);
}

TEST_F(Travine, UnknownTypesAndLinesThatAreNoEntriesLeaveOutValuesAlone) {
    travine::fill(kStore);
    Strings paths{"kept"};
    EXPECT_EQ(-1, getCustPathList(0, &paths));  // "cust x" is no entry
    EXPECT_EQ(Strings{"kept"}, paths);
    std::vector<PackageEntry> apps{entry("kept", "", true)};
    EXPECT_EQ(-1, getAppPathList(5, &apps));  // both app 5 lines are malformed
    EXPECT_EQ(1u, apps.size());
    std::string version = "kept";
    EXPECT_EQ(-1, getConfigVer(1, &version));
    EXPECT_EQ("kept", version);
    EXPECT_EQ(-1, getConfigVer(1, nullptr));
    EXPECT_FALSE(travine::addStoreLine("# comment"));
    // Two words, where a version entry needs at least three; the text can't be left out.
    EXPECT_FALSE(travine::addStoreLine("version 7"));
    EXPECT_TRUE(travine::addStoreLine("version 7 seven"));
    EXPECT_EQ(0, getConfigVer(7, &version));
    EXPECT_EQ("seven", version);
}

TEST_F(Travine, NothingIsAnsweredBeforeInitialisation) {
    std::string version = "kept";
    bool compatible = true;
    std::string ability = "kept";
    // Neither fill nor initFunction has run since the reset, so even type 3, which kStore would
    // answer, gives -1.
    EXPECT_EQ(-1, getConfigVer(3, &version));
    EXPECT_EQ(-1, isCfgCompatible("cfg A", &compatible));
    EXPECT_EQ(-1, getComponentAbilityAssert(&ability));
    EXPECT_EQ(-1, rebuildAppPath());
    EXPECT_EQ("kept", version);
    EXPECT_TRUE(compatible);
    EXPECT_EQ("kept", ability);
}

TEST_F(Travine, InitFunctionReadsTheMappedStoreAndRebuildReadsOnlyTheAppLinesAgain) {
    // The file has to be in place before initFunction, which reads it during the call.
    tvhost::testing::writeRootFile(travine::kStoreFile, "version 0 v1\napp 4 a /a true\n");
    EXPECT_EQ(0, initFunction());
    // Changing the file alone has no effect: the next query still answers with entry "a" from the
    // first load.
    tvhost::testing::writeRootFile(travine::kStoreFile, "version 0 v2\napp 4 b /b false\n");
    std::string version;
    std::vector<PackageEntry> apps;
    EXPECT_EQ(0, getAppPathList(4, &apps));
    EXPECT_EQ(std::vector<PackageEntry>{entry("a", "/a", true)}, apps);
    EXPECT_EQ(0, rebuildAppPath());
    EXPECT_EQ(0, getAppPathList(4, &apps));
    EXPECT_EQ(std::vector<PackageEntry>{entry("b", "/b", false)}, apps);
    // Version 0 stays "v1" although the file now says "v2", which shows that rebuildAppPath
    // replaced the app entries alone.
    EXPECT_EQ(0, getConfigVer(0, &version));
    EXPECT_EQ("v1", version);
    // Calls are recorded in order with their input arguments, without the out-pointers.
    EXPECT_EQ((Strings{"initFunction()", "getAppPathList(4)", "rebuildAppPath()", "getAppPathList(4)",
                       "getConfigVer(0)"}),
              travine::calls());
}

TEST_F(Travine, InitFunctionThrowsWhatTheStoreAsks) {
    tvhost::testing::writeRootFile(travine::kStoreFile, "init-throws length_error too long a list\n");
    // A plain try block is used because the text is checked too, not just the type.
    try {
        initFunction();
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ("too long a list", e.what());
    }
    tvhost::testing::writeRootFile(travine::kStoreFile, "init-throws ios_failure store unreadable\n");
    // Checks the type only, because the standard library may add its own wording to what() of an
    // ios_base::failure.
    EXPECT_THROW(initFunction(), std::ios_base::failure);
}

TEST_F(Travine, UntouchedFunctionLeavesItsOutValue) {
    travine::fill(kStore);
    // initFunction has no out-value to leave alone, so its name is refused.
    EXPECT_FALSE(travine::leaveUntouched("initFunction"));
    ASSERT_TRUE(travine::leaveUntouched("isCfgCompatible"));
    bool compatible = false;
    // "cfg A" is in the store, so the -1 and the unchanged false come from the knob alone.
    EXPECT_EQ(-1, isCfgCompatible("cfg A", &compatible));
    EXPECT_FALSE(compatible);
    std::string version;
    EXPECT_EQ(0, getConfigVer(3, &version));  // the others still answer
    ASSERT_TRUE(travine::leaveUntouched(""));
    EXPECT_EQ(0, isCfgCompatible("cfg A", &compatible));
    EXPECT_TRUE(compatible);
}

TEST_F(Travine, OverlapIsRecordedOnlyWhenTwoCallsAreInsideAtOnce) {
    travine::fill(kStore);
    // The hold must outlast the wait for the first call's record plus the start of the second
    // call. A call is recorded on entry, so a record of size 1 means that the first thread is
    // already inside.
    travine::setHold(std::chrono::milliseconds(300));
    std::string version;
    std::thread first([] {
        std::string v;
        getConfigVer(3, &v);
    });
    // The second call starts while the first is held inside.
    ASSERT_TRUE(tvhost::testing::waitFor([] { return travine::calls().size() == 1; }));
    getConfigVer(3, &version);
    first.join();
    EXPECT_TRUE(travine::overlapped());

    // Clears the overlap flag along with the record; otherwise the flag from the first half would
    // fail the check below.
    travine::clearCalls();
    travine::setHold(std::chrono::milliseconds(1));
    // One thread makes these calls in turn, so each has left before the next enters, whatever the
    // hold.
    for (int i = 0; i < 3; ++i) getConfigVer(3, &version);
    EXPECT_FALSE(travine::overlapped());
    EXPECT_EQ(3u, travine::calls().size());
}

TEST_F(Travine, ControlSocketReachesTheLibrary) {
    tvhost::testing::writeRootFile(travine::kStoreFile, "version 0 v1\n");
    ASSERT_EQ(0, initFunction());
    // The socket path depends on the process id, so here the test process is both the client and
    // the serving side.
    const std::string path = travine::socketPath(getpid());
    auto ask = [&](const std::string& line) {
        std::string reply, error;
        EXPECT_TRUE(tvhost::control::request(path, line, {}, &reply, &error)) << error;
        return reply;
    };
    EXPECT_EQ("initFunction()\n", ask("calls"));
    EXPECT_EQ("no\n", ask("overlap"));
    EXPECT_EQ("ok\n", ask("store compatible cfg X"));
    EXPECT_EQ("ok\n", ask("untouched getConfigVer"));
    EXPECT_EQ("ok\n", ask("hold 0"));
    // A refused store line is a normal reply: the request itself succeeds and the error is in the
    // text.
    EXPECT_EQ("error: not a store entry: cust\n", ask("store cust"));
    // rfind with position 0 returns 0 only if the reply begins with "usage:".
    EXPECT_EQ(0u, ask("untouched nothing").rfind("usage:", 0));
    EXPECT_EQ(0u, ask("hold -3").rfind("usage:", 0));
    bool compatible = false;
    // The entry added over the socket answers a direct call, so both routes work on the same
    // state.
    EXPECT_EQ(0, isCfgCompatible("cfg X", &compatible));
    EXPECT_TRUE(compatible);
    std::string version = "kept";
    // The store file did give version 0, but the "untouched getConfigVer" request suppresses the
    // answer.
    EXPECT_EQ(-1, getConfigVer(0, &version));
    EXPECT_EQ("kept", version);
    EXPECT_EQ("ok\n", ask("clear"));
    EXPECT_EQ("", ask("calls"));
    EXPECT_EQ("ok\n", ask("empty"));
    // The call still returns 0 after "empty": the store has lost its entries but the library stays
    // initialised.
    EXPECT_EQ(0, isCfgCompatible("cfg X", &compatible));
    EXPECT_FALSE(compatible);

    // The tool: usage and exit 2 on a bad request, exit 1 with no process behind it.
    auto tool = [](const std::vector<std::string>& args) {
        pid_t pid = tvhost::testing::spawn("travinectl", args);
        int status = 0;
        waitpid(pid, &status, 0);
        // A tool that dies by a signal gives -1, which matches none of the exit codes expected
        // below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(0, tool({"-p", std::to_string(getpid()), "overlap"}));
    EXPECT_EQ(2, tool({"-p", std::to_string(getpid()), "bogus"}));
    EXPECT_EQ(2, tool({}));
    // This number lies above the highest process id Linux hands out, so no process can be serving
    // it.
    EXPECT_EQ(1, tool({"-p", "999999999", "calls"}));
}

}  // namespace
}  // namespace aio
}  // namespace android
