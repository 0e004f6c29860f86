// Overdrive protection: limits the backlight target by how long it has been driven high.
#pragma once

#include <stdint.h>

#include "alg_dbc_runtime.h"

extern "C" {

void overdriver_protect(alg_dbc_runtime *runtime);
int32_t alg_dbc_hdr_backlight_proc(void);

}  // extern "C"
