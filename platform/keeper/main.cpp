// keeper: keeps the host run's services alive, as the target's init does.
//   keeper run SERVICES      start the services of the file and keep them, in the foreground,
//                            until SIGTERM, SIGINT or `keeper stop`
//   keeper start SERVICES    the same in the background, detached from the terminal; returns
//                            once every service has been started
//   keeper status            one line per service: state, pid, restarts, last exit
//   keeper stop              stops the keeper, which stops its services in reverse order; returns
//                            once they are all gone (at once when no keeper runs)
//   keeper check             makes the runtime directory, or checks the one there, and exits
// Programs of the file are found beside the keeper. One keeper runs per runtime directory; a new
// one starts a new host run, which keeps only the "persist." properties.
#define LOG_TAG "keeper"
#include "keeper.h"
#include "service_list.h"

#include <log/log.h>
#include <tvhost/control.h>
#include <tvhost/properties.h>
#include <tvhost/runtime.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kUsage[] =
        "usage: keeper run SERVICES | keeper start SERVICES | keeper status | keeper stop | keeper check\n";
constexpr char kArea[] = "keeper";
// How long `keeper stop` waits for the keeper to end before it kills it (and so its services).
constexpr std::chrono::seconds kStopWait{120};

std::string lockPath() { return tvhost::runtimePath(std::string(kArea) + "/lock"); }

std::string ownDir() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    const std::string path(exe, size_t(n));
    return path.substr(0, path.rfind('/'));
}

// The pid of the keeper holding the lock of this runtime directory, or -1 when none does.
pid_t runningKeeper() {
    const int fd = open(lockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    pid_t pid = -1;
    // Only asks: a probe that took the lock, even briefly, would turn a keeper starting meanwhile away.
    struct flock query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK) {
        char text[32] = {};
        if (read(fd, text, sizeof text - 1) > 0) pid = pid_t(atoi(text));
        if (pid <= 0) pid = 0;  // locked, pid not written yet
    }
    close(fd);
    return pid;
}

// Gone, or a zombie its parent has not reaped yet.
bool ended(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Takes the keeper lock of the runtime directory; its descriptor, or -1 when another keeper has it.
int takeLock() {
    tvhost::makeDirs(tvhost::runtimePath(kArea));
    const int fd = open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        fprintf(stderr, "keeper: cannot open %s: %s\n", lockPath().c_str(), strerror(errno));
        return -1;
    }
    // An open-file-description lock: the background keeper's child inherits it with the descriptor.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void writePid(int lockFd) {
    const std::string text = std::to_string(getpid()) + "\n";
    if (ftruncate(lockFd, 0) != 0 || pwrite(lockFd, text.data(), text.size(), 0) != ssize_t(text.size())) {
        ALOGW("cannot record the keeper's pid: %s", strerror(errno));
    }
}

// The keeper itself, in this process; `ready` once every service has been started.
int keep(const std::vector<tvhost::keeper::ServiceLine>& lines, int lockFd, const std::function<void()>& ready) {
    writePid(lockFd);
    tvhost::keeper::blockKeeperSignals();
    // A new host run, like a boot, keeps only the "persist." properties.
    tvhost::props::clearVolatile();
    tvhost::keeper::Keeper keeper(lines, ownDir());
    tvhost::control::Server control(kArea, [&keeper](const tvhost::control::Request& request) -> std::string {
        if (request.line == "status") return keeper.statusText();
        return "usage: status\n";
    });
    if (!control.start()) return 1;
    ALOGI("keeping %zu services", lines.size());
    const int rc = keeper.run(ready);
    ALOGI("every service stopped");
    return rc;
}

int runOrStart(bool background, const char* file) {
    std::vector<tvhost::keeper::ServiceLine> lines;
    std::string error;
    if (!tvhost::keeper::readServices(file, &lines, &error)) {
        fprintf(stderr, "keeper: %s\n", error.c_str());
        return 2;
    }
    const int lockFd = takeLock();
    if (lockFd < 0) {
        fprintf(stderr, "keeper: already running (pid %d)\n", int(runningKeeper()));
        return background ? 0 : 1;
    }
    if (!background) return keep(lines, lockFd, nullptr);

    int readyPipe[2];
    if (pipe2(readyPipe, O_CLOEXEC) != 0) {
        perror("keeper: pipe");
        return 1;
    }
    const std::string logPath = tvhost::runtimePath("log/keeper.out");
    const pid_t child = fork();
    if (child < 0) {
        perror("keeper: fork");
        return 1;
    }
    if (child == 0) {
        close(readyPipe[0]);
        setsid();  // no controlling terminal: closing the one that ran `start` does not end it
        tvhost::makeDirs(tvhost::runtimePath("log"));
        const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (devNull >= 0) dup2(devNull, STDIN_FILENO);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        const int rc = keep(lines, lockFd, [&readyPipe] {
            const char ok = 1;
            ssize_t ignored = write(readyPipe[1], &ok, 1);
            (void)ignored;
            close(readyPipe[1]);
        });
        exit(rc);
    }
    close(readyPipe[1]);
    close(lockFd);  // the child holds it now
    char ok = 0;
    ssize_t n;
    while ((n = read(readyPipe[0], &ok, 1)) < 0 && errno == EINTR) {
    }
    close(readyPipe[0]);
    if (n != 1) {
        fprintf(stderr, "keeper: did not start; see %s\n", logPath.c_str());
        return 1;
    }
    return 0;
}

int status() {
    const pid_t pid = runningKeeper();
    if (pid <= 0) {
        fprintf(stderr, pid == 0 ? "keeper is starting\n" : "keeper is not running\n");
        return 1;
    }
    std::string reply, error;
    if (!tvhost::control::request(tvhost::control::socketPath(kArea, pid), "status", {}, &reply, &error)) {
        fprintf(stderr, "keeper (pid %d) does not answer: %s\n", int(pid), error.c_str());
        return 1;
    }
    printf("keeper: pid %d\n%s", int(pid), reply.c_str());
    return 0;
}

int stop() {
    const pid_t pid = runningKeeper();
    if (pid <= 0) {
        printf("keeper: not running; nothing to stop\n");
        return 0;
    }
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    while (!ended(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // Its services die with it.
            kill(pid, SIGKILL);
            fprintf(stderr, "keeper: pid %d did not stop within %lld s; killed it\n", int(pid),
                    static_cast<long long>(kStopWait.count()));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    printf("keeper: stopped (pid %d) with every service\n", int(pid));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool withFile = command == "run" || command == "start";
    if (command.empty() || (withFile ? argc != 3 : argc != 2)) {
        fputs(kUsage, stderr);
        return 2;
    }
    tvhost::runtimeDir();  // refuses an unsafe runtime directory before anything else
    if (withFile) return runOrStart(command == "start", argv[2]);
    if (command == "status") return status();
    if (command == "stop") return stop();
    if (command == "check") return 0;
    fputs(kUsage, stderr);
    return 2;
}
