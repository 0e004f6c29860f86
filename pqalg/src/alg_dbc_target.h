// Target backlight and contrast: from the frame statistics, the user's settings and the DBC
// constants to the targets the stepping moves towards.
#pragma once

#include <stdint.h>

#include "alg_dbc_runtime.h"

extern "C" {

int32_t alg_dbc_calc_target_value(alg_dbc_runtime *runtime);
void alg_dbc_calc_legacy(alg_dbc_runtime *runtime);
uint16_t alg_dbc_calc_apl_curve_target(uint8_t apl);
bool alg_dbc_is_apl_front_curve_valid(void);

}  // extern "C"
