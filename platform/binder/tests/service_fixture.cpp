// Test processes for the binder front ends' tests.
#include "service_fixture.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bindertest {

// Runs a program from the build's binary directory and collects its standard output through a pipe
// until end of file, then reaps the child. The exit status is not passed on; a failed exec gives
// empty output.
std::string runTool(const std::string& program, const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return "";
    std::string path = tvhost::testing::binDir() + "/" + program;
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop its write end, or read would never see end of file.
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return output;
}

}  // namespace bindertest
