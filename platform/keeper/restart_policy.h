// When a service that exited is started again: after a short pause, unless it keeps dying soon
// after its start; then it is held back, longer each time, so a crash loop cannot eat the machine.
#pragma once

#include <chrono>

namespace tvhost::keeper {

struct RestartPolicy {
    std::chrono::milliseconds restartDelay{500};
    // A death sooner than this after the start counts towards a crash loop.
    std::chrono::milliseconds quickLife{5000};
    // Quick deaths in a row from which the service is held back.
    unsigned quickDeathsBeforeHold = 3;
    std::chrono::milliseconds firstHold{1000};  // doubled with each further quick death
    std::chrono::milliseconds longestHold{60000};
};

struct RestartDecision {
    std::chrono::milliseconds delay;
    bool heldBack;
    unsigned quickDeaths;  // in a row, this one included
};

// What to do after a service lived `lived`, having died quickly `quickDeaths` times in a row before.
RestartDecision afterExit(const RestartPolicy& policy, std::chrono::milliseconds lived, unsigned quickDeaths);

}  // namespace tvhost::keeper
