// Package types of vendor.quorvel.hardware.tvhalserver@1.0: 41 enums and 21 flat structs.
// The structs are wire layouts: each crosses as one buffer of exactly its size, so sizes and the
// offsets the client library copies from are pinned by static_assert below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

// ---- Enums. All are 32 bits; only tv_source_input_t_hidl is signed on the wire. ----

enum class Result_hidl : uint32_t {
    SUCCESS = 0,
    FAILURE = 1,
};

// Signed because SOURCE_INVALID is -1. In wire.h the Source atom is carried by I32, while the
// other enum atoms use U32. The reader casts the received number without a range check, so a value
// outside this list can reach a consumer, and a switch over it needs a default.
enum class tv_source_input_t_hidl : int32_t {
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
    // One past the last listed input: a table of SOURCE_MAX entries has indexes 0 to 12.
    // SOURCE_INVALID is -1 and must be ruled out before a value is used as an index.
    SOURCE_MAX = 13,
};

enum class ConstCharforSysFsNodeIndex_hidl : uint32_t {
    // The node of the current display mode ("1080p60hz" and the like).
    DISPLAY_MODE = 58,
};

enum class PANEL_DISPLAY_FREERUN_VFREQ_hidl : uint32_t {
    VFREQ_50HZ = 0,
    VFREQ_60HZ = 1,
    VFREQ_100HZ = 2,
    VFREQ_120HZ = 3,
    VFREQ_144HZ = 4,
    VFREQ_165HZ = 5,
    VFREQ_240HZ = 6,
    // 48 Hz is 7 and 240 Hz is 6, so the values do not sort by rate; comparing two of them with <
    // does not tell which frequency is higher.
    VFREQ_48HZ = 7,
    // No usable frequency.
    VFREQ_NONE = 8,
};

// The remaining enums pass through the system unchanged; their values belong to the TV HAL server.
enum class Color_gamut_mode_e_hidl : uint32_t {};
// With a fixed underlying type, an enum without enumerators still holds the full uint32 range, so
// the casts in wire::EnumAs lose nothing. Each name is a distinct type, so mixing up two of them
// in a call fails to compile instead of sending the wrong number.
enum class EN_BACKLIGHT_OFF_POLICY_hidl : uint32_t {};
enum class PANEL_BACKLIGHT_DIMINGTYPE_hidl : uint32_t {};
enum class PANEL_BACKLIGHT_MODE_hidl : uint32_t {};
enum class PANEL_BACKLIGHT_PANEL_INDEX_hidl : uint32_t {};
enum class PANEL_DISPLAY_PIXEL_CLOCK_MODE_hidl : uint32_t {};
enum class PANEL_LCD_PANEL_INDEX_hidl : uint32_t {};
enum class POWER_EMITTING_LIGHT_DEVICE_hidl : uint32_t {};
enum class POWER_EMITTING_LIGHT_PERIOD_hidl : uint32_t {};
enum class POWER_EMITTING_LIGHT_STATUS_hidl : uint32_t {};
enum class POWER_LED_PERIOD_hidl : uint32_t {};
enum class POWER_LED_STATUS_hidl : uint32_t {};
enum class POWER_OFF_TYPE_T_hidl : uint32_t {};
enum class POWER_SUPPORT_MODE_T_hidl : uint32_t {};
enum class Video_Screen_Mode_t_hidl : uint32_t {};
enum class di_deblock_mode_e_hidl : uint32_t {};
enum class di_demosquito_mode_e_hidl : uint32_t {};
enum class e_signal_status_t_hidl : uint32_t {};
enum class eotf_type_e_hidl : uint32_t {};
enum class gamma_luminance_e_hidl : uint32_t {};
enum class hdmi_feature_support_type_e_hidl : uint32_t {};
enum class hdr_type_e_hidl : uint32_t {};
enum class local_contrast_mode_e_hidl : uint32_t {};
enum class zhal_cam_interrupt_mode_hidl : uint32_t {};
enum class tv_qvvecm_matrix_set_type_t_hidl : uint32_t {};
enum class tvafe_cvbs_video_hidl : uint32_t {};
enum class tvin_color_range_t_hidl : uint32_t {};
enum class tvin_sig_fmt_e_hidl : uint32_t {};
enum class v4l2_status_hidl : uint32_t {};
enum class ve_dnlp_state_t_hidl : uint32_t {};
enum class ve_pq_timing_type_t_hidl : uint32_t {};
enum class vpp_3dlut_index_e_hidl : uint32_t {};
enum class vpp_color_baselevel_e_hidl : uint32_t {};
enum class vpp_color_baselevel_t_hidl : uint32_t {};
enum class vpp_gamma_curve_e_hidl : uint32_t {};
enum class vpp_noise_reduction_mode_e_hidl : uint32_t {};
enum class vpp_xvycc_mode_e_hidl : uint32_t {};

// ---- Flat structs: no pointers inside, fixed layout. ----

struct POWER_TIME_T_hidl {
    uint32_t words[2];
};

// The sizes add up without padding: 128 + 8 + 4 + 4 + 128 + 4 + 4 = 280. The id starts at 128 and
// the total is 35 * 8, so an 8-byte alignment of uint64_t opens no gap inside or at the end.
struct ST_PANEL_INFO_T_hidl {
    uint8_t name[128];
    uint64_t id;
    uint32_t width;
    uint32_t height;
    uint8_t model[128];
    uint32_t type;
    uint32_t flags;
};

struct color_tune_parm_s_hidl {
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
    // Ten int32 fields take 40 bytes and these 36 bring the total to 76. A field added in this
    // room must shrink the array by its own size, or the size check fails.
    uint8_t reserved[36];
};

struct hdr_metadata_info_t_hidl {
    uint8_t metadata[48];
    uint32_t flags;
};

struct lcd_optical_info_t_hidl {
    uint8_t info[60];
    uint8_t reserved[12];
};

struct source_input_param_s_hidl {
    int32_t source_input;
    int32_t sig_fmt;
    int32_t trans_fmt;
};

struct tcon_rgb_ogo_s_hidl {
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

struct tvin_format_t_hidl {
    uint8_t format[56];
};

struct tvin_frontend_info_t_hidl {
    uint8_t info[16];
    uint32_t fps;
    uint32_t flags;
};

struct tvin_info_t_hidl {
    uint32_t trans_fmt;
    uint32_t fmt;
    uint8_t info[24];
    uint32_t cfmt;
    uint16_t fps;
    // Names bytes 38 and 39, which would otherwise be tail padding, since the uint32_t members
    // round the size up to 40. As a member they can be set like the other fields; padding would
    // cross the wire with unspecified content.
    uint8_t reserved[2];
};

struct tvin_latency_t_hidl {
    uint16_t allm_mode;
    // Fills the gap after the 16-bit field, so that it_content, which needs a multiple of 4,
    // starts at 4 with no hidden padding.
    uint8_t reserved[2];
    uint32_t it_content;
};

struct tvin_rect_s_hidl {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

struct v4l2_analog_parameters_hidl {
    uint32_t frequency;
    uint32_t audmode;
    uint32_t soundsys;
    // The three fields before it end at 12. This word puts std at 16 both on ABIs that align
    // uint64_t to 8 and on those that align it to 4, so the two sides of a call agree on the
    // layout.
    uint32_t reserved0;
    uint64_t std;
    uint32_t flag;
    uint32_t afc_range;
    uint32_t reserved[2];
};

struct v4l2_tune_status_hidl {
    uint32_t lock_status;
    uint32_t afc;
    uint32_t reserved[6];
};

struct vdin_vrr_info_t_hidl {
    uint32_t status;
    uint8_t mapping;
    uint8_t local_dimming;
    uint8_t native_color;
    uint8_t reserved;
};

struct ve_hist_t_hidl {
    uint32_t sum;
    uint32_t width;
    uint32_t height;
    uint32_t ave;
};

struct video_color_matrix_hidl {
    // Row-major: matrix[r][c] lies at byte 4 * (3 * r + c), so matrix[1][2] is at 20. Nine values
    // make 36 bytes.
    int32_t matrix[3][3];
};

struct vpp_hdr_tone_mapping_t_hidl {
    uint32_t type;
    // The struct crosses with all 600 table bytes whatever length holds, and the type itself sets
    // no upper limit on length, so a reader must check it against the table before using it as a
    // bound.
    uint32_t length;
    uint8_t table[600];
};

// Three uint32 fields take 12 bytes, then gamma takes 64 * 2 = 128 up to 140, reserved 128 up to
// 268, hist 128 * 4 = 512 up to 780, dark 128 up to 908 and bright 128 up to 1036. Changing one
// array length moves what comes after it.
struct vpp_hist_param_s_hidl {
    uint32_t sum;
    uint32_t width;
    uint32_t height;
    uint16_t gamma[64];
    uint8_t reserved[128];
    uint32_t hist[128];
    uint32_t dark[32];
    uint32_t bright[32];
};

struct vpp_mtx_info_s_hidl {
    int32_t words[10];
};

struct vpp_pq_para_t_hidl {
    int32_t values[7];
};

// ---- The type lists the checks below and the marshalling templates walk. ----

#define TVHAL_ENUM_TYPES(X)                                                                        \
    X(Color_gamut_mode_e_hidl) X(ConstCharforSysFsNodeIndex_hidl) X(EN_BACKLIGHT_OFF_POLICY_hidl)  \
    X(PANEL_BACKLIGHT_DIMINGTYPE_hidl) X(PANEL_BACKLIGHT_MODE_hidl)                                \
    X(PANEL_BACKLIGHT_PANEL_INDEX_hidl) X(PANEL_DISPLAY_FREERUN_VFREQ_hidl)                        \
    X(PANEL_DISPLAY_PIXEL_CLOCK_MODE_hidl) X(PANEL_LCD_PANEL_INDEX_hidl)                           \
    X(POWER_EMITTING_LIGHT_DEVICE_hidl) X(POWER_EMITTING_LIGHT_PERIOD_hidl)                        \
    X(POWER_EMITTING_LIGHT_STATUS_hidl) X(POWER_LED_PERIOD_hidl) X(POWER_LED_STATUS_hidl)          \
    X(POWER_OFF_TYPE_T_hidl) X(POWER_SUPPORT_MODE_T_hidl) X(Result_hidl)                           \
    X(Video_Screen_Mode_t_hidl) X(di_deblock_mode_e_hidl) X(di_demosquito_mode_e_hidl)             \
    X(e_signal_status_t_hidl) X(eotf_type_e_hidl) X(gamma_luminance_e_hidl)                        \
    X(hdmi_feature_support_type_e_hidl) X(hdr_type_e_hidl) X(local_contrast_mode_e_hidl)           \
    X(zhal_cam_interrupt_mode_hidl) X(tv_qvvecm_matrix_set_type_t_hidl) X(tv_source_input_t_hidl)  \
    X(tvafe_cvbs_video_hidl) X(tvin_color_range_t_hidl) X(tvin_sig_fmt_e_hidl) X(v4l2_status_hidl) \
    X(ve_dnlp_state_t_hidl) X(ve_pq_timing_type_t_hidl) X(vpp_3dlut_index_e_hidl)                  \
    X(vpp_color_baselevel_e_hidl) X(vpp_color_baselevel_t_hidl) X(vpp_gamma_curve_e_hidl)          \
    X(vpp_noise_reduction_mode_e_hidl) X(vpp_xvycc_mode_e_hidl)

// X(type, size in bytes)
#define TVHAL_STRUCT_TYPES(X)                                                                      \
    X(POWER_TIME_T_hidl, 8) X(ST_PANEL_INFO_T_hidl, 280) X(color_tune_parm_s_hidl, 76)             \
    X(hdr_metadata_info_t_hidl, 52) X(lcd_optical_info_t_hidl, 72)                                 \
    X(source_input_param_s_hidl, 12) X(tcon_rgb_ogo_s_hidl, 40) X(tvin_format_t_hidl, 56)          \
    X(tvin_frontend_info_t_hidl, 24) X(tvin_info_t_hidl, 40) X(tvin_latency_t_hidl, 8)             \
    X(tvin_rect_s_hidl, 16) X(v4l2_analog_parameters_hidl, 40) X(v4l2_tune_status_hidl, 32)        \
    X(vdin_vrr_info_t_hidl, 8) X(ve_hist_t_hidl, 16) X(video_color_matrix_hidl, 36)                \
    X(vpp_hdr_tone_mapping_t_hidl, 608) X(vpp_hist_param_s_hidl, 1036) X(vpp_mtx_info_s_hidl, 40)  \
    X(vpp_pq_para_t_hidl, 28)

namespace types_check {
// Variadic because the two lists differ in shape: enum entries pass one argument and struct
// entries pass two. Each entry turns into +1.
#define TVHAL_COUNT_ONE(...) +1
constexpr int kEnumCount = 0 TVHAL_ENUM_TYPES(TVHAL_COUNT_ONE);
constexpr int kStructCount = 0 TVHAL_STRUCT_TYPES(TVHAL_COUNT_ONE);
#undef TVHAL_COUNT_ONE
// These counts see only the lists. A type declared above but left out of its list gets neither a
// count nor a size check, so add a new type in both places and raise the number here and in the
// total.
static_assert(kEnumCount == 41, "the package declares 41 enums");
static_assert(kStructCount == 21, "the package declares 21 flat structs");
static_assert(kEnumCount + kStructCount == 62, "62 package types in all");

// The semicolon belongs to the macro because the list entries stand side by side with no
// separator.
#define TVHAL_CHECK_ENUM(type) static_assert(sizeof(type) == 4, #type " is 32 bits wide");
TVHAL_ENUM_TYPES(TVHAL_CHECK_ENUM)
#undef TVHAL_CHECK_ENUM
static_assert(std::is_signed<std::underlying_type_t<tv_source_input_t_hidl>>::value,
              "the input source travels as int32");
// The width check cannot tell int32 from uint32, hence these separate checks of the sign.
static_assert(std::is_unsigned<std::underlying_type_t<Result_hidl>>::value, "enums travel as uint32");

#define TVHAL_CHECK_STRUCT(type, size) static_assert(sizeof(type) == (size), #type " keeps its wire size");
TVHAL_STRUCT_TYPES(TVHAL_CHECK_STRUCT)
#undef TVHAL_CHECK_STRUCT
}  // namespace types_check

// Offsets the client library copies from.
static_assert(offsetof(ST_PANEL_INFO_T_hidl, id) == 128, "");
// Size checks alone miss a swap of equal fields: exchanging width and height would keep 280 bytes
// but put width at 140, and this line would stop the build.
static_assert(offsetof(ST_PANEL_INFO_T_hidl, width) == 136, "");
static_assert(offsetof(ST_PANEL_INFO_T_hidl, height) == 140, "");
static_assert(offsetof(ST_PANEL_INFO_T_hidl, model) == 144, "");
static_assert(offsetof(ST_PANEL_INFO_T_hidl, type) == 272, "");
static_assert(offsetof(ST_PANEL_INFO_T_hidl, flags) == 276, "");
static_assert(offsetof(color_tune_parm_s_hidl, rgain_r) == 4, "");
static_assert(offsetof(color_tune_parm_s_hidl, ggain_r) == 16, "");
static_assert(offsetof(color_tune_parm_s_hidl, bgain_r) == 28, "");
static_assert(offsetof(color_tune_parm_s_hidl, bgain_b) == 36, "");
static_assert(offsetof(color_tune_parm_s_hidl, reserved) == 40, "");
static_assert(offsetof(hdr_metadata_info_t_hidl, flags) == 48, "");
static_assert(offsetof(lcd_optical_info_t_hidl, reserved) == 60, "");
static_assert(offsetof(source_input_param_s_hidl, sig_fmt) == 4, "");
static_assert(offsetof(source_input_param_s_hidl, trans_fmt) == 8, "");
static_assert(offsetof(tvin_frontend_info_t_hidl, fps) == 16, "");
static_assert(offsetof(tvin_frontend_info_t_hidl, flags) == 20, "");
static_assert(offsetof(tvin_info_t_hidl, fmt) == 4, "");
static_assert(offsetof(tvin_info_t_hidl, cfmt) == 32, "");
static_assert(offsetof(tvin_info_t_hidl, fps) == 36, "");
static_assert(offsetof(tvin_info_t_hidl, reserved) == 38, "");
static_assert(offsetof(tvin_latency_t_hidl, it_content) == 4, "");
static_assert(offsetof(vdin_vrr_info_t_hidl, mapping) == 4, "");
static_assert(offsetof(vdin_vrr_info_t_hidl, local_dimming) == 5, "");
static_assert(offsetof(vdin_vrr_info_t_hidl, native_color) == 6, "");
static_assert(offsetof(vpp_hdr_tone_mapping_t_hidl, length) == 4, "");
static_assert(offsetof(vpp_hdr_tone_mapping_t_hidl, table) == 8, "");
static_assert(offsetof(vpp_hist_param_s_hidl, gamma) == 12, "");
static_assert(offsetof(vpp_hist_param_s_hidl, reserved) == 140, "");
static_assert(offsetof(vpp_hist_param_s_hidl, hist) == 268, "");
static_assert(offsetof(vpp_hist_param_s_hidl, dark) == 780, "");
static_assert(offsetof(vpp_hist_param_s_hidl, bright) == 908, "");
// sizeof does not evaluate its operand, so naming the member without an object is allowed;
// matrix[0] is one int32_t[3] row.
static_assert(sizeof(video_color_matrix_hidl::matrix[0]) == 12, "rows of three 32-bit values");


}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
