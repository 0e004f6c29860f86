// The tool runner and the test process's service manager.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <binder/ProcessState.h>
#include <tvhost/testing.h>

namespace android::zstreaming::testing {
namespace {

// Stays -1 until startServiceManager sets it, and is not reset afterwards, so later calls there
// return early.
pid_t gServiceManager = -1;

// Takes over the descriptor and closes it. Reading ends at end of file, which comes only when no
// process holds the write end; an error other than EINTR ends it too, with the text so far.
std::string readAll(int fd) {
    std::string text;
    char buffer[512];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    close(fd);
    return text;
}

}  // namespace

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args) {
    ToolRun run;
    int out[2];
    int err[2];
    // The close-on-exec flag keeps the pipe ends themselves out of the started program. The copies
    // made by dup2 do not carry it, so standard output and error stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return run;
    std::string path = tvhost::testing::binDir() + "/" + program;
    // The vector points into path and args, so both must stay unchanged until execv. It is built
    // before fork to leave the child no allocation to do.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers inherited from the test
        // process, one of which may kill the service manager.
        _exit(127);
    }
    // While the parent held a write end, readAll would never see end of file.
    close(out[1]);
    close(err[1]);
    run.out = readAll(out[0]);
    run.err = readAll(err[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal yields -1, which no normal exit can give, since those lie
    // between 0 and 255.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ToolRun runClient(const std::vector<std::string>& args) {
    return runProgram("cameramotor_client", args);
}

// Needs at least one argument, because the failure message uses args[0]. One trailing newline is
// dropped: "a\n\n" comes back as "a\n".
std::string call(const std::vector<std::string>& args) {
    ToolRun run = runClient(args);
    EXPECT_EQ(run.exitStatus, 0) << args[0] << ": " << run.err;
    if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    return run.out;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args) {
    int out[2];
    // On failure both mPid and mOut stay -1, so nextLine returns false, wait returns -1 and the
    // destructor has nothing to do.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::string path = tvhost::testing::binDir() + "/" + program;
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    mPid = fork();
    if (mPid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    mOut = out[0];
}

RunningProgram::~RunningProgram() {
    // wait sets mPid to -1 once it has reaped the program, so this cannot hit a process that was
    // given the same pid later.
    if (mPid > 0) tvhost::testing::killAndWait(mPid, SIGKILL);
    if (mOut >= 0) close(mOut);
}

bool RunningProgram::nextLine(std::string* line, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered text comes first, since one read can bring several lines. After "a\nb\nc" two
        // calls return "a" and "b" without polling, and "c" waits for its newline.
        size_t end = mBuffered.find('\n');
        if (end != std::string::npos) {
            *line = mBuffered.substr(0, end);
            mBuffered.erase(0, end + 1);
            return true;
        }
        // The deadline is fixed on entry, so output trickling in without a newline does not extend
        // the timeout.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || mOut < 0) return false;
        pollfd ready{mOut, POLLIN, 0};
        int polled = poll(&ready, 1, int(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        char buffer[512];
        ssize_t n = read(mOut, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        mBuffered.append(buffer, size_t(n));
    }
}

int RunningProgram::wait(std::chrono::milliseconds timeout) {
    if (mPid <= 0) return mExitStatus;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the program runs and its pid once it has ended. After a
    // timeout mPid is kept, so wait can be called again and the destructor still kills the
    // program.
    bool ended = tvhost::testing::waitFor([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, timeout);
    if (!ended) return -1;
    mPid = -1;
    mExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return mExitStatus;
}

void startServiceManager() {
    if (gServiceManager > 0) return;
    gServiceManager = tvhost::testing::spawn("servicemanager");
    // The early return above keeps this to one registration. atexit takes a plain function, so the
    // lambda captures nothing and reads the global pid.
    std::atexit([] { tvhost::testing::killAndWait(gServiceManager, SIGKILL); });
    ASSERT_TRUE(tvhost::testing::waitFor(
            [] { return ProcessState::self()->getContextObject(nullptr) != nullptr; }));
}

pid_t serviceManagerPid() {
    return gServiceManager;
}

}  // namespace android::zstreaming::testing
