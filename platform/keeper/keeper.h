// The keeper: starts the host run's services in order and keeps them alive as the target's init
// does. A service that exits is started again after a short delay ("restarting NAME (exit status
// S)" in the shared log); one that keeps dying soon after its start is held back with growing
// delays. Each service runs in a process group of its own, which is cleared when the service ends,
// and dies with the keeper. Stopping ends the services one at a time in reverse order.
#pragma once

#include "restart_policy.h"
#include "service_list.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvhost::keeper {

// SIGCHLD, SIGTERM and SIGINT reach the keeper through a descriptor; block them in every thread
// before any other thread starts.
void blockKeeperSignals();

// "exit status 3", "exit status 137, killed by signal 9"
std::string describeExit(int waitStatus);

class Keeper {
public:
    // Relative programs are found in `binDir`.
    Keeper(const std::vector<ServiceLine>& lines, const std::string& binDir, RestartPolicy policy = {});
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    // Keeps the services until SIGTERM or SIGINT, or stop(); then stops them and returns 0.
    // `ready` runs once every line has been started (a one-shot line once it has exited).
    int run(const std::function<void()>& ready);

    // Asks run() to stop; from any thread.
    void stop();

    // One line per service: name, state, pid, restarts, last exit.
    std::string statusText() const;

private:
    using Clock = std::chrono::steady_clock;
    enum class State { kWaiting, kRunning, kRestarting, kHeldBack, kDone, kFailed, kMissing, kStopping, kStopped };
    struct Service {
        ServiceLine line;
        std::string path;
        State state = State::kWaiting;
        pid_t pid = -1;
        unsigned restarts = 0;
        unsigned quickDeaths = 0;
        int lastStatus = 0;
        bool exited = false;  // lastStatus holds an exit
        Clock::time_point startedAt, nextStart, killAt;
    };

    void start(Service& service, Clock::time_point now);
    void advance(Clock::time_point now);
    void advanceStop(Clock::time_point now);
    void reap(Clock::time_point now);
    void exited(Service& service, int status, Clock::time_point now);
    int timeoutMs(Clock::time_point now) const;
    static const char* stateName(State state);

    const RestartPolicy policy_;
    const pid_t keeperPid_;
    mutable std::mutex mutex_;  // guards services_ against the status reader
    std::vector<Service> services_;
    size_t sequence_ = 0;       // next line of the start sequence
    bool readyReported_ = false;
    bool stopping_ = false;
    long stopIndex_ = -1;       // service being stopped, counting down
    int wakeFd_ = -1;
};

}  // namespace tvhost::keeper
