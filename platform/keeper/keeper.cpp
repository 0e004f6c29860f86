// The keeper's loop: one thread waits on signals, the stop request and the next due start.
#define LOG_TAG "keeper"
#include "keeper.h"

#include <log/log.h>
#include <tvhost/runtime.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvhost::keeper {

namespace {

// How long a one-shot line may hold back the lines after it.
constexpr std::chrono::seconds kOneshotWait{30};
// How long a service has to end after SIGTERM before it is killed.
constexpr std::chrono::seconds kStopGrace{5};

// One set serves both blockKeeperSignals() and the signalfd in run(): a signal missing from the
// mask would take its default action instead of arriving on the descriptor.
sigset_t keeperSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// Drops fractions of a millisecond, which is why timeoutMs() adds 1 to the result.
long long millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

}  // namespace

void blockKeeperSignals() {
    const sigset_t set = keeperSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGHUP, SIG_IGN);  // the terminal that started it may go away
    // A write to a pipe or socket whose reader is gone then fails with EPIPE instead of ending the
    // keeper.
    signal(SIGPIPE, SIG_IGN);
}

std::string describeExit(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) {
        return "exit status " + std::to_string(128 + WTERMSIG(waitStatus)) + ", killed by signal " +
               std::to_string(WTERMSIG(waitStatus));
    }
    return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
}

Keeper::Keeper(const std::vector<ServiceLine>& lines, const std::string& binDir, RestartPolicy policy)
    : policy_(policy), keeperPid_(getpid()) {
    for (const ServiceLine& line : lines) {
        Service service;
        service.line = line;
        // There is no PATH search: "tuner" with binDir "/opt/bin" becomes "/opt/bin/tuner", and a
        // path with a leading slash is used as it stands.
        service.path = line.program[0] == '/' ? line.program : binDir + "/" + line.program;
        services_.push_back(std::move(service));
    }
    // Non-blocking, because run() reads it after each poll, also when only a signal ended the
    // wait.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Keeper::~Keeper() {
    if (wakeFd_ >= 0) close(wakeFd_);
}

// Adds one to the eventfd counter, which makes poll() in run() return. The count stays until it is
// read, so a call made before run() polls is not lost, and several calls merge into one request.
void Keeper::stop() {
    const uint64_t one = 1;
    ssize_t ignored = write(wakeFd_, &one, sizeof one);
    (void)ignored;
}

// Runs with mutex_ held by advance(). It leaves the service kRunning, kMissing when the program
// cannot be executed, or kRestarting when fork() fails. Nothing starts a kMissing service again,
// so a program installed later is not picked up.
void Keeper::start(Service& s, Clock::time_point now) {
    if (access(s.path.c_str(), X_OK) != 0) {
        ALOGE("%s: cannot run %s: %s", s.line.name.c_str(), s.path.c_str(), strerror(errno));
        s.state = State::kMissing;
        return;
    }
    makeDirs(runtimePath("log"));
    const std::string outPath = runtimePath("log/" + s.line.name + ".out");
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The argument vector and the failure text are built before fork(): allocating in the child
    // could hang on a heap lock that another thread held at that moment.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(s.path.c_str()));
    for (std::string& arg : s.line.args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string failure = "keeper: cannot run " + s.path + "\n";

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // a service does not outlive its keeper
        // If the keeper died before prctl() took effect, no death signal would follow; a changed
        // parent pid reveals that case.
        if (getppid() != keeperPid_) _exit(1);
        // The signal mask and ignored signals survive exec. With the keeper's mask still in place,
        // the SIGTERM from advanceStop() would stay pending in a service that does not unblock it,
        // until SIGKILL ends it.
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        signal(SIGHUP, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        // The copies made by dup2() do not carry close-on-exec, so the standard streams stay open
        // in the service while the original descriptors close.
        if (devNull >= 0) dup2(devNull, STDIN_FILENO);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        execv(s.path.c_str(), argv.data());
        ssize_t ignored = write(STDERR_FILENO, failure.data(), failure.size());
        (void)ignored;
        // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers
        // copied from the keeper.
        _exit(127);
    }
    if (out >= 0) close(out);
    if (devNull >= 0) close(devNull);
    if (pid < 0) {
        ALOGE("%s: fork failed: %s", s.line.name.c_str(), strerror(errno));
        s.state = State::kRestarting;
        s.nextStart = now + policy_.restartDelay;
        return;
    }
    setpgid(pid, pid);  // also here, so that the group exists before anyone signals it
    s.pid = pid;
    s.state = State::kRunning;
    s.startedAt = now;
    ALOGI("started %s (pid %d)", s.line.name.c_str(), pid);
}

// Does what is due at `now` without waiting: restarts first, then the start sequence. run() calls
// it each round, so an early return is taken up again at sequence_.
void Keeper::advance(Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return advanceStop(now);
    for (Service& s : services_) {
        const bool due = (s.state == State::kRestarting || s.state == State::kHeldBack) && now >= s.nextStart;
        if (!due) continue;
        ++s.restarts;
        ALOGI("restarting %s (%s)", s.line.name.c_str(), describeExit(s.lastStatus).c_str());
        start(s, now);
    }
    while (sequence_ < services_.size()) {
        Service& s = services_[sequence_];
        // A one-shot that made an earlier call return is no longer kWaiting, so it is not started
        // twice.
        if (s.state == State::kWaiting) start(s, now);
        if (s.line.oneshot && s.state == State::kRunning) {
            // sequence_ stays on the one-shot, holding back the later lines until it exits or 30 s
            // have passed. After that it keeps running and the sequence moves on.
            if (now < s.startedAt + kOneshotWait) return;
            ALOGW("%s still runs after %lld s; starting the services after it", s.line.name.c_str(),
                  static_cast<long long>(kOneshotWait.count()));
        }
        ++sequence_;
    }
}

// Handles one service at a time, from stopIndex_ down to 0: SIGTERM first, SIGKILL after 5 s, and
// on to the next only once exited() has cleared the pid. An index of -1 tells run() that all are
// done.
void Keeper::advanceStop(Clock::time_point now) {
    while (stopIndex_ >= 0) {
        Service& s = services_[size_t(stopIndex_)];
        if (s.pid <= 0) {
            // Final results stay visible in the status; a service that was waiting, restarting or
            // held back becomes kStopped.
            if (s.state != State::kDone && s.state != State::kFailed && s.state != State::kMissing) {
                s.state = State::kStopped;
            }
            --stopIndex_;
            continue;
        }
        if (s.state != State::kStopping) {
            ALOGI("stopping %s (pid %d)", s.line.name.c_str(), s.pid);
            s.state = State::kStopping;
            s.killAt = now + kStopGrace;
            // The negative pid addresses the whole process group set up in start(), so the
            // service's children get the signal too.
            kill(-s.pid, SIGTERM);
        } else if (now >= s.killAt) {
            ALOGW("%s did not end within %lld s of SIGTERM; killing it", s.line.name.c_str(),
                  static_cast<long long>(kStopGrace.count()));
            kill(-s.pid, SIGKILL);
            // With killAt left in the past, poll() would hardly wait, and the loop would spin and
            // repeat SIGKILL until the exit is reaped.
            s.killAt = now + std::chrono::hours(1);  // reaped as soon as it is gone
        }
        return;
    }
}

// Records an exit and chooses the next state; the caller holds mutex_. During a stop nothing is
// scheduled again, and a one-shot that exits is not run again even if it failed.
void Keeper::exited(Service& s, int status, Clock::time_point now) {
    s.pid = -1;
    s.lastStatus = status;
    s.exited = true;
    if (stopping_) {
        ALOGI("stopped %s (%s)", s.line.name.c_str(), describeExit(status).c_str());
        s.state = State::kStopped;
        return;
    }
    if (s.line.oneshot) {
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        s.state = ok ? State::kDone : State::kFailed;
        ALOGI("%s finished (%s)", s.line.name.c_str(), describeExit(status).c_str());
        return;
    }
    const auto lived = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.startedAt);
    const RestartDecision decision = afterExit(policy_, lived, s.quickDeaths);
    // The new count must be kept for the next exit: it grows with each quick death and returns to
    // 0 after a long enough life.
    s.quickDeaths = decision.quickDeaths;
    s.nextStart = now + decision.delay;
    s.state = decision.heldBack ? State::kHeldBack : State::kRestarting;
    if (decision.heldBack) {
        ALOGW("holding back %s for %lld ms: it ended %u times in a row within %lld ms of its start (%s)",
              s.line.name.c_str(), static_cast<long long>(decision.delay.count()), decision.quickDeaths,
              static_cast<long long>(policy_.quickLife.count()), describeExit(status).c_str());
    }
}

// Pending SIGCHLDs merge, so one signal can stand for several exits; the loop therefore runs until
// waitpid() has no more to report.
void Keeper::reap(Clock::time_point now) {
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        // Whatever the service left in its group goes with it.
        kill(-pid, SIGKILL);
        std::lock_guard<std::mutex> lock(mutex_);
        for (Service& s : services_) {
            if (s.pid == pid) exited(s, status, now);
        }
    }
}

// Finds the earliest moment at which advance() has work: a due restart, the end of a one-shot's
// wait or, during a stop, killAt.
int Keeper::timeoutMs(Clock::time_point now) const {
    std::lock_guard<std::mutex> lock(mutex_);
    Clock::time_point next = Clock::time_point::max();
    if (stopping_) {
        if (stopIndex_ >= 0 && services_[size_t(stopIndex_)].state == State::kStopping) {
            next = services_[size_t(stopIndex_)].killAt;
        }
    } else {
        for (const Service& s : services_) {
            if (s.state == State::kRestarting || s.state == State::kHeldBack) next = std::min(next, s.nextStart);
        }
        // After advance(), a running service at sequence_ is a one-shot still within its wait.
        if (sequence_ < services_.size() && services_[sequence_].state == State::kRunning) {
            next = std::min(next, services_[sequence_].startedAt + kOneshotWait);
        }
    }
    // No time is due, so poll() waits until a signal or stop() arrives.
    if (next == Clock::time_point::max()) return -1;
    // The added 1 keeps poll() from waking just before the due time: 499.6 ms left gives 500. A
    // time well past gives 0, and a longer wait is cut to 60 s, after which the next round
    // computes it anew.
    return int(std::clamp<long long>(millis(next - now) + 1, 0, 60000));
}

int Keeper::run(const std::function<void()>& ready) {
    const sigset_t set = keeperSignals();
    const int signals = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0 || wakeFd_ < 0) {
        ALOGE("cannot wait for signals: %s", strerror(errno));
        return 1;
    }
    for (;;) {
        const Clock::time_point now = Clock::now();
        advance(now);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ && stopIndex_ < 0) break;
            // A missing program also moves sequence_ on, so readiness does not mean that every
            // service is running. An empty list is ready at once.
            if (!stopping_ && !readyReported_ && sequence_ == services_.size()) {
                readyReported_ = true;
                // mutex_ is held here, so the callback must not call statusText(), which takes it
                // too.
                if (ready) ready();
            }
        }
        pollfd fds[2] = {{signals, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, timeoutMs(now)) < 0 && errno != EINTR) {
            ALOGE("poll: %s", strerror(errno));
            break;
        }
        bool stopNow = false;
        signalfd_siginfo info;
        while (read(signals, &info, sizeof info) == ssize_t(sizeof info)) {
            if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT) stopNow = true;
        }
        uint64_t wakes = 0;
        if (read(wakeFd_, &wakes, sizeof wakes) == ssize_t(sizeof wakes)) stopNow = true;
        // The clock is read again because poll() may have slept, and the service's lifetime is
        // measured from this time. Exits seen together with a stop request are still handled as
        // ordinary ones, since stopping_ is set afterwards.
        reap(Clock::now());
        if (stopNow) {
            std::lock_guard<std::mutex> lock(mutex_);
            // A repeated request must not move stopIndex_ back to the end.
            if (!stopping_) {
                ALOGI("stopping every service, the last one first");
                stopping_ = true;
                stopIndex_ = long(services_.size()) - 1;
            }
        }
    }
    close(signals);
    return 0;
}

const char* Keeper::stateName(State state) {
    switch (state) {
        case State::kWaiting: return "waiting";
        case State::kRunning: return "running";
        case State::kRestarting: return "restarting";
        case State::kHeldBack: return "held back";
        case State::kDone: return "done";
        case State::kFailed: return "failed";
        case State::kMissing: return "missing";
        case State::kStopping: return "stopping";
        case State::kStopped: return "stopped";
    }
    return "?";
}

std::string Keeper::statusText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = Clock::now();
    std::string text;
    char row[512];
    snprintf(row, sizeof row, "%-20s %-10s %-8s %-8s %s\n", "SERVICE", "STATE", "PID", "RESTARTS", "LAST EXIT");
    text += row;
    for (const Service& s : services_) {
        std::string note = s.exited ? describeExit(s.lastStatus) : "";
        if (s.state == State::kHeldBack || s.state == State::kRestarting) {
            // Rounded up to whole seconds: 1200 ms left shows as 2 s.
            note += "; next start in " + std::to_string((millis(s.nextStart - now) + 999) / 1000) + " s";
        }
        if (s.state == State::kMissing) note = "no program " + s.path;
        if (s.line.oneshot && s.state == State::kWaiting) note = "one-shot";
        snprintf(row, sizeof row, "%-20s %-10s %-8s %-8u %s\n", s.line.name.c_str(), stateName(s.state),
                 s.pid > 0 ? std::to_string(s.pid).c_str() : "-", s.restarts, note.c_str());
        text += row;
    }
    return text;
}

}  // namespace tvhost::keeper
