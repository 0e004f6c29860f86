// The whole control surface back to its state at load, for tests that run many cases in one process.
#include <zutils/zutils_sim.h>

#include "sim_internal.h"

namespace zutils_sim {

void reset() {
    internal::resetProjectId();
    setManualTick(std::nullopt);
    setTickOffset(0);
    failThreadCreations(0);
    internal::resetFailedObtains();
    setWaitLimit(std::nullopt);
    resetConfig();
    pq::reset();
    zcli::resetLines();
}

}  // namespace zutils_sim
