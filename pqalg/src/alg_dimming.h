// Backlight dimming: the PWM and analog duty steps and the Dolby backlight hand-over.
#pragma once

#include <stdint.h>

#include "alg_dbc_runtime.h"

extern "C" {

bool alg_dbc_is_dolby_backlight_hold(void);
int32_t alg_dimming_apply_both(uint8_t value);
bool alg_dimming_is_backlight_turn_on(void);
uint8_t alg_dbc_update_mix_dimming_target(uint8_t value);
void alg_dbc_mix_adjust_backlight(alg_dbc_runtime *runtime);
void alg_dbc_ls_mutex_lock(void);
void alg_dbc_ls_mutex_unlock(void);

}  // extern "C"
