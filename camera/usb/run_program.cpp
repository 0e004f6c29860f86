// fork, execvp and waitpid: the argument vector goes to the program as it is.
#define LOG_TAG "zstreamingservice"

#include "usb/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <log/log.h>

namespace android::zstreaming {

int runProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    // Built before the fork: the child of a threaded process may only exec.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) {
        ALOGE("zstreaming runProgram fork %s failed!(%s)", argv[0].c_str(), strerror(errno));
        return -1;
    }
    if (child == 0) {
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            ALOGE("zstreaming runProgram waitpid %s failed!(%s)", argv[0].c_str(), strerror(errno));
            return -1;
        }
    }
    return status;
}

}  // namespace android::zstreaming
