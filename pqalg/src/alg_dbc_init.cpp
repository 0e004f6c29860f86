// DBC initialisation: input defaults, the step cadence, the loaders in their order and the
// TV HAL's Dolby backlight support.
#define LOG_TAG "zeppqalg"

#include <log/log.h>
#include <zhal/zhal_pq.h>

#include <string.h>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_runtime.h"
#include "alg_state.h"

// Feature number passed to the HAL query; bit 0 of the returned flag is the answer.
#define PQ_FEATURE_DOLBY_BACKLIGHT 14

// One list serves both the definition and the reset below, so the starting value false is written
// in a single place.
#define DBC_INIT_STATE(X) X(, alg_shared<bool>, b_dolby_backlight_support, false)
DBC_INIT_STATE(ALG_STATE_DEFINE)

void alg_state_reset_dbc_init(void) { DBC_INIT_STATE(ALG_STATE_RESET) }

// Overwrites the shared input block in place and also clears pq_init_status and
// pq_hot_load_status, so running it later discards the current settings and both states.
void alg_dbc_input_param_init(void) {
    alg_dbc_input_param &p = g_dbc_input_param;
    p.dbc_level = 0;
    p.backlight = 100;
    p.contrast = 100;
    p.osd_contrast = 50;
    p.mixdimming_onoff = 0;
    p.saturation = 50;
    p.sharpness = 0;
    p.lightsensor_onoff = false;
    p.input_device = 0;
    p.country = 0;
    p.picmode = 0;
    p.black_stretch = 0;
    // sizeof gives the full size only while factory_param is an array member; as a pointer it
    // would clear just a few bytes.
    memset(p.factory_param, 0, sizeof(p.factory_param));
    p.rgbsensor_onoff = 0;
    p.rgbcontentadpt_onoff = 0;
    p.color_temp = 1;
    p.str_onoff = -1;  // the first suspend event always counts as a change
    p.bfi_onoff = 0;
    p.brightness = 50;
    p.video_status = 0;
    p.p_mode = false;
    p.warm_mode = false;
    p.pq_init_status = false;
    p.pq_hot_load_status = false;
}

void alg_dbc_sync_arg_init(void) {
    // Several of these bytes start non-zero, so zeroing the spare area would not be equivalent.
    static const uint8_t k_spare_initial[ALG_DBC_SYNC_SPARE_BYTES] = {1, 1, 10, 0, 0, 1, 1, 0};
    alg_dbc_sync_arg &s = gt_dbc_sync_arg;
    s.ui1_contrast_step = 1;
    s.ui1_contrast_run = 1;
    s.ui1_contrast_pause = 0;
    s.ui1_contrast_cnt = 0;
    s.ui1_contrast_pause_cnt = 0;
    s.ui1_dim_step = 1;
    s.ui1_dim_run = 1;
    s.ui1_dim_pause = 0;
    s.ui1_dim_cnt = 0;
    s.ui1_dim_pause_cnt = 0;
    s.b_sync_ready = 1;
    for (int i = 0; i < ALG_DBC_SYNC_SPARE_BYTES; ++i) s.spare[i] = k_spare_initial[i];
}

// flag starts at 0 so that the log line has a defined value even if the HAL call does not fill it.
void alg_dbc_init_dolby_backlight(void) {
    uint8_t flag = 0;
    int32_t ret = zhal_video_get_pq_feature_support(PQ_FEATURE_DOLBY_BACKLIGHT, &flag);
    // Only bit 0 counts: a flag of 3 gives true, 2 gives false.
    if (ret == 0) b_dolby_backlight_support = (flag & 1) != 0;
    ALOGI("%s :ret = %d ,bSupport = %d\n", "alg_dbc_init_dolby_backlight", ret, flag & 1);
}

// Resets the step cadence before the loaders run. Their results are not checked, so a failed load
// does not stop the later ones.
void alg_dbc_init(void) {
    alg_dbc_sync_arg_init();
    alg_dbc_ctrl_state(1);
    alg_get_mixed_adjust_backlight_config();
    alg_load_light_sensor_para_from_ini();
    alg_dbc_load_pic_curve();
    alg_get_dbc_constant_config();
    alg_get_dbc_video_param();
    alg_dbc_load_new_apl_curve();
    alg_dbc_load_bl_wb();
    alg_dbc_init_dolby_backlight();
}
