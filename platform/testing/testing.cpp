// Test helpers shared by every module's tests.
#include <tvhost/testing.h>
#include <tvhost/runtime.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvhost::testing {

// Gives tests their private directories from the environment, starts programs from the build tree
// and waits for them or for a condition. Both ways of starting a program go through start(), which
// forks and executes; runTool() adds pipes and a deadline, while spawn() leaves the child to the
// caller, who can end and reap it with killAndWait(). The directory getters return an empty string
// when their variable is unset.
std::string runtimeDir() {
    const char* dir = getenv("TVHOST_RUNTIME_DIR");
    return dir != nullptr ? dir : "";
}

std::string rootDir() {
    const char* root = getenv("TVHOST_ROOT");
    return root != nullptr ? root : "";
}

std::string binDir() {
    char exe[PATH_MAX];
    // readlink() adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

void writeRootFile(const std::string& fixedPath, const std::string& content) {
    std::string path = tvhost::mapPath(fixedPath);
    // The parents must exist first, as opening an ofstream creates the file but no directories.
    tvhost::makeDirs(path.substr(0, path.rfind('/')));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

namespace {

// Forks and runs the program; in the child, `outFd` and `errFd` (when not -1) become stdout and
// stderr first.
pid_t start(const std::string& program, const std::vector<std::string>& args, int outFd, int errFd) {
    // A bare name is looked up beside the test binary; one with a slash is used as it stands, so
    // "./tool" is relative to the working directory.
    std::string path = program.find('/') == std::string::npos ? binDir() + "/" + program : program;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The argument array is built before the fork, because allocating in the child of a threaded
    // process could wait for a lock that no thread there will release.
    pid_t pid = fork();
    if (pid == 0) {
        if (outFd >= 0) dup2(outFd, 1);
        if (errFd >= 0) dup2(errFd, 2);
        execv(path.c_str(), argv.data());
        // Reached when execv() fails. _exit() keeps the child from running the test process's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    return pid;
}

}  // namespace

pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
    return start(program, args, -1, -1);
}

ToolRun runTool(const std::string& program, const std::vector<std::string>& args, std::chrono::milliseconds bound) {
    ToolRun run;
    int out[2];
    int err[2];
    // Close-on-exec keeps the pipe ends themselves out of the program; the copies dup2() makes on
    // 1 and 2 do not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    const pid_t pid = start(program, args, out[1], err[1]);
    // The parent's write ends must go, or the reads below would not see the end of the output.
    close(out[1]);
    close(err[1]);
    // Both pipes are read to their end, which comes when the program ends.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool killed = false;
    for (int open = 2; open > 0 && pid > 0;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // Waiting on both pipes at once keeps a program that fills one of them from blocking while
        // the other is being read.
        if (poll(fds, 2, int(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                // poll() ignores a negative descriptor, so the finished pipe drops out while the
                // other goes on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (pid <= 0) return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3, a failed execv() 127, death by a signal of its own -1, and a kill at
    // the deadline -2.
    run.status = killed ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

int killAndWait(pid_t pid, int sig) {
    // For kill(), 0 and negative values mean process groups or everything it may signal, so the
    // pid of a failed fork must not get there.
    if (pid <= 0) return -1;
    kill(pid, sig);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it is tried at least once even with a timeout
    // of zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tvhost::testing
