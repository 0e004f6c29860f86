// DBC state and picture-register writers: the flags the events set, the UI-to-register curves
// and the writers that put brightness, contrast, saturation and OSD contrast into the registers.
#pragma once

#include <stdint.h>

#include <array>

#include "alg_shared.h"

#define ALG_CURVE_POINTS 5

// Register values at UI 0, 25, 50, 75 and 100.
typedef std::array<alg_shared<uint8_t>, ALG_CURVE_POINTS> alg_curve5;

// A curve query: the UI (or register) value, then the points at UI 0, 25, 50, 75 and 100.
struct alg_curve_query {
    uint8_t value;
    uint8_t points[ALG_CURVE_POINTS];
};

// Five curve slots per source, in this order.
struct alg_video_basic_parameters {
    uint8_t brightness[ALG_CURVE_POINTS];
    uint8_t contrast[ALG_CURVE_POINTS];
    uint8_t saturation[ALG_CURVE_POINTS];
    uint8_t tint[ALG_CURVE_POINTS];
    uint8_t sharpness[ALG_CURVE_POINTS];
};

#define ALG_COUNTRY_NAME_BYTES 64

extern "C" {

extern alg_shared<bool> b_backlight_constant_scene;
extern alg_shared<bool> b_scan_channel;
extern alg_shared<bool> b_change_channel;
extern alg_shared<bool> g_change_channel_skip;
extern alg_shared<uint8_t> g_quick_adjust_contrast_flag;
extern alg_shared<bool> bBacklightOff;
extern alg_shared<bool> g_signal_connect;
extern alg_shared<bool> g_signal_mute;
extern alg_shared<uint32_t> g_dbc_device_id;
extern alg_shared<uint32_t> g_dbc_window_id;
extern alg_curve5 g_contrast_curve;

uint8_t alg_dbc_get_dbc_mode(void);
bool alg_dbc_is_backlight_constant_scene(void);
void alg_dbc_set_backlight_constant_scene(bool state);
bool alg_dbc_is_scan_channel(void);
void alg_dbc_set_channel_scan_status(bool state);
void alg_dbc_set_change_channel_flag(bool state);
bool alg_dbc_is_change_channel(void);
void alg_set_quick_adjust_contrast_flag(uint8_t value);
void alg_dbc_set_backlight_state(bool on);
bool alg_dbc_is_backlight_off(void);
void alg_dbc_set_device_id(uint32_t device);
uint32_t alg_dbc_get_window_id(void);
bool alg_dbc_get_ui_mix_dimming(void);
int32_t alg_video_set_boost_status(uint8_t value);

bool alg_dbc_is_source_has_signal(void);
void alg_dbc_signal_status_update(uint32_t device, int8_t connect);
void alg_dbc_audio_only_signal_status_update(void);
void alg_dbc_mute_status_update(uint32_t window, int8_t mute);
void alg_dbc_window_id_update(uint32_t window, uint32_t device);

uint8_t alg_pic_curve_interpolate(const alg_curve_query *query);
uint8_t alg_common_cal_nonlinear_curve_to_ui(const alg_curve_query *query);
uint8_t alg_dbc_get_backlight_ui_val(void);
uint8_t alg_dbc_get_backlight_reg(uint8_t ui);
uint8_t alg_dbc_get_contrast_reg(uint8_t ui);
int32_t alg_get_video_basic_parameters(uint32_t source, alg_video_basic_parameters *out);
void alg_dbc_set_brightness_reg(uint8_t value);
void alg_dbc_set_contrast_reg(uint8_t value);
void alg_dbc_set_saturation_reg(uint8_t value);
void alg_dbc_set_osd_contrast_reg(uint8_t value);
int32_t alg_dbc_update_aisr_status(uint8_t sharpness);
// Takes the full country id: ids above 255 have no code.
int32_t alg_dbc_get_country_code_name(uint32_t country, char *buffer);
bool alg_dbc_is_movie_picmode(int32_t picmode);

}  // extern "C"
