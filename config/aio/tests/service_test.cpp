// ZepAioService in this process over the libtravine stand-in: each operation's answer and log
// line, and the shell command's caller check, streams and argument reading.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <android/log.h>
#include <binder/IPCThreadState.h>
#include <binder/IResultReceiver.h>
#include <binder/Parcel.h>
#include <log/log_capture.h>
#include <travine/control.h>

#include "ZepAioService.h"

namespace android {
namespace aio {
namespace {

using ::android::binder::Status;

// The service object lives in the test's own process, so its methods are called directly and shell
// commands go in as hand-built parcels through transact. SetUp resets and refills the library for
// each test, and a log capture shows what the service wrote. The caller check reads the calling
// identity held by IPCThreadState, so tests put on another uid for a call and the fixture puts the
// first identity back.
constexpr char kStore[] =
    "cust 2 /system/media/boot.zip\n"
    "app 5 com.tv.game /data/app/game true\n"
    "version 100 ZT-TV22-EU-A1B\n"
    "compatible cfg A\n"
    "ability dolby\n";

// Keeps the texts tagged `aio` in the order logged and, along the way, fails the test for one that
// is not of debug priority.
std::vector<std::string> aioLines(const tvhost::log::Capture& capture) {
    std::vector<std::string> out;
    for (const auto& line : capture.lines()) {
        if (line.tag != "aio") continue;
        out.push_back(line.text);
        EXPECT_EQ(ANDROID_LOG_DEBUG, line.priority) << line.text;
    }
    return out;
}

// Reads what was written into a pipe once its write end is closed.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Keeps each code in a list, so that a comparison with a one-element list also catches a result
// sent twice or not at all.
class Receiver : public BnResultReceiver {
  public:
    void send(int32_t resultCode) override {
        results.push_back(resultCode);
    }
    std::vector<int32_t> results;
};

// `transaction` is what transact returned, `results` what the command sent to its receiver. A
// refused caller shows the difference: NO_ERROR in the first, PERMISSION_DENIED in the second.
struct ShellRun {
    status_t transaction;
    std::vector<int32_t> results;
    std::string out;
    std::string err;
};

class AioService : public ::testing::Test {
  protected:
    void SetUp() override {
        travine::reset();
        travine::fill(kStore);
        mService = sp<ZepAioService>::make();
    }
    void TearDown() override {
        // Needed for tests that set an identity themselves and leave it in place, such as
        // StreamThatCannotBeOpenedGivesBadValue.
        IPCThreadState::self()->restoreCallingIdentity(mOwnIdentity);
        travine::reset();
    }

    // Runs the shell-command transaction on the local service as a caller of `uid`.
    ShellRun shell(uid_t uid, const std::vector<std::string>& args) {
        int out[2], err[2];
        EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
        EXPECT_EQ(0, pipe2(err, O_CLOEXEC));
        sp<Receiver> receiver = sp<Receiver>::make();
        Parcel data;
        Parcel reply;
        // The shell transaction is read in this fixed order: input, output and error descriptors,
        // arguments, shell callback, result receiver. The callback may be null.
        data.writeFileDescriptor(STDIN_FILENO);
        data.writeFileDescriptor(out[1]);
        data.writeFileDescriptor(err[1]);
        std::vector<String16> words;
        for (const std::string& arg : args) words.emplace_back(arg.c_str());
        data.writeString16Vector(words);
        data.writeStrongBinder(nullptr);
        data.writeStrongBinder(IInterface::asBinder(receiver));
        // The identity token holds the uid in its upper 32 bits and the pid in the lower ones, so
        // for the shell it is 2000 shifted left by 32, or-ed with this process's pid.
        IPCThreadState::self()->restoreCallingIdentity((static_cast<int64_t>(uid) << 32) | getpid());
        ShellRun run;
        run.transaction = mService->transact(IBinder::SHELL_COMMAND_TRANSACTION, data, &reply);
        IPCThreadState::self()->restoreCallingIdentity(mOwnIdentity);
        // Both these copies and the two write ends below must be closed before drain, which reads
        // until end of file and would otherwise block.
        data.freeData();  // the parcel's own copies of the descriptors
        close(out[1]);
        close(err[1]);
        run.out = drain(out[0]);
        run.err = drain(err[0]);
        run.results = receiver->results;
        return run;
    }

    sp<ZepAioService> mService;
    // Initialised before SetUp runs; clearCallingIdentity returns the token of the identity in
    // force until then, which shell and TearDown restore.
    const int64_t mOwnIdentity = IPCThreadState::self()->clearCallingIdentity();
};

// One call of each operation, then the log compared as a whole: the lines must follow the call
// order, and the two list operations log the number of entries, not the entries.
TEST_F(AioService, OperationsAnswerWhatTheLibraryFilledAndLogOneLineEach) {
    tvhost::log::Capture capture;
    std::vector<std::string> paths;
    std::vector<PackageEntry> apps;
    std::string version;
    std::string ability;
    bool compatible = false;
    ASSERT_TRUE(mService->getCustPathList(2, &paths).isOk());
    ASSERT_TRUE(mService->getAppPathList(5, &apps).isOk());
    ASSERT_TRUE(mService->rebuildAppPath().isOk());
    ASSERT_TRUE(mService->getConfigVer(100, &version).isOk());
    ASSERT_TRUE(mService->isCfgCompatible("cfg A", &compatible).isOk());
    ASSERT_TRUE(mService->getComponentAbilityAssert(&ability).isOk());
    EXPECT_EQ(std::vector<std::string>{"/system/media/boot.zip"}, paths);
    ASSERT_EQ(1u, apps.size());
    EXPECT_EQ("com.tv.game", apps[0].name);
    EXPECT_EQ("ZT-TV22-EU-A1B", version);
    EXPECT_TRUE(compatible);
    EXPECT_EQ("dolby", ability);
    EXPECT_EQ((std::vector<std::string>{"getPathList type=2 pathListOut=1", "getPathList type=5 getAppPathList=1",
                                        "rebuildAppPath", "getConfigVer type=100 version=ZT-TV22-EU-A1B",
                                        "isCfgCompatible result:true", "getComponentAbilityAssert"}),
              aioLines(capture));
}

TEST_F(AioService, WhatTheLibraryDoesNotFillStaysEmptyOrFalse) {
    ASSERT_TRUE(travine::leaveUntouched("isCfgCompatible"));
    tvhost::log::Capture capture;
    bool compatible = true;  // a caller's stale value is not passed on
    ASSERT_TRUE(mService->isCfgCompatible("cfg A", &compatible).isOk());
    EXPECT_FALSE(compatible);
    std::string version;
    // The store has no version for type 7; the call still succeeds, with an empty text.
    ASSERT_TRUE(mService->getConfigVer(7, &version).isOk());
    EXPECT_EQ("", version);
    EXPECT_EQ((std::vector<std::string>{"isCfgCompatible result:false", "getConfigVer type=7 version="}),
              aioLines(capture));
}

// Uids 0, 1000 and 2000 are root, system and shell. The refused 1 and 1001 lie right beside
// allowed ones, so a check by range would be caught, and 10000 is where app uids begin.
TEST_F(AioService, ShellCommandAnswersOnlyRootSystemAndShell) {
    for (uid_t uid : {0u, 1000u, 2000u}) {
        ShellRun run = shell(uid, {"list", "2"});
        EXPECT_EQ(NO_ERROR, run.transaction);
        EXPECT_EQ(std::vector<int32_t>{0}, run.results) << uid;
        EXPECT_EQ("Type is Bootanim, and Printf directory-level info:\n\n    /system/media/boot.zip \n", run.out);
    }
    // Clears what the allowed runs recorded, so the two empty checks at the end speak for the
    // refused callers alone.
    travine::clearCalls();
    tvhost::log::Capture capture;
    for (uid_t uid : {10000u, 1001u, 1u}) {
        ShellRun run = shell(uid, {"list", "2"});
        EXPECT_EQ(NO_ERROR, run.transaction);
        EXPECT_EQ(std::vector<int32_t>{PERMISSION_DENIED}, run.results) << uid;
        EXPECT_EQ("", run.out);
        EXPECT_EQ("", run.err);
    }
    EXPECT_TRUE(travine::calls().empty());
    // Not even the arguments are logged for a refused caller, so the check has to come before that
    // logging.
    EXPECT_TRUE(aioLines(capture).empty());
}

// The surplus argument makes the command fail with BAD_VALUE, but the arguments are logged before
// they are judged. `x y` stays one argument despite its space.
TEST_F(AioService, ShellCommandLogsEachArgument) {
    tvhost::log::Capture capture;
    ShellRun run = shell(2000, {"list", "5", "x y"});
    EXPECT_EQ(std::vector<int32_t>{BAD_VALUE}, run.results);
    EXPECT_EQ((std::vector<std::string>{"  arg[0]: 'list'", "  arg[1]: '5'", "  arg[2]: 'x y'"}), aioLines(capture));
}

TEST_F(AioService, StreamThatCannotBeOpenedGivesBadValue) {
    // shellCommand is called directly here, without the helper that sets the caller, so the test
    // has to take on the shell uid itself.
    IPCThreadState::self()->restoreCallingIdentity((static_cast<int64_t>(2000) << 32) | getpid());
    tvhost::log::Capture capture;
    Vector<String16> args;
    args.add(String16("help"));
    // Duplicating descriptor -1 fails with errno 9, which ends up in the log line, while the
    // caller gets BAD_VALUE.
    EXPECT_EQ(BAD_VALUE, mService->shellCommand(STDIN_FILENO, -1, STDERR_FILENO, args));
    EXPECT_EQ((std::vector<std::string>{"  arg[0]: 'help'", "ERROR: failed to create out stream: Bad file descriptor (9)"}),
              aioLines(capture));
}

// Faults in the parcel itself come back as transact's own status instead of through a result
// receiver.
TEST_F(AioService, ShellRequestsThatCannotBeReadAreReturned) {
    Parcel data;
    Parcel reply;
    data.writeFileDescriptor(STDIN_FILENO);
    data.writeFileDescriptor(STDOUT_FILENO);
    data.writeFileDescriptor(STDERR_FILENO);
    data.writeString16Vector({String16("help")});
    data.writeInt64(7);  // not a binder where the shell callback belongs
    EXPECT_EQ(BAD_TYPE, mService->transact(IBinder::SHELL_COMMAND_TRANSACTION, data, &reply));

    // An argument count beyond the data reads what is there; the missing binders end it.
    Parcel truncated;
    truncated.writeFileDescriptor(STDIN_FILENO);
    truncated.writeFileDescriptor(STDOUT_FILENO);
    truncated.writeFileDescriptor(STDERR_FILENO);
    // Claims a million arguments although one follows.
    truncated.writeInt32(1000000);
    truncated.writeString16(String16("help"));
    EXPECT_EQ(NOT_ENOUGH_DATA, mService->transact(IBinder::SHELL_COMMAND_TRANSACTION, truncated, &reply));
}

}  // namespace
}  // namespace aio
}  // namespace android
