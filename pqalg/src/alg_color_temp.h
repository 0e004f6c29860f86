// RGB sensor and colour temperature: content adaption, white balance and colour-temperature steps.
#pragma once

#include <stdint.h>

extern "C" {

void alg_dynamic_proc(void);
int32_t alg_dbc_update_white_balance(void);
int32_t alg_dbc_ColorTempUpdating(int32_t current, int32_t target, int32_t delta);
void alg_dbc_reset_color_temp(void);
int32_t alg_light_sensor_autocolortemp_proc(void);
bool alg_rgb_sensor_is_active(void);
int32_t alg_get_dbc_color_temp(void);

}  // extern "C"
