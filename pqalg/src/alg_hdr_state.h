// State of the HDR manager: the input parameters the PQ-service events fill, the signal's
// dynamic range, the availability flags of the mapping chain and the panel values the mapping
// libraries read through the daemon's callbacks.
#pragma once

#include <stdint.h>

#include "alg_shared.h"

#define ALG_HDR_PANEL_VALUES 10
#define ALG_HDR_PANEL_LUMA_MAX 8
#define ALG_HDR_EOTF_CTRL_VALUES 8

struct alg_hdr_input_param {
    alg_shared<int32_t> localdimming_level;
    alg_shared<bool> sdr_enhance;
    alg_shared<bool> dynamic_tone_mapping;
    alg_shared<bool> brightness_lut;
    alg_shared<uint32_t> tone_mapping_adjust;
    alg_shared<int32_t> eotf_mode;
    alg_shared<int32_t> eotf_peak;
    alg_shared<bool> hot_load_status;
};

// Each word is 1 (not usable) until the piece it stands for was found.
#define ALG_HDR_FEATURE_FLAGS(X) \
    X(fpp_support_en)            \
    X(panel_data_en)             \
    X(panel_osd_en)              \
    X(mapping_hdr_en)            \
    X(mapping_sdr_en)            \
    X(mapping_hdr_plus_en)       \
    X(panel_data_info_en)        \
    X(demo_set)                  \
    X(demo_get)

struct alg_hdr_feature_flags {
#define ALG_HDR_FLAG_FIELD(name) alg_shared<int32_t> name{1};
    ALG_HDR_FEATURE_FLAGS(ALG_HDR_FLAG_FIELD)
#undef ALG_HDR_FLAG_FIELD
};

extern "C" {

extern alg_hdr_input_param g_hdr_input_param;
extern alg_shared<int32_t> g_dynamic_range;
extern alg_hdr_feature_flags hdr_feature_flags;
extern alg_shared<uint8_t> g_hdr_plus_dimming_step;
extern alg_shared<bool> g_is_support_dynamic_contrast_alg;
extern alg_shared<bool> g_yq5730_support;
extern alg_shared<bool> g_hdr_eotf_peak_changed;
extern alg_shared<bool> g_is_4d_demo;
// A VAC parameter waits for the HDR thread.
extern alg_shared<bool> g_hdr_vac_pending;
// The ten panel values (luma_max at ALG_HDR_PANEL_LUMA_MAX) and the HDR_EOTF control values,
// with whether those were read.
extern alg_shared<uint16_t> hdr_panel_data[ALG_HDR_PANEL_VALUES];
extern alg_shared<uint16_t> hdr_eotf_ctrl[ALG_HDR_EOTF_CTRL_VALUES];
extern alg_shared<bool> g_hdr_eotf_ctrl_read;

// 1 when the HDR-plus mapping and plausible Full_white_screen values are there.
bool alg_hdr_get_mapping_plus_flag(void);
// Whether the signal is one the HDR paths map: HDR10 or HLG.
bool alg_hdr_is_mapping_hdr(void);

}  // extern "C"
