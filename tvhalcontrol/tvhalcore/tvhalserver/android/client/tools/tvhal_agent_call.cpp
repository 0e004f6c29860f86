// tvhal_agent_call: calls any operation of tvhalAgent by name, through the process's agent and
// the running tvhal_server.
//   tvhal_agent_call list                  every operation: NAME(inputs) -> result argN:output
//   tvhal_agent_call NAME [ARG...]         the result on line 1, then argN=VALUE per output
// Inputs in order: numbers (0x for hex), true/false, texts, buffers and records as hex bytes,
// lists as 1,2,3 or a,b. A further form of an overloaded name is NAME@COUNT (its argument count).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "agent_call.h"
#include "tvhalAgent.h"

namespace {

// Connecting and calling may take this long; after it the server is taken as gone.
constexpr auto kAnswerWithin = std::chrono::seconds(10);
constexpr const char kNotRunning[] = "tvhal_agent_call: tvhal_server is not running\n";

int usage() {
    std::fprintf(stderr,
                 "usage: tvhal_agent_call list\n"
                 "       tvhal_agent_call NAME [ARG...]\n");
    return 2;
}

// Ends the process when the server does not answer in time: a lookup or a call would wait for it.
class Watchdog {
public:
    Watchdog() : mThread([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mChanged.notify_all();
        mThread.join();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mChanged.wait_for(lock, kAnswerWithin, [this] { return mDone; })) {
            std::fputs(kNotRunning, stderr);
            _exit(1);
        }
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mDone = false;
    std::thread mThread;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string name = argv[1];
    if (name == "list" && argc == 2) {
        for (const auto& op : tvhal_agent_call::operations()) std::printf("%s%s\n", op.name.c_str(), op.shape.c_str());
        return 0;
    }
    const tvhal_agent_call::Operation* op = tvhal_agent_call::find(name);
    if (op == nullptr) {
        std::fprintf(stderr, "tvhal_agent_call: no operation %s (see: tvhal_agent_call list)\n", name.c_str());
        return 2;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    const std::string error = op->check(args);
    if (!error.empty()) {
        std::fprintf(stderr, "tvhal_agent_call: %s: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    tvhal_agent_call::Outcome outcome;
    {
        Watchdog watchdog;
        // The agent waits for a server as long as it takes; ask the registry first.
        if (ITvhalServer::tryGetService("default") == nullptr) {
            std::fputs(kNotRunning, stderr);
            return 1;
        }
        outcome = op->call(*tvhalAgent::getInstance(), args, 0);
    }
    std::fputs(tvhal_agent_call::format(outcome).c_str(), stdout);
    return 0;
}
