// OSD contrast, the local-dimming halo adjust and the suspend monitor.
#pragma once

#include <stdint.h>

#include "alg_dbc_runtime.h"
#include "alg_shared.h"

// Values of suspend_flag_for_dbc.
#define SUSPEND_REQUESTED 0
#define RESUME_REQUESTED 1
#define SUSPEND_HANDLED 2
#define SUSPEND_NONE 3

#define OSD_CONTRAST_MODE_REALTIME 1

extern "C" {

extern alg_shared<int32_t> g_osd_contrast_mode;
extern alg_shared<int32_t> g_osd_contrast_step;

void alg_osd_contrast_realtime(int32_t mode, int32_t step, int32_t period);
void alg_osd_contrast_handle(void);
int32_t alg_dbc_osd_contrast_proc(void);
uint8_t alg_dbc_get_osd_contrast_reg(uint8_t ui);
void alg_dbc_osd_contrast_step(alg_dbc_runtime *runtime);
uint8_t alg_get_ui_osd_contrast(void);
bool alg_dbc_set_ldm_halo_adjust(void);
bool alg_dbc_is_osd_shown(void);
// Runs on the DBC thread inside "dbc_mgr_semaphore", which it must not take again.
void alg_dbc_suspend_monitor(void);

}  // extern "C"
