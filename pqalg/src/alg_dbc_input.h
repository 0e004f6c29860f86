// DBC input parameters: what the middleware last told the engine, the setters the events call,
// the getters the engine threads read, the DBC control flags and the per-country DBC curve.
#pragma once

#include <stdint.h>

#include "alg_shared.h"

// Holds the state that links the event setters to the engine in four records: the input as
// received, the UI values as applied, the control flags and the country curve. A setter fills the
// first and, for settings that act at once, an update function carries the value into the second.
// The loader seeds the applied values from the stored input, so input set earlier is taken over
// when the configuration is read. Functions and variables have C linkage, so names cannot be
// overloaded.
#define ALG_DBC_FACTORY_PARAM_BYTES 12
// Must equal the number of points in ALG_DBC_CURVE_POINT_FIELDS; alg_set_dbc_factory_param checks
// this when it is compiled.
#define ALG_DBC_FACTORY_CURVE_BYTES 10

// The members are shared one by one and no lock spans the record, so two members read in turn may
// stem from different events.
struct alg_dbc_input_param {
    alg_shared<uint32_t> dbc_level;
    alg_shared<uint32_t> backlight;
    alg_shared<uint32_t> contrast;
    alg_shared<int32_t> osd_contrast;
    alg_shared<uint32_t> mixdimming_onoff;
    alg_shared<uint32_t> saturation;
    alg_shared<uint32_t> sharpness;
    alg_shared<bool> lightsensor_onoff;
    alg_shared<uint32_t> input_device;
    alg_shared<uint32_t> country;
    // The DBC mode after mapping, not the middleware number.
    alg_shared<uint32_t> picmode;
    alg_shared<uint32_t> black_stretch;
    // Plain bytes, unlike the other members, and copied as a block by alg_get_dbc_factory_param.
    uint8_t factory_param[ALG_DBC_FACTORY_PARAM_BYTES];
    // Zero is off and any other number is on; the getter reduces it to 0 or 1.
    alg_shared<uint32_t> rgbsensor_onoff;
    alg_shared<uint32_t> rgbcontentadpt_onoff;
    alg_shared<uint32_t> color_temp;
    alg_shared<int32_t> str_onoff;
    alg_shared<uint32_t> bfi_onoff;
    alg_shared<uint32_t> brightness;
    alg_shared<int32_t> video_status;
    alg_shared<bool> p_mode;
    alg_shared<bool> warm_mode;
    alg_shared<bool> pq_init_status;
    alg_shared<bool> pq_hot_load_status;
};

// UI values as last applied. ui_backlight is 255 while the Dolby backlight is held.
struct alg_dbc_ui_value {
    alg_shared<uint8_t> ui_backlight;
    alg_shared<uint8_t> ui_contrast;
    alg_shared<uint8_t> ui_brightness;
    alg_shared<bool> b_mix_dimming;
    // The state last handled. alg_dbc_update_mix_dimmming compares it with b_mix_dimming to detect
    // a switch and makes the two equal again before it returns.
    alg_shared<bool> b_mix_dimming_pre;
    alg_shared<uint8_t> ui_saturation;
};

struct alg_dbc_ctrl_flag {
    alg_shared<uint8_t> b_hdr;
    alg_shared<uint8_t> b_mix_dimming_demo;
    alg_shared<uint8_t> b_fixed_backlight;
    alg_shared<uint8_t> b_dolby;
    // Filled from an 8-bit argument, so it stays within 0 to 255 when set through
    // alg_dbc_switch_update.
    alg_shared<uint32_t> e_dbc_switch;
    alg_shared<uint8_t> b_ls_gain_reset;
};

// Filled from country keys in the ini by alg_get_dbc_special_courtry_param, each value cut to 8
// bits.
struct alg_dbc_special_curve {
    alg_shared<uint8_t> ui1_low_a1;
    alg_shared<uint8_t> ui1_low_a1_bl;
    alg_shared<uint8_t> ui1_low_k;
    alg_shared<uint8_t> ui1_low_a2;
    alg_shared<uint8_t> ui1_low_bp;
    alg_shared<uint8_t> ui1_high_a1;
    alg_shared<uint8_t> ui1_high_a1_bl;
    alg_shared<uint8_t> ui1_high_k;
    alg_shared<uint8_t> ui1_high_a2;
    alg_shared<uint8_t> ui1_high_bp;
    // Derived, not read: true exactly when the loaded ui1_low_bp is not 0.
    alg_shared<bool> b_special;
};

extern "C" {

extern alg_dbc_input_param g_dbc_input_param;
extern alg_dbc_ui_value dbc_ui_value;
extern alg_dbc_ctrl_flag gt_ctrl_flag;
extern alg_dbc_special_curve dbc_special_curve;

extern alg_shared<bool> g_bl_ui_changed;
extern alg_shared<bool> g_contrast_ui_changed;
extern alg_shared<bool> g_color_temp_reset_request;
extern alg_shared<int32_t> CT_Delta;
extern alg_shared<bool> g_yq5730_data_pending;
extern alg_shared<uint8_t> uilPrePicMode;
extern alg_shared<bool> bGreenEnergySaving;
extern alg_shared<uint8_t> g_GreenEnergySavingBK;
// Starts at 3 and becomes 0 or 1 with the first change of str_onoff.
extern alg_shared<int32_t> suspend_flag_for_dbc;
extern alg_shared<bool> g_dynamic_range_changed;
extern alg_shared<bool> b_light_sensor_support;
extern alg_shared<bool> b_rgb_sensor_support;
extern alg_shared<uint32_t> g_dbc_mgr_sleep_time;
// Raised together with the refresh flag below when control mode 15 arrives.
extern alg_shared<uint8_t> g_dolby_exit_pending;
extern alg_shared<uint8_t> g_dolby_refresh_pending;

void alg_set_dbc_level(uint32_t value);
void alg_set_dbc_backlight(uint32_t value);
void alg_set_dbc_contrast(uint32_t value);
void alg_set_osd_contrast(int32_t value);
void alg_set_dbc_mixdimming(uint32_t value);
void alg_set_dbc_saturation(uint32_t value);
void alg_set_dbc_sharpness(uint32_t value);
void alg_set_dbc_lightsensor_onoff(uint32_t value);
void alg_set_dbc_inputsource(uint32_t value);
void alg_set_dbc_country(uint32_t value);
// Takes a middleware number; alg_get_dbc_picmode returns the mapped one, so feeding the getter's
// result back in would map it twice.
void alg_set_dbc_picmode(int32_t middleware_mode);
void alg_set_dbc_black_stretch(uint32_t value);
void alg_set_dbc_rgbsensor(int32_t value);
void alg_set_dbc_rgbcontentadpt(uint32_t value);
void alg_set_dbc_color_temp(uint32_t value);
void alg_set_dbc_str_onoff(uint32_t value);
void alg_set_dbc_bfi_onoff(uint32_t value);
void alg_set_dbc_brightness(uint32_t value);
void alg_set_dbc_video_status(int32_t value);
void alg_set_p_mode(uint32_t value);
void alg_set_warm_mode(uint32_t value);
void alg_set_pq_init_status(uint32_t value);
void alg_set_pq_hot_load_status(uint32_t value);
void alg_set_green_enery_saving_onoff(uint32_t value);
void alg_set_green_enery_saving_backlight(int32_t value);
// Reads 10 bytes, while alg_get_dbc_factory_param writes 12, so one buffer serving both needs the
// larger size.
void alg_set_dbc_factory_param(const uint8_t *curve);
void alg_set_dynamic_range_changed(uint32_t value);
void alg_set_dbc_mgr_sleep_time(uint32_t value);
int32_t alg_set_dbc_run_state(int32_t value);
void alg_set_dbc_lightsensor(uint16_t a, uint16_t b);
void alg_get_dbc_lightsensor_back(uint32_t value);

uint32_t alg_get_dbc_level(void);
uint32_t alg_get_dbc_backlight(void);
uint32_t alg_get_dbc_contrast(void);
uint32_t alg_get_dbc_mixdimming(void);
uint32_t alg_get_dbc_saturation(void);
uint32_t alg_get_dbc_sharpness(void);
bool alg_get_dbc_lightsensor_onoff(void);
uint32_t alg_get_dbc_inputsource(void);
uint32_t alg_get_dbc_country(void);
uint32_t alg_get_dbc_picmode(void);
uint32_t alg_get_dbc_black_stretch(void);
uint32_t alg_get_dbc_brightness(void);
int32_t alg_get_dbc_video_status(void);
bool alg_get_p_mode(void);
bool alg_get_warm_mode(void);
bool alg_get_pq_init_status(void);
bool alg_get_pq_hot_load_status(void);
uint32_t alg_get_dbc_mgr_sleep_time(void);
int32_t alg_get_dbc_run_state(void);
uint32_t alg_get_dbc_rgbsensor_onoff(void);
uint32_t alg_get_dbc_rgbcontentadpt_onoff(void);
void alg_get_dbc_factory_param(uint8_t *out);

int32_t alg_dbc_switch_update(uint8_t value);
// Returns 1 when the level is above 100 and 0 when it was taken over or replaced by the Dolby
// hold.
int32_t alg_dbc_update_backlight(uint8_t value);
int32_t alg_dbc_update_contrast(uint8_t value);
// Returns 1 when called before the engine has started, in which case the state is recorded without
// touching the backlight.
int32_t alg_dbc_update_mix_dimmming(uint8_t value);
int32_t alg_dbc_update_saturation(uint8_t value);
int32_t alg_dbc_update_brightness(uint8_t value);
int32_t alg_dbc_update_sharpness(uint8_t value);
// Needs the country stored beforehand; call it again whenever the ini may have changed.
void alg_get_dbc_special_courtry_param(void);
uint32_t alg_dbc_picmode_mapping(int32_t middleware_mode);
int32_t alg_dbc_ctrl_state(uint32_t mode);
void alg_dbc_lightsensor_init(void);

}  // extern "C"
