// Backlight dimming: one register value split into PWM and analog dimming by the mix-dimming
// curve, stepped towards its targets and written through the TV HAL; the Dolby hand-over, the
// power-up start points, the boost switch and the smart-Q backlight.
#pragma once

#include <stdint.h>

#include "alg_dbc_runtime.h"
#include "alg_shared.h"

struct alg_mix_dimming {
    alg_shared<uint8_t> ui1_adim_target{255};
    alg_shared<uint8_t> ui1_adim_pre{77};
    alg_shared<uint8_t> ui1_pdim_target{255};
    alg_shared<uint8_t> ui1_pdim_pre{255};
};

extern "C" {

extern alg_mix_dimming gt_mix_dimming;
extern alg_shared<bool> b_pdim_turn;
extern alg_shared<bool> b_adim_turn;
extern alg_shared<bool> b_backlight_is_boost;
extern alg_shared<bool> b_backlight_turn_on;
extern uint8_t eGpioStatus;

int32_t alg_dimming_set_adim(uint8_t value);
int32_t alg_dbc_set_backlight_pdim(uint8_t value);
int32_t alg_dimming_set_pdim(uint8_t value);
int32_t alg_dimming_apply_both(uint8_t value);
bool alg_dimming_is_mix_adjust_enable(void);
int32_t alg_dbc_get_mix_dimming_target(uint8_t value, uint8_t *pwm, uint8_t *analog);
int32_t alg_dbc_update_mix_dimming_target(uint8_t value);
void alg_dbc_mix_adjust_backlight(alg_dbc_runtime *runtime);
void alg_dbc_adjust_backlight(alg_dbc_runtime *runtime);
int32_t alg_dbc_update_smartq_backlight(uint8_t value);
void alg_dbc_power_up_dimming_init(void);
bool alg_dbc_power_up_pa_unset(void);
void alg_dbc_boost_init(void);
bool alg_dbc_is_dolby_backlight_hold(void);
void alg_dbc_ls_mutex_lock(void);
void alg_dbc_ls_mutex_unlock(void);
uint32_t alg_dimming_set_backlight_on_flag(uint32_t value);
bool alg_dimming_is_backlight_turn_on(void);
uint8_t alg_dbc_get_standard_backlight_bl(void);

}  // extern "C"
