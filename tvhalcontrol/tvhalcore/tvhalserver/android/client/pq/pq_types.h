// The picture-quality facade's own types. Enums carry the package's value (the server gives them
// their meaning); source_input_param_s and vpp_pq_para_s travel as their ints in order; the
// records of operations that only answer are never looked into.
#pragma once

#include <cstdint>

#include <vendor/quorvel/hardware/tvhalserver/1.0/types.h>

#include "agent_types.h"

enum di_deblock_mode_e : int32_t { DI_DEBLOCK_MODE_OFF = 0 };
enum di_demosquito_mode_e : int32_t { DI_DEMOSQUITO_MODE_OFF = 0 };
enum vpp_color_baselevel_e : int32_t { VPP_COLOR_BASELEVEL_DEFAULT = 0 };
enum vpp_xvycc_mode_e : int32_t { VPP_XVYCC_MODE_OFF = 0 };
enum vpp_noise_reduction_mode_e : int32_t { VPP_NOISE_REDUCTION_MODE_OFF = 0 };
enum ve_dnlp_state_e : int32_t { VE_DNLP_STATE_OFF = 0 };
enum local_contrast_mode_e : int32_t { LOCAL_CONTRAST_MODE_OFF = 0 };
enum vpp_3dlut_index_e : int32_t { VPP_3DLUT_INDEX_DEFAULT = 0 };
enum Color_gamut_mode_e : int32_t { COLOR_GAMUT_MODE_AUTO = 0 };
enum ve_pq_timing_type_e : int32_t { VE_PQ_TIMING_TYPE_DEFAULT = 0 };
enum vpp_display_mode_e : int32_t { VPP_DISPLAY_MODE_DEFAULT = 0 };
enum pq_status_update_e : int32_t { PQ_STATUS_UPDATE_DEFAULT = 0 };
enum tvin_aspect_ratio_e : int32_t { TVIN_ASPECT_RATIO_NULL = 0 };
enum vpp_smooth_plus_mode_e : int32_t { VPP_SMOOTH_PLUS_MODE_OFF = 0 };
enum Sharpness_timing_e : int32_t { SHARPNESS_TIMING_DEFAULT = 0 };
enum vpp_colorgamut_mode_e : int32_t { VPP_COLORGAMUT_MODE_DEFAULT = 0 };
enum vpp_memc_mode_e : int32_t { VPP_MEMC_MODE_OFF = 0 };
enum hdr_tmo_e : int32_t { HDR_TMO_OFF = 0 };

// A source: three 32-bit fields, passed on as three ints in this order.
struct source_input_param_s {
    int32_t source_input;
    int32_t sig_fmt;
    int32_t trans_fmt;
};

// Seven picture values, passed on as seven ints in order.
struct vpp_pq_para_s {
    int32_t values[7];
};

// A gamma table: its 256 values first.
struct tcon_gamma_table_s {
    uint16_t data[256];
};

// Records that only answering operations take or give.
struct noline_params_s {
    int32_t osd0, osd25, osd50, osd75, osd100;
};
struct primary_s {
    int32_t values[8];
};
struct ve_pq_load_s {
    int32_t values[4];
};
struct ve_dnlp_curve_param_s {
    int32_t values[16];
};
struct hdr_tmo_sw_s {
    int32_t values[16];
};
struct vdin_hist_s {
    int32_t values[8];
};
struct qv_regs_s {
    uint32_t length;
    uint32_t values[16];
};
struct qv_pq_param_s {
    uint32_t values[8];
};

namespace tvhal_pq_types_check {
namespace pkg = ::vendor::quorvel::hardware::tvhalserver::V1_0;
static_assert(sizeof(source_input_param_s) == sizeof(pkg::source_input_param_s_hidl), "");
static_assert(sizeof(vpp_pq_para_s) == sizeof(pkg::vpp_pq_para_t_hidl), "");
}  // namespace tvhal_pq_types_check
