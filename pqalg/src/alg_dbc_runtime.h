// Run-time record of the per-frame DBC step and its step cadence, shared by the stepping modules.
#pragma once

#include <stdint.h>

#include "alg_shared.h"

// Holds the values the stepping modules keep between DBC steps, as two records and two single
// variables that all includers share through the extern declarations. Every field is wrapped in
// alg_shared separately, so nothing here makes two fields change together; code that needs a
// consistent pair has to arrange that itself.
struct alg_dbc_runtime {
    alg_shared<uint8_t> ui1_backlight_cur;
    alg_shared<uint8_t> ui1_backlight_pre;
    alg_shared<uint8_t> ui1_contrast_cur;
    alg_shared<uint8_t> ui1_contrast_pre;
    alg_shared<uint8_t> ui1_bl_down_cnt;
    alg_shared<uint8_t> ui1_bl_up_cnt;
    alg_shared<uint8_t> little_period_count;
    alg_shared<uint8_t> long_period_count;
    alg_shared<uint8_t> ui1_brightness_cur;
    alg_shared<uint8_t> ui1_osd_contrast_cur;
    alg_shared<uint8_t> ui1_osd_contrast_pre;
    // Last on/off state seen by alg_dbc_update_aisr_status, which compares it with the new one to
    // decide whether to call the HAL.
    alg_shared<uint8_t> b_pre_sharpness_aisr;
};

#define ALG_DBC_SYNC_SPARE_BYTES 8

struct alg_dbc_sync_arg {
    alg_shared<uint8_t> ui1_contrast_step;
    alg_shared<uint8_t> ui1_contrast_run;
    alg_shared<uint8_t> ui1_contrast_pause;
    alg_shared<uint8_t> ui1_contrast_cnt;
    alg_shared<uint8_t> ui1_contrast_pause_cnt;
    alg_shared<uint8_t> ui1_dim_step;
    alg_shared<uint8_t> ui1_dim_run;
    alg_shared<uint8_t> ui1_dim_pause;
    alg_shared<uint8_t> ui1_dim_cnt;
    alg_shared<uint8_t> ui1_dim_pause_cnt;
    alg_shared<uint8_t> b_sync_ready;
    alg_shared<uint8_t> spare[ALG_DBC_SYNC_SPARE_BYTES];
};

extern "C" {

extern alg_dbc_runtime dbc_runtime;
extern alg_dbc_sync_arg gt_dbc_sync_arg;
extern alg_shared<bool> g_dbc_started;
extern alg_shared<uint8_t> g_no_signal_backlight;

}  // extern "C"
