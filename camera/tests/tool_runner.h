// The camera services' tools as processes of their own, and the service manager a test process
// starts.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace android::zstreaming::testing {

struct ToolRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs a program of the build tree with `args` and waits for it.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& args);
// Runs build/bin/cameramotor_client with `args` and waits for it.
ToolRun runClient(const std::vector<std::string>& args);
// The tool's standard output for a call that has to succeed, without its newline.
std::string call(const std::vector<std::string>& args);

// A program of the build tree running beside the test; its output lines are read as they come.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& args);
    // Kills it when it still runs.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return mPid; }
    // The next line of its standard output, without the newline; false when none came in time
    // or the output ended.
    bool nextLine(std::string* line, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for it to end: its exit status, or -1 when it was killed or did not end in time.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    pid_t mPid = -1;
    int mOut = -1;
    std::string mBuffered;
    int mExitStatus = -1;
};

// Starts a service manager for this test process (once; it ends when the process does).
void startServiceManager();
// The service manager's pid, or -1.
pid_t serviceManagerPid();

}  // namespace android::zstreaming::testing
