// The client library's own types that the forwarding operations take: enums passed on as the
// package enum of the same value, and records copied into (or out of) the package struct of the
// same layout. Sizes are pinned below against the package structs they mirror.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vendor/quorvel/hardware/tvhalserver/1.0/types.h>

// ---- Enums: their values belong to the TV HAL server; the library passes them on. ----

enum vpp_gamma_curve_e : int32_t {
    VPP_GAMMA_CURVE_DEFAULT = 0,
};
enum _GAMMA_LUMINANCE : int32_t {
    GAMMA_LUMINANCE_DEFAULT = 0,
};
enum eotf_type_e : int32_t {
    EOTF_TYPE_SDR = 0,
};
enum PANEL_MIRROR_MODE : int32_t {
    PANEL_MIRROR_NONE = 0,
    PANEL_MIRROR_X = 1,
    PANEL_MIRROR_Y = 2,
    PANEL_MIRROR_XY = 3,
};
enum tv_source_input_e : int32_t {
    SOURCE_INVALID = -1,
    SOURCE_TV = 0,
    SOURCE_AV1 = 1,
    SOURCE_AV2 = 2,
    SOURCE_YPBPR1 = 3,
    SOURCE_YPBPR2 = 4,
    SOURCE_HDMI1 = 5,
    SOURCE_HDMI2 = 6,
    SOURCE_HDMI3 = 7,
    SOURCE_HDMI4 = 8,
    SOURCE_VGA = 9,
    SOURCE_MPEG = 10,
    SOURCE_DTV = 11,
    SOURCE_SVIDEO = 12,
    SOURCE_MAX = 13,
};
enum tvin_port_e : int32_t {
    TVIN_PORT_NULL = 0,
};

// ---- Records. ----

// The RGB offset-gain-offset of the TCON, copied whole.
struct tcon_rgb_ogo_s {
    int32_t en;
    int32_t r_pre_offset;
    int32_t g_pre_offset;
    int32_t b_pre_offset;
    int32_t r_gain;
    int32_t g_gain;
    int32_t b_gain;
    int32_t r_post_offset;
    int32_t g_post_offset;
    int32_t b_post_offset;
};

// A 3 x 3 colour matrix, row by row.
struct video_color_matrix {
    int32_t matrix[3][3];
};

// Custom colour tuning: the enable word, three gain triples, and bytes the library does not read.
struct color_tune_parm_t {
    int32_t en;
    int32_t rgain_r;
    int32_t rgain_g;
    int32_t rgain_b;
    int32_t ggain_r;
    int32_t ggain_g;
    int32_t ggain_b;
    int32_t bgain_r;
    int32_t bgain_g;
    int32_t bgain_b;
    uint8_t reserved[36];
};

// The size of the HDR tone-mapping table the library sends: the package table's 600 bytes less
// the last word, which stays zero.
constexpr size_t kHdrToneMappingTableBytes = 596;

// HDR tone mapping: two values and the caller's table, of which 596 bytes are read.
struct hdr_tone_mapping_s {
    int32_t type;
    int32_t length;
    const uint8_t* table;
};

// The picture histogram, in the layout of the package's record.
struct vpp_hist_param_s {
    uint32_t sum;
    uint32_t width;
    uint32_t height;
    uint16_t gamma[64];
    uint8_t reserved[128];
    uint32_t hist[128];
    uint32_t dark[32];
    uint32_t bright[32];
};

// The video histogram summary.
struct ve_hist_s {
    uint32_t sum;
    uint32_t width;
    uint32_t height;
    uint32_t ave;
};

// HDR metadata in the library's own type (its overload of getHDRMetadata does nothing).
struct hdr_metadata_info_s {
    uint8_t metadata[48];
    uint32_t flags;
};

// The optical record of the LCD device control: fifteen words.
struct lcd_optical_info_s {
    uint32_t words[15];
};

// A colour-matrix coefficient record, copied whole.
struct vpp_mtx_info_s {
    int32_t words[10];
};

// The SPD infoframe of an HDMI source, as transact command 0 returns it.
struct spd_infoframe_st {
    uint8_t pkttype;
    uint8_t ver;
    uint8_t len;
    uint8_t checksum;
    uint8_t vendor_name[8];
    uint8_t vendor_desc[16];
    uint8_t source_info;
    uint8_t padding[3];
};

namespace tvhal_agent_types_check {
namespace pkg = ::vendor::quorvel::hardware::tvhalserver::V1_0;
static_assert(sizeof(vpp_gamma_curve_e) == 4 && sizeof(_GAMMA_LUMINANCE) == 4 &&
                      sizeof(eotf_type_e) == 4 && sizeof(PANEL_MIRROR_MODE) == 4 &&
                      sizeof(tv_source_input_e) == 4 && sizeof(tvin_port_e) == 4,
              "the library's enums are 32 bits, as the package's");
static_assert(sizeof(tcon_rgb_ogo_s) == sizeof(pkg::tcon_rgb_ogo_s_hidl) && sizeof(tcon_rgb_ogo_s) == 40, "");
static_assert(sizeof(video_color_matrix) == sizeof(pkg::video_color_matrix_hidl) &&
                      sizeof(video_color_matrix) == 36, "");
static_assert(sizeof(color_tune_parm_t) == sizeof(pkg::color_tune_parm_s_hidl) &&
                      sizeof(color_tune_parm_t) == 76, "");
static_assert(offsetof(color_tune_parm_t, bgain_b) == 36, "");
static_assert(kHdrToneMappingTableBytes + 4 == sizeof(pkg::vpp_hdr_tone_mapping_t_hidl::table), "");
static_assert(sizeof(vpp_hist_param_s) == sizeof(pkg::vpp_hist_param_s_hidl) &&
                      sizeof(vpp_hist_param_s) == 1036, "");
static_assert(offsetof(vpp_hist_param_s, gamma) == 12 && offsetof(vpp_hist_param_s, reserved) == 140 &&
                      offsetof(vpp_hist_param_s, hist) == 268 && offsetof(vpp_hist_param_s, dark) == 780 &&
                      offsetof(vpp_hist_param_s, bright) == 908, "");
static_assert(sizeof(ve_hist_s) == sizeof(pkg::ve_hist_t_hidl) && sizeof(ve_hist_s) == 16, "");
static_assert(sizeof(hdr_metadata_info_s) == sizeof(pkg::hdr_metadata_info_t_hidl) &&
                      sizeof(hdr_metadata_info_s) == 52, "");
static_assert(sizeof(lcd_optical_info_s) == 60 &&
                      sizeof(lcd_optical_info_s) + 12 == sizeof(pkg::lcd_optical_info_t_hidl), "");
static_assert(sizeof(vpp_mtx_info_s) == sizeof(pkg::vpp_mtx_info_s_hidl) && sizeof(vpp_mtx_info_s) == 40, "");
static_assert(sizeof(spd_infoframe_st) == 32 && offsetof(spd_infoframe_st, vendor_name) == 4 &&
                      offsetof(spd_infoframe_st, vendor_desc) == 12 &&
                      offsetof(spd_infoframe_st, source_info) == 28, "");
}  // namespace tvhal_agent_types_check
