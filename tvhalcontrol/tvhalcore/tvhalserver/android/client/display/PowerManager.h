// PowerManager: power-on time, suspend, the LED logo and the emitting light, through tvhalAgent.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "PowerManager.forwards.h"
#include "display_types.h"
#include "manager_pattern.h"

namespace tvhal_agent {
class TestPeer;
}  // namespace tvhal_agent

class PowerManager {
public:
    static PowerManager* getInstance();
    static void exitInstance();

    POWER_MANAGER_FORWARDS(TVHAL_MANAGER_DECLARE)
    // The two words as the package takes them; -3 without an agent.
    int setPowerOnTime(POWER_TIME_T time);
    POWER_MANAGER_FIXED_ANSWERS(TVHAL_MANAGER_DECLARE_FIXED)

private:
    friend struct ::tvhal_agent::Singleton<PowerManager>;
    friend class ::tvhal_agent::TestPeer;

    PowerManager();
    ~PowerManager() = default;

    tvhalAgent* mAgent = nullptr;

    static std::atomic<PowerManager*> s_pInstance;
    static std::mutex s_mutex;
};
