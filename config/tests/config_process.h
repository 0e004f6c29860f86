// Process helpers for the configuration services' tests: this test process's service manager,
// service children, tools run to the end with their output, and other runtime directories.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace configtest {

// Starts the service manager of this test process once; it is stopped when the process exits.
void startServiceManager();

// True once `name` is registered by the process `pid` (a service restarted under the same name
// is told from its predecessor).
bool waitForService(const std::string& name, pid_t pid);

// A build-tree program run as a child of the test; killed when destroyed.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { kill(); }

    // `env` entries ("NAME=value") replace those of the test's environment.
    bool start(const std::string& program, const std::vector<std::string>& args = {},
               const std::vector<std::string>& env = {});
    pid_t pid() const { return mPid; }
    // The child's wait status once it has ended, or false when it is still running after
    // `timeout`.
    bool waitExit(int* status, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void kill();

  private:
    pid_t mPid = -1;
};

struct ToolResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a build-tree program to its end with `input` on its standard input.
ToolResult runTool(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}, const std::string& input = "");

// A new, empty runtime directory (mode 0700) beside this test's own, for a child that must not
// see this test's service manager.
std::string freshRuntimeDir();

// The shared log of a runtime directory.
std::string readLog(const std::string& runtimeDir);

}  // namespace configtest
