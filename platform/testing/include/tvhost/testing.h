// Helpers for tests: the private directories tvhost_test_main prepared, build-tree binaries,
// child processes and waiting for a condition instead of sleeping.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tvhost::testing {

// The test process's private runtime directory and path root, as tvhost_test_main put them in
// the environment (both mode 0700).
std::string runtimeDir();
std::string rootDir();

// Directory of the build tree's programs (where the test binary itself lives).
std::string binDir();

// Writes `content` to the fixed path as mapped into the private root, creating parents.
void writeRootFile(const std::string& fixedPath, const std::string& content);

// Starts a build-tree program (or an absolute path) with arguments; returns its pid.
pid_t spawn(const std::string& program, const std::vector<std::string>& args = {});

// What a program printed and how it ended: its exit status, -1 when it did not exit, -2 when it
// had not ended within the bound and was killed.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a build-tree program (or an absolute path) to its end, collecting stdout and stderr apart.
// One that has not ended by `bound` is killed, so a hang fails a case instead of holding it.
ToolRun runTool(const std::string& program, const std::vector<std::string>& args = {},
                std::chrono::milliseconds bound = std::chrono::seconds(60));

// Sends a signal and reaps the child; returns its wait status.
int killAndWait(pid_t pid, int sig);

// Polls `condition` until it holds or the timeout passes; true when it held.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace tvhost::testing
