// The camera services' tools as processes of their own, and the service manager a test process
// starts.
#pragma once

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

// Starts a service manager for this test process (once; it ends when the process does).
void startServiceManager();
// The service manager's pid, or -1.
pid_t serviceManagerPid();

}  // namespace android::zstreaming::testing
