// HDR manager state, from one table.
#define LOG_TAG "zeppqalg"

#include "alg_hdr_state.h"

#include <log/log.h>

#include "alg_hdr_so.h"
#include "alg_state.h"

// Each row gives linkage, type, name and initial value. The list is expanded once to define the
// variables and once to reset them, so a row added here reaches both; the two arrays stand outside
// it and need their own loops in the reset.
#define HDR_STATE(X)                                                           \
    X(, alg_hdr_input_param, g_hdr_input_param, {})                            \
    X(, alg_shared<int32_t>, g_dynamic_range, 0)                               \
    X(, alg_hdr_feature_flags, hdr_feature_flags, {})                          \
    X(, alg_shared<uint8_t>, g_hdr_plus_dimming_step, 0)                       \
    X(, alg_shared<bool>, g_is_support_dynamic_contrast_alg, false)            \
    X(, alg_shared<bool>, g_yq5730_support, false)                             \
    X(, alg_shared<bool>, g_hdr_eotf_peak_changed, false)                      \
    X(, alg_shared<bool>, g_is_4d_demo, false)                                 \
    X(, alg_shared<bool>, g_hdr_vac_pending, false)                            \
    X(, alg_shared<bool>, g_hdr_eotf_ctrl_read, false)

HDR_STATE(ALG_STATE_DEFINE)
alg_shared<uint16_t> hdr_panel_data[ALG_HDR_PANEL_VALUES];
alg_shared<uint16_t> hdr_eotf_ctrl[ALG_HDR_EOTF_CTRL_VALUES];

// A flag word is 0 once its piece was found, so either one still at its initial 1 makes this
// false.
bool alg_hdr_get_mapping_plus_flag(void) {
    return hdr_feature_flags.mapping_hdr_plus_en == 0 && hdr_feature_flags.panel_osd_en == 0;
}

// The shared value is copied once, so the log and the three comparisons judge the same signal even
// if it changes meanwhile.
bool alg_hdr_is_mapping_hdr(void) {
    int32_t info = g_dynamic_range;
    if (g_hdr_print_flag) ALOGI("mapping_HDR_enable: info = %d  \n", info);
    return info == 1 || info == 3 || info == 4;
}

void alg_state_reset_hdr_state(void) {
    HDR_STATE(ALG_STATE_RESET)
    for (auto &value : hdr_panel_data) value = 0;
    for (auto &value : hdr_eotf_ctrl) value = 0;
}
