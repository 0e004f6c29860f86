// The energy functions: one agent call each, 0 whatever it answered.
#include "energy.h"

#include "tvhalAgent.h"

extern "C" {

// The call through agent-> picks the tvhalAgent member of the same name, so this function does not
// call itself.
int QVL_HAL_ENERGY_SetAnalogBacklight(uint32_t value) {
    if (tvhalAgent* agent = tvhalAgent::getInstance()) agent->QVL_HAL_ENERGY_SetAnalogBacklight(value);
    return 0;
}

int QVL_HAL_ENERGY_SetPWMParameter(int channel, uint32_t frequency, uint32_t duty, uint32_t phase,
                                   uint32_t polarity) {
    // Without an agent the settings are dropped and the caller still gets 0, so 0 does not mean
    // that the channel was programmed.
    if (tvhalAgent* agent = tvhalAgent::getInstance()) {
        agent->QVL_HAL_ENERGY_SetPWMParameter(channel, frequency, duty, phase, polarity);
    }
    return 0;
}

// With no agent the three places keep what the caller had in them, and the answer is still 0. A
// caller that must tell the cases apart has to preset them.
int QVL_HAL_ENERGY_GetPWMParameter(int channel, uint32_t* frequency, uint32_t* duty, uint32_t* phase) {
    if (tvhalAgent* agent = tvhalAgent::getInstance()) {
        agent->QVL_HAL_ENERGY_GetPWMParameter(channel, frequency, duty, phase);
    }
    return 0;
}

int QVL_HAL_ENERGY_SetLocalDimmingEnable(uint32_t enable) {
    if (tvhalAgent* agent = tvhalAgent::getInstance()) agent->QVL_HAL_ENERGY_SetLocalDimmingEnable(enable);
    return 0;
}

int QVL_HAL_ENERGY_GetLocalDimmingEnable(void) {
    // The server's answer is not passed on.
    if (tvhalAgent* agent = tvhalAgent::getInstance()) agent->QVL_HAL_ENERGY_GetLocalDimmingEnable();
    return 0;
}

}  // extern "C"

// Both arguments are unnamed and ignored: no path is opened and no agent is asked.
int VcomUtils::Qvl_hal_core_VCOM_DisplayVcomBmp(const char*, int) {
    return 0;
}
