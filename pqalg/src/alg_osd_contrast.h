// OSD contrast, local-dimming halo and suspend monitor.
#pragma once

#include <stdint.h>

#include "alg_shared.h"

extern "C" {

extern alg_shared<int32_t> g_osd_contrast_mode;

void alg_osd_contrast_handle(void);
int32_t alg_dbc_osd_contrast_proc(void);
bool alg_dbc_set_ldm_halo_adjust(void);
bool alg_dbc_is_osd_shown(void);
void alg_dbc_suspend_monitor(void);

}  // extern "C"
