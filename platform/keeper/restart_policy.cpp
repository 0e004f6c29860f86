// The restart delays.
#include "restart_policy.h"

#include <algorithm>

namespace tvhost::keeper {

// Chooses the pause before a restart from the latest lifetime and the earlier quick deaths; with
// the defaults, the third in a row waits 1000 ms, the fifth 4000 ms.
RestartDecision afterExit(const RestartPolicy& policy, std::chrono::milliseconds lived, unsigned quickDeaths) {
    const unsigned inARow = lived < policy.quickLife ? quickDeaths + 1 : 0;
    if (inARow < policy.quickDeathsBeforeHold) return {policy.restartDelay, false, inARow};
    std::chrono::milliseconds hold = policy.firstHold;
    for (unsigned i = policy.quickDeathsBeforeHold; i < inARow && hold < policy.longestHold; ++i) hold *= 2;
    return {std::min(hold, policy.longestHold), true, inARow};
}

}  // namespace tvhost::keeper
