// The energy functions of the framework, plain C: each calls the tvhalAgent operation of its
// name and gives 0 whatever it answered; GetPWMParameter delivers through its three places.
// VcomUtils: the VCOM picture, which does nothing here.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int QVL_HAL_ENERGY_SetAnalogBacklight(uint32_t value);
int QVL_HAL_ENERGY_SetPWMParameter(int channel, uint32_t frequency, uint32_t duty, uint32_t phase,
                                   uint32_t polarity);
int QVL_HAL_ENERGY_GetPWMParameter(int channel, uint32_t* frequency, uint32_t* duty, uint32_t* phase);
int QVL_HAL_ENERGY_SetLocalDimmingEnable(uint32_t enable);
int QVL_HAL_ENERGY_GetLocalDimmingEnable(void);

#ifdef __cplusplus
}

class VcomUtils {
public:
    static int Qvl_hal_core_VCOM_DisplayVcomBmp(const char* path, int mode);
};
#endif
