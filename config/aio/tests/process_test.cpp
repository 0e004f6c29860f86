// aiomgrd as a process: its operations from another process, the library's record of overlapping
// calls, its start-up paths, and its shell commands through `cmd aio`.
#include <sys/wait.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <android/aio/IZepAioManager.h>
#include <binder/IServiceManager.h>
#include <tvhost/control.h>
#include <tvhost/testing.h>

#include "config_process.h"

namespace android {
namespace aio {
namespace {

using ::android::binder::Status;
using ::testing::HasSubstr;
using ::testing::Not;

// The AioProcess tests write a store file, start a service manager and aiomgrd, and drive the
// service from outside through a binder proxy, configctl or cmd. A control socket found by the
// service's pid reaches the library inside it, to read the calls it recorded or to change how it
// behaves. The store has to be written before aiomgrd starts, since later edits are not seen
// except for app lists after a rebuild. The AioStart tests go without the fixture and wait for
// aiomgrd to exit.
constexpr char kStoreFile[] = "/vendor/etc/travine.conf";
// The expected outputs below depend on what is absent as well: type 3 has neither a path nor a
// version, and type 6 has no path. Types 7 and -1 have paths although no header exists for them.
constexpr char kStore[] =
    "# store of the process tests\n"
    "cust 0 /system/etc/props\n"
    "cust 1 /vendor/etc/features\n"
    "cust 2 /system/media/bootanimation.zip\n"
    "cust 2 /oem/media/bootanimation.zip\n"
    "cust 7 /seven\n"
    "cust -1 /minus-one\n"
    "app 4 com.tv.launcher /system/app/Launcher true\n"
    "app 4 com.tv.settings /system/app/Settings false\n"
    "app 5 com.tv.game /data/app/game true\n"
    "version 0 0.1\n"
    "version 1 1.1\n"
    "version 4 4.0\n"
    "version 5 5.0\n"
    "version 102 0001.0001\n"
    "version 100 ZT-TV22-EU-A1B\n"
    "version 101 2024-05-01\n"
    "compatible cfg A\n"
    "ability hdr,dolby\n";

// Written out again instead of shared with the service, so a change to the command's text has to
// be made here too.
constexpr char kHelp[] =
    "AIO Service commands :\n  help\n    Print this help text.\n\n  version\n"
    "    Print tvcust component version info and files version info.\n\n  list [option]\n"
    "    Dump all fcm directory-level configuration for different storage methods.\n"
    "    option is one of :\n    0: type is SystemPropety.\n    1: type is SystemFeature.\n"
    "    2: type is Bootanim.\n    3: type is SettingsProvider.\n    4: get app install path list.\n"
    "    5: get app removable path list.\n    6: type is DynamicFeature.\n";

constexpr char kAppList4[] =
    "Get app install path list:\n\n"
    "    name: com.tv.launcher, path: /system/app/Launcher, value: true\n"
    "    name: com.tv.settings, path: /system/app/Settings, value: false\n";

// BAD_VALUE is -22, and a process exit status keeps the low eight bits, so cmd is seen to end with
// 234.
constexpr int kBadValueExit = -22 & 0xff;

class AioProcess : public ::testing::Test {
  protected:
    // Starts aiomgrd over `store` and waits until it is registered and its library initialised.
    void startService(const std::string& store = kStore) {
        startRegistered(store);
        // Registration comes before the library has finished initialising, so the test polls until
        // the library answers a request on its control socket.
        ASSERT_TRUE(tvhost::testing::waitFor([&] {
            std::string reply;
            return ask("calls", &reply);
        }));
    }

    // Returns as soon as the name is registered, when the library may still be initialising.
    // RequestsDuringStartWaitForTheLibrary needs that gap; tests that talk to the library at once
    // use startService.
    void startRegistered(const std::string& store) {
        configtest::startServiceManager();
        tvhost::testing::writeRootFile(kStoreFile, store);
        ASSERT_TRUE(mService.start("aiomgrd"));
        ASSERT_TRUE(configtest::waitForService("aio", mService.pid()));
    }

    // A request to the library inside the service.
    bool ask(const std::string& line, std::string* reply) {
        std::string error;
        return tvhost::control::request(tvhost::control::socketPath("travine", mService.pid()), line, {},
                                        reply, &error);
    }
    // For requests expected to succeed: a failed one marks the test as failed but lets it go on
    // with whatever the reply holds.
    std::string ask(const std::string& line) {
        std::string reply;
        EXPECT_TRUE(ask(line, &reply)) << line;
        return reply;
    }

    // Looks the name up anew on each call and yields null when the service is not registered.
    sp<IZepAioManager> proxy() {
        return interface_cast<IZepAioManager>(defaultServiceManager()->checkService(String16("aio")));
    }

    bool stillRunning() {
        // With WNOHANG, waitpid answers 0 while the child runs. Once the child has ended it
        // answers the pid and reaps it, which gives false here.
        int status = 0;
        return waitpid(mService.pid(), &status, WNOHANG) == 0;
    }

    configtest::Child mService;
};

// Asks first through a proxy in this process, then through configctl as a further client process,
// and last checks what a rebuild reads again.
TEST_F(AioProcess, EveryOperationAnswersTheStoresValues) {
    startService();
    sp<IZepAioManager> service = proxy();
    ASSERT_NE(nullptr, service);
    std::vector<std::string> paths;
    ASSERT_TRUE(service->getCustPathList(2, &paths).isOk());
    // Both lines for type 2 come back, in the order the store lists them.
    EXPECT_EQ((std::vector<std::string>{"/system/media/bootanimation.zip", "/oem/media/bootanimation.zip"}), paths);
    std::vector<PackageEntry> apps;
    ASSERT_TRUE(service->getAppPathList(5, &apps).isOk());
    ASSERT_EQ(1u, apps.size());
    EXPECT_EQ("com.tv.game", apps[0].name);
    EXPECT_EQ("/data/app/game", apps[0].path);
    EXPECT_TRUE(apps[0].value);

    // A missing path list prints nothing, while a missing version still prints its line end:
    // `paths 3` gives no output and `configver 3` gives one newline.
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"paths", "2"}, "/system/media/bootanimation.zip\n/oem/media/bootanimation.zip\n"},
        {{"paths", "3"}, ""},
        {{"apps", "4"}, "com.tv.launcher /system/app/Launcher true\ncom.tv.settings /system/app/Settings false\n"},
        {{"configver", "100"}, "ZT-TV22-EU-A1B\n"},
        {{"configver", "3"}, "\n"},
        {{"compatible", "cfg A"}, "true\n"},
        {{"compatible", "cfg B"}, "false\n"},
        {{"ability"}, "hdr,dolby\n"},
        {{"rebuild"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        configtest::ToolResult result = configtest::runTool("configctl", c.args);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ(c.out, result.out);
    }

    // The app lists are read again on a rebuild, and only they.
    tvhost::testing::writeRootFile(kStoreFile, "app 4 com.tv.new /data/app/new false\nversion 100 other\n");
    // The file has changed but no rebuild was asked for, so the old entries must still be served.
    EXPECT_EQ("com.tv.launcher /system/app/Launcher true\ncom.tv.settings /system/app/Settings false\n",
              configtest::runTool("configctl", {"apps", "4"}).out);
    ASSERT_TRUE(service->rebuildAppPath().isOk());
    EXPECT_EQ("com.tv.new /data/app/new false\n", configtest::runTool("configctl", {"apps", "4"}).out);
    // The new file says `other` for type 100; the old text shows that the rebuild left versions
    // alone.
    EXPECT_EQ("ZT-TV22-EU-A1B\n", configtest::runTool("configctl", {"configver", "100"}).out);
}

// Covers a library that returns without writing its out parameter: the answer must be false, not
// whatever the variable held before.
TEST_F(AioProcess, VerdictTheLibraryLeavesUntouchedIsFalse) {
    startService();
    sp<IZepAioManager> service = proxy();
    bool compatible = false;
    ASSERT_TRUE(service->isCfgCompatible("cfg A", &compatible).isOk());
    EXPECT_TRUE(compatible);
    // From here on the library leaves the verdict unwritten, even for `cfg A`, which the store
    // calls compatible.
    EXPECT_EQ("ok\n", ask("untouched isCfgCompatible"));
    // Set to true so that a value merely left in place would show up as a failure.
    compatible = true;
    ASSERT_TRUE(service->isCfgCompatible("cfg A", &compatible).isOk());
    EXPECT_FALSE(compatible);
    // Both calls are on record, so the false came from a call that reached the library and not
    // from one the service skipped.
    EXPECT_THAT(ask("calls"), HasSubstr("isCfgCompatible(cfg A)\nisCfgCompatible(cfg A)\n"));
}

// Eight threads and one shell command call the service at the same time; the library's own record
// then tells whether two calls were ever inside it together.
TEST_F(AioProcess, ManyCallersNeverOverlapInsideTheLibrary) {
    startService();
    // Each call stays a while inside, so calls that were not kept apart would meet there.
    EXPECT_EQ("ok\n", ask("hold 2"));
    // Drops the calls recorded so far, so the count at the end covers this test's calls alone.
    EXPECT_EQ("ok\n", ask("clear"));
    constexpr int kThreads = 8;
    constexpr int kCallsEach = 6;
    // Atomic because the worker threads add to it at the same time; it is checked after they have
    // been joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            sp<IZepAioManager> service = proxy();
            for (int i = 0; i < kCallsEach; ++i) {
                std::string version;
                std::vector<std::string> paths;
                // Thread and round together pick the operation, so in round 0 even threads ask for
                // a version while odd ones ask for paths, and they swap in the next round. Two
                // different operations thus compete for the mutex, not just one with itself.
                bool ok = (t + i) % 2 == 0 ? service->getConfigVer(100, &version).isOk()
                                           : service->getCustPathList(2, &paths).isOk();
                if (!ok) ++failures;
            }
        });
    }
    // Shell commands take the same mutex: eight library calls for each report.
    threads.emplace_back([&] {
        if (configtest::runTool("cmd", {"aio", "version"}).status != 0) ++failures;
    });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load());
    std::string calls = ask("calls");
    // One line for each recorded call: 8 threads times 6 calls plus the report's 8 make 56. The
    // report's call for type 3 counts too, although it prints no line.
    EXPECT_EQ(static_cast<long>(kThreads * kCallsEach + 8), std::count(calls.begin(), calls.end(), '\n'));
    EXPECT_EQ("no\n", ask("overlap"));
}

// A request that arrives between registration and the end of initialisation must wait and then get
// the real value, not an empty one.
TEST_F(AioProcess, RequestsDuringStartWaitForTheLibrary) {
    // initFunction stays inside for a while after the service is registered.
    startRegistered(std::string(kStore) + "hold 300\n");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            std::string version;
            Status status = proxy()->getConfigVer(100, &version);
            // A call that slipped in early could succeed with an empty text, so the value is
            // checked along with the status.
            if (!status.isOk() || version != "ZT-TV22-EU-A1B") ++failures;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load());
    std::string calls = ask("calls");
    // rfind with position 0 finds the text only at the very start, so 0 means that initFunction
    // was the first call recorded.
    EXPECT_EQ(0u, calls.rfind("initFunction()\n", 0)) << calls;
    EXPECT_EQ("no\n", ask("overlap"));
}

// Runs the commands the way a user would, checking exit status, output and error text of each one.
TEST_F(AioProcess, ShellCommandsThroughCmd) {
    startService();
    const std::string bootanim =
        "Type is Bootanim, and Printf directory-level info:\n\n"
        "    /system/media/bootanimation.zip \n    /oem/media/bootanimation.zip \n";
    const std::string features = "Type is SystemFeature, and Printf directory-level info:\n\n    /vendor/etc/features \n";
    // The type argument is read as a number from its leading part and cut to an integer: `4.9` and
    // `4abc` give 4, `1e0` gives 1 and ` 2` gives 2. Text without a number, `nan` and values
    // outside the int range, such as -3000000000, are refused. So are missing or surplus arguments
    // and unknown commands, `Help` among them because case counts. A refusal prints the help on
    // the error stream, while `help` itself prints it on the output stream.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"help"}, 0, kHelp, ""},
        {{"version"}, 0,
         "    SystemPropety    version: 0.1 \n    SystemFeature    version: 1.1 \n"
         "    App pre-install  version: 4.0 \n    App removable    version: 5.0 \n"
         "    File config      version: 0001.0001 \n    Tvcust component version: ZT-TV22-EU-A1B \n"
         "    Tvcust build date: 2024-05-01 \n",
         ""},
        {{"list", "4"}, 0, kAppList4, ""},
        {{"list", "5"}, 0, "Get app removable path List:\n\n    name: com.tv.game, path: /data/app/game, value: true\n", ""},
        {{"list", "2"}, 0, bootanim, ""},
        {{"list", "0"}, 0, "Type is SystemPropety, and Printf directory-level info:\n\n    /system/etc/props \n", ""},
        {{"list", "6"}, 0, "Type is DyanmicFeature, and Printf directory-level info:\n\n", ""},
        {{"list", "7"}, 0, "    /seven \n", ""},
        {{"list", "-1"}, 0, "    /minus-one \n", ""},
        {{"list", "4.9"}, 0, kAppList4, ""},
        {{"list", "1e0"}, 0, features, ""},
        {{"list", "4abc"}, 0, kAppList4, ""},
        {{"list", " 2"}, 0, bootanim, ""},
        {{"list", "abc"}, kBadValueExit, "", kHelp},
        {{"list", "1e99"}, kBadValueExit, "", kHelp},
        {{"list", "-3000000000"}, kBadValueExit, "", kHelp},
        {{"list", "nan"}, kBadValueExit, "", kHelp},
        {{"list", ""}, kBadValueExit, "", kHelp},
        {{"list"}, kBadValueExit, "", kHelp},
        {{"list", "4", "5"}, kBadValueExit, "", kHelp},
        {{"help", "x"}, kBadValueExit, "", kHelp},
        {{"version", "x"}, kBadValueExit, "", kHelp},
        {{"Help"}, kBadValueExit, "", kHelp},
        {{"dump"}, kBadValueExit, "", kHelp},
        {{}, kBadValueExit, "", kHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // The service's name comes first, followed by the command and its arguments; the empty
        // case sends the name alone.
        std::vector<std::string> args{"aio"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        configtest::ToolResult result = configtest::runTool("cmd", args);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ(c.err, result.err);
        // A bad argument must cost the caller an error, not end the service. The test stops here
        // if it did, since the remaining cases would fail for that reason alone.
        ASSERT_TRUE(stillRunning());
    }
    // The report skipped the type without a version and said so.
    EXPECT_THAT(configtest::readLog(tvhost::testing::runtimeDir()),
                HasSubstr(" D aio: ERROR: version get fail! type: 3\n"));
    std::string version;
    // After the refused commands the service still answers ordinary binder calls.
    ASSERT_TRUE(proxy()->getConfigVer(0, &version).isOk());
    EXPECT_EQ("0.1", version);
}

// These failures come from cmd itself, and their statuses, 20 for an unknown service and 2 for a
// missing name, differ from the 234 of a refused command.
TEST_F(AioProcess, CmdWithoutItsService) {
    startService();
    configtest::ToolResult missing = configtest::runTool("cmd", {"nothing.here"});
    EXPECT_EQ(20, missing.status);
    EXPECT_EQ("cmd: Can't find service: nothing.here\n", missing.err);
    configtest::ToolResult usage = configtest::runTool("cmd", {});
    EXPECT_EQ(2, usage.status);
    EXPECT_EQ("usage: cmd SERVICE [ARGS...]\n", usage.err);
}

// Nothing starts a service manager for this runtime directory, so registration cannot succeed and
// main has to log the status and exit with 1.
TEST(AioStart, RefusedRegistrationEndsWithStatusOne) {
    std::string dir = configtest::freshRuntimeDir();
    ASSERT_NE("", dir);
    tvhost::testing::writeRootFile(kStoreFile, kStore);
    configtest::Child child;
    // The variable points the child at the fresh directory, away from a service manager that other
    // tests started.
    ASSERT_TRUE(child.start("aiomgrd", {}, {"TVHOST_RUNTIME_DIR=" + dir}));
    int status = 0;
    ASSERT_TRUE(child.waitExit(&status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    std::string log = configtest::readLog(dir);
    // The lines must appear in this order: start is entered, it returns its status, and main
    // reports it. -32 is DEAD_OBJECT.
    EXPECT_THAT(log, ::testing::ContainsRegex(" D aio: ZepAioService::start\n.* D aio: return ret\n.* E aio: Unable "
                                              "to start ZepAioService: -32\n"));
    // main logs this line after a successful start and just before joining the thread pool, so its
    // absence shows that it got no further.
    EXPECT_THAT(log, Not(HasSubstr("aiomgrd main:")));

    configtest::ToolResult result = configtest::runTool("configctl", {"ability"}, {"TVHOST_RUNTIME_DIR=" + dir});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("configctl: aiomgrd is not running\n", result.err);
}

// Each store line makes initialisation throw one of the two exception types main catches, and each
// has its own log text.
TEST(AioStart, ExceptionsAtStartEndWithStatusOne) {
    struct Case {
        const char* storeLine;
        // The second text stops at the message because what() of an ios_base::failure may append a
        // description of its error code.
        const char* logLine;
    } cases[] = {
        {"init-throws length_error list too long\n",
         " E aio: aiomgrd start failure. Length Exception occurred = list too long \n"},
        {"init-throws ios_failure store unreadable\n",
         " E aio: aiomgrd start failure. Exception occurred = store unreadable"},
    };
    // Registration comes before initialisation, so without a service manager the start would be
    // refused before the exception could be thrown.
    configtest::startServiceManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storeLine);
        tvhost::testing::writeRootFile(kStoreFile, std::string(kStore) + c.storeLine);
        configtest::Child child;
        ASSERT_TRUE(child.start("aiomgrd"));
        int status = 0;
        ASSERT_TRUE(child.waitExit(&status));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(1, WEXITSTATUS(status));
        EXPECT_THAT(configtest::readLog(tvhost::testing::runtimeDir()), HasSubstr(c.logLine));
    }
}

}  // namespace
}  // namespace aio
}  // namespace android
