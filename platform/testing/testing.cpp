// Test helpers shared by every module's tests.
#include <tvhost/testing.h>
#include <tvhost/runtime.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <climits>
#include <sys/wait.h>
#include <unistd.h>

namespace tvhost::testing {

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
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

void writeRootFile(const std::string& fixedPath, const std::string& content) {
    std::string path = tvhost::mapPath(fixedPath);
    tvhost::makeDirs(path.substr(0, path.rfind('/')));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
    std::string path = program.find('/') == std::string::npos ? binDir() + "/" + program : program;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

int killAndWait(pid_t pid, int sig) {
    if (pid <= 0) return -1;
    kill(pid, sig);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tvhost::testing
