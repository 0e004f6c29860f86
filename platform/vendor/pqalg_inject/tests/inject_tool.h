// Runs pqalg_inject of the build tree and collects its exit status and output (stdout and
// stderr together).
#pragma once

#include <tvhost/testing.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace pqalg_inject_test {

struct ToolRun {
    int status;
    std::string output;
};

inline ToolRun inject(const std::string &args) {
    std::string command = tvhost::testing::binDir() + "/pqalg_inject " + args + " 2>&1";
    ToolRun run{-1, ""};
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace pqalg_inject_test
