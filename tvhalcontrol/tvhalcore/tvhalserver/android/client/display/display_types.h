// The library's own types of the video, panel, platform and power managers. Enums carry the
// package enum's value (the server gives them their meaning); records have the layout of the
// package struct they mirror, pinned below, and the managers copy them member by member.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vendor/quorvel/hardware/tvhalserver/1.0/types.h>

#include "agent_types.h"

// ---- Enums passed on as the package's of the same value ----
enum Video_Screen_Mode_e : int32_t { VIDEO_SCREEN_MODE_NORMAL = 0 };
enum tvin_sig_fmt_e : int32_t { TVIN_SIG_FMT_NULL = 0 };
enum tvin_color_range_e : int32_t { TVIN_COLOR_RANGE_AUTO = 0 };
enum tv_qvvecm_matrix_set_type_e : int32_t { TV_QVVECM_MATRIX_DEFAULT = 0 };
enum DISPLAY_FreerunVfreq : int32_t {
    DISPLAY_FREERUN_VFREQ_50HZ = 0,
    DISPLAY_FREERUN_VFREQ_60HZ = 1,
    // No usable frequency: the agent's value when the server did not answer.
    DISPLAY_FREERUN_VFREQ_NONE = 8,
};
enum DISPLAY_PixelClockMode : int32_t { DISPLAY_PIXEL_CLOCK_MODE_DEFAULT = 0 };
enum PANEL_BACKLIGHT_PANEL_INDEX : int32_t { PANEL_BACKLIGHT_PANEL_INDEX_0 = 0 };
enum PANEL_LCD_PANEL_INDEX : int32_t { PANEL_LCD_PANEL_INDEX_0 = 0 };
enum PANEL_BACKLIGHT_MODE : int32_t { PANEL_BACKLIGHT_MODE_DEFAULT = 0 };
enum PANEL_BACKLIGHT_DIMINGTYPE : int32_t { PANEL_BACKLIGHT_DIMINGTYPE_DEFAULT = 0 };
enum EN_BACKLIGHT_OFF_POLICY : int32_t { BACKLIGHT_OFF_POLICY_DEFAULT = 0 };
enum POWER_LED_PERIOD : int32_t { POWER_LED_PERIOD_DEFAULT = 0 };
enum POWER_LED_STATUS : int32_t { POWER_LED_STATUS_OFF = 0 };
enum POWER_SUPPORT_MODE_T : int32_t { POWER_SUPPORT_MODE_DEFAULT = 0 };
enum POWER_OFF_TYPE_T : int32_t { POWER_OFF_TYPE_DEFAULT = 0 };
enum POWER_KEYPAD_WAKEUP_METHOD : int32_t { POWER_KEYPAD_WAKEUP_DEFAULT = 0 };
enum POWER_IR_WAKEUP_METHOD : int32_t { POWER_IR_WAKEUP_DEFAULT = 0 };
enum POWER_EMITTING_LIGHT_DEVICE : int32_t { POWER_EMITTING_LIGHT_DEVICE_DEFAULT = 0 };
enum POWER_EMITTING_LIGHT_PERIOD : int32_t { POWER_EMITTING_LIGHT_PERIOD_DEFAULT = 0 };
enum POWER_EMITTING_LIGHT_STATUS : int32_t { POWER_EMITTING_LIGHT_STATUS_DEFAULT = 0 };
enum ConstCharforSysFsNodeIndex : int32_t {
    // The node of the current display mode ("1080p60hz" and the like).
    DISPLAY_MODE = 58,
};

// ---- Enums of operations that answer by themselves ----
enum Video_Path_Set_Cmd_e : int32_t { VIDEO_PATH_SET_CMD_DEFAULT = 0 };
enum Video_Path_Class_e : int32_t { VIDEO_PATH_CLASS_DEFAULT = 0 };
enum tvafe_cvbs_video_e : int32_t { TVAFE_CVBS_VIDEO_UNLOCKED = 0 };
enum tv_path_type_e : int32_t { TV_PATH_TYPE_DEFAULT = 0 };

// ---- Records ----

// The panel: name, id, size, model, type and flags.
struct ST_PANEL_INFO_T {
    uint8_t name[128];
    uint64_t id;
    uint32_t width;
    uint32_t height;
    uint8_t model[128];
    uint32_t type;
    uint32_t flags;
};

// The signal: transfer format, signal format, bytes the library passes on, colour format and
// frame rate.
struct tvin_info_s {
    uint32_t trans_fmt;
    uint32_t fmt;
    uint8_t info[24];
    uint32_t cfmt;
    uint16_t fps;
    uint8_t reserved[2];
};

struct tvin_frontend_info_s {
    uint8_t info[16];
    uint32_t fps;
    uint32_t flags;
};

// The latency mode: a 16-bit mode and a 32-bit content type, as the package defines them.
struct tvin_latency_s {
    uint16_t allm_mode;
    uint8_t reserved[2];
    uint32_t it_content;
};

// The input timing; the video manager fills only bytes 14 to 17.
struct tvin_format_s {
    uint8_t format[56];
};

struct tvin_rect_s {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// VRR information: the status word, then mapping, local dimming and native colour.
struct vdin_vrr_freesync_param_s {
    uint32_t status;
    uint8_t mapping;
    uint8_t localdimming;
    uint8_t nativecolor;
    uint8_t reserved;
};

// A power-on time: two words, as the package takes them.
struct POWER_TIME_T {
    uint32_t words[2];
};

// Records of operations that answer by themselves; never looked into.
struct tvin_parm_s {
    uint32_t words[8];
};
struct vdin_event_info_s {
    uint32_t words[4];
};

namespace tvhal_display_types_check {
namespace pkg = ::vendor::quorvel::hardware::tvhalserver::V1_0;
static_assert(sizeof(ST_PANEL_INFO_T) == sizeof(pkg::ST_PANEL_INFO_T_hidl) &&
                      offsetof(ST_PANEL_INFO_T, id) == 128 && offsetof(ST_PANEL_INFO_T, model) == 144 &&
                      offsetof(ST_PANEL_INFO_T, flags) == 276, "");
static_assert(sizeof(tvin_info_s) == sizeof(pkg::tvin_info_t_hidl) && offsetof(tvin_info_s, cfmt) == 32 &&
                      offsetof(tvin_info_s, fps) == 36, "");
static_assert(sizeof(tvin_frontend_info_s) == sizeof(pkg::tvin_frontend_info_t_hidl) &&
                      offsetof(tvin_frontend_info_s, fps) == 16, "");
static_assert(sizeof(tvin_latency_s) == sizeof(pkg::tvin_latency_t_hidl) &&
                      offsetof(tvin_latency_s, it_content) == 4, "");
static_assert(sizeof(tvin_format_s) == sizeof(pkg::tvin_format_t_hidl), "");
static_assert(sizeof(tvin_rect_s) == sizeof(pkg::tvin_rect_s_hidl), "");
static_assert(sizeof(vdin_vrr_freesync_param_s) == sizeof(pkg::vdin_vrr_info_t_hidl) &&
                      offsetof(vdin_vrr_freesync_param_s, mapping) == 4 &&
                      offsetof(vdin_vrr_freesync_param_s, nativecolor) == 6, "");
static_assert(sizeof(POWER_TIME_T) == sizeof(pkg::POWER_TIME_T_hidl), "");
}  // namespace tvhal_display_types_check
