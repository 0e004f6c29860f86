// PowerManager: its rows and the power-on time.
#define LOG_TAG "zhalserver_PowerManager"

#include "PowerManager.h"

// Defines the class from the two row lists, plus setPowerOnTime by hand because its argument must
// be rebuilt as the agent's own type. The agent pointer is fetched once, in the constructor, and
// each later setPowerOnTime call relies on that stored value.
TVHAL_MANAGER_SINGLETON(PowerManager)

PowerManager::PowerManager() : mAgent(tvhalAgent::getInstance()) {}

#define POWER_MANAGER_DEFINE(...) TVHAL_MANAGER_DEFINE(PowerManager, __VA_ARGS__)
POWER_MANAGER_FORWARDS(POWER_MANAGER_DEFINE)
#undef POWER_MANAGER_DEFINE
#define POWER_MANAGER_DEFINE_FIXED(...) TVHAL_MANAGER_DEFINE_FIXED(PowerManager, __VA_ARGS__)
POWER_MANAGER_FIXED_ANSWERS(POWER_MANAGER_DEFINE_FIXED)
#undef POWER_MANAGER_DEFINE_FIXED

int PowerManager::setPowerOnTime(POWER_TIME_T time) {
    if (mAgent == nullptr) return -3;
    POWER_TIME_T_hidl sent{};
    sent.words[0] = time.words[0];
    sent.words[1] = time.words[1];
    return mAgent->setPowerOnTime(sent);
}
