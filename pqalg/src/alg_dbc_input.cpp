// DBC input parameters: the setters the PQ-service and TV-HAL events call, the getters the
// engine's threads read, the control-state operation and the start-up sensor query.
#define LOG_TAG "zeppqalg"

#include "alg_dbc_input.h"

#include <log/log.h>
#include <zutils/zos_pq.h>

#include <stdio.h>
#include <string.h>

#include "alg_config.h"
#include "alg_dbc_config.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_runtime.h"
#include "alg_dbc_state.h"
#include "alg_dimming.h"
#include "alg_hdr_param.h"
#include "alg_light_sensor.h"
#include "alg_osd_contrast.h"
#include "alg_state.h"

// Keeps the last value of each DBC setting an event delivers in g_dbc_input_param, and for the
// settings that act at once passes the low 8 bits on to an update function. The update functions
// record the applied value in dbc_ui_value and, where a mode or setting calls for it, write
// registers or backlight duty. The getters therefore give the stored input, which can differ from
// what is applied. alg_dbc_ctrl_state works on a separate record, gt_ctrl_flag, which the
// backlight and contrast updates consult or log. Code that needs both locks takes the ls mutex
// before the DBC semaphore.
#define UI_BACKLIGHT_MAX 100
// Lies above UI_BACKLIGHT_MAX, so a 255 stored by alg_dbc_update_backlight cannot be mistaken for
// a level it accepted from the user.
#define DOLBY_BACKLIGHT_HOLD 255
#define PQ_GET_LIGHT_SENSOR_SUPPORT 0
#define PQ_GET_RGB_SENSOR_SUPPORT 1

// The list is expanded once to define the variables and once to reset them, so an entry added here
// takes part in both with the same starting value; its extern line in the header is written by
// hand. The starting 3 of suspend_flag_for_dbc differs from the 0 and 1 that alg_set_dbc_str_onoff
// stores, and the starting 20 of g_dbc_mgr_sleep_time lies inside the 6 to 30 range the ini loader
// enforces.
#define DBC_INPUT_STATE(X)                                   \
    X(, alg_dbc_input_param, g_dbc_input_param, {})          \
    X(, alg_dbc_ui_value, dbc_ui_value, {})                  \
    X(, alg_dbc_ctrl_flag, gt_ctrl_flag, {})                 \
    X(, alg_dbc_special_curve, dbc_special_curve, {})        \
    X(, alg_shared<bool>, g_bl_ui_changed, false)            \
    X(, alg_shared<bool>, g_contrast_ui_changed, false)      \
    X(, alg_shared<bool>, g_color_temp_reset_request, false) \
    X(, alg_shared<int32_t>, CT_Delta, 0)                    \
    X(, alg_shared<bool>, g_yq5730_data_pending, false)      \
    X(, alg_shared<uint8_t>, uilPrePicMode, 0)               \
    X(, alg_shared<bool>, bGreenEnergySaving, false)         \
    X(, alg_shared<uint8_t>, g_GreenEnergySavingBK, 0)       \
    X(, alg_shared<int32_t>, suspend_flag_for_dbc, 3)        \
    X(, alg_shared<bool>, g_dynamic_range_changed, false)    \
    X(, alg_shared<bool>, b_light_sensor_support, false)     \
    X(, alg_shared<bool>, b_rgb_sensor_support, false)       \
    X(, alg_shared<uint32_t>, g_dbc_mgr_sleep_time, 20)      \
    X(, alg_shared<uint8_t>, g_dolby_exit_pending, 0)        \
    X(, alg_shared<uint8_t>, g_dolby_refresh_pending, 0)
DBC_INPUT_STATE(ALG_STATE_DEFINE)

void alg_state_reset_dbc_input(void) { DBC_INPUT_STATE(ALG_STATE_RESET) }

// The full value is kept for the getter, while the switch and the video boost follow from it
// inside alg_dbc_switch_update.
void alg_set_dbc_level(uint32_t value) {
    g_dbc_input_param.dbc_level = value;
    alg_dbc_switch_update(static_cast<uint8_t>(value));
    ALOGI("%s dbc_level = %d\n", __func__, value);
}

// The result of the update is not looked at. With 120 the getter returns 120 and the change flag
// is raised, while dbc_ui_value keeps its earlier level because the update accepts 0 to 100.
void alg_set_dbc_backlight(uint32_t value) {
    g_dbc_input_param.backlight = value;
    alg_dbc_update_backlight(static_cast<uint8_t>(value));
    g_bl_ui_changed = true;
    ALOGI("%s backlight = %d\n", __func__, value);
}

// The change flag goes up before the register update here, whereas the backlight setter raises its
// flag after the update.
void alg_set_dbc_contrast(uint32_t value) {
    g_dbc_input_param.contrast = value;
    g_contrast_ui_changed = true;
    alg_dbc_update_contrast(static_cast<uint8_t>(value));
    ALOGI("%s contrast = %d\n", __func__, value);
}

// Stores the value without running alg_osd_contrast_handle; the picture mode and video status
// setters are the ones here that run it.
void alg_set_osd_contrast(int32_t value) {
    ALOGI("%s osd_contrast:%d\n", __func__, value);
    g_dbc_input_param.osd_contrast = value;
}

void alg_set_dbc_mixdimming(uint32_t value) {
    g_dbc_input_param.mixdimming_onoff = value;
    alg_dbc_update_mix_dimmming(static_cast<uint8_t>(value));
    ALOGI("%s mixdimming_onoff = %d\n", __func__, value);
}

void alg_set_dbc_saturation(uint32_t value) {
    g_dbc_input_param.saturation = value;
    alg_dbc_update_saturation(static_cast<uint8_t>(value));
}

void alg_set_dbc_sharpness(uint32_t value) {
    g_dbc_input_param.sharpness = value;
    alg_dbc_update_sharpness(static_cast<uint8_t>(value));
}

// Bit 0 alone decides, so 3 switches the sensor on and 2 switches it off.
void alg_set_dbc_lightsensor_onoff(uint32_t value) {
    g_dbc_input_param.lightsensor_onoff = (value & 1u) != 0;
    ALOGI("%s lightsensor_onoff = %d\n", __func__, value & 1u);
}

void alg_set_dbc_inputsource(uint32_t value) {
    g_dbc_input_param.input_device = value;
    ALOGI("%s input_device = %d\n", __func__, value);
}

// The country has to be stored before the curve is loaded, because
// alg_get_dbc_special_courtry_param takes it from g_dbc_input_param and not from an argument.
void alg_set_dbc_country(uint32_t value) {
    g_dbc_input_param.country = value;
    ALOGI("%s country = %d\n", __func__, value);
    alg_get_dbc_special_courtry_param();
}

// Compares modes after mapping, so two middleware modes that share a DBC mode count as no change.
// Going from middleware 4 to 9 stores 36 and remembers 6 as the previous mode; going from 2 to 3
// maps to 2 both times and leaves the previous mode alone.
void alg_set_dbc_picmode(int32_t middleware_mode) {
    uint32_t mode = alg_dbc_picmode_mapping(middleware_mode);
    if (mode != g_dbc_input_param.picmode) {
        // The old mode has to be saved before the next line overwrites it.
        uilPrePicMode = static_cast<uint8_t>(g_dbc_input_param.picmode);
        g_dbc_input_param.picmode = mode;
    }
    // Set on every call, also when the mapped mode stayed the same; the OSD contrast handler below
    // likewise runs each time, after the new mode is stored.
    g_yq5730_data_pending = true;
    ALOGI("alg_set_dbc_picmode:uilPrePicMode:%d,uilCurPicMode:%d,mw mode:%d\n", static_cast<uint8_t>(uilPrePicMode),
          static_cast<uint32_t>(g_dbc_input_param.picmode), middleware_mode);
    alg_osd_contrast_handle();
}

void alg_set_dbc_black_stretch(uint32_t value) { g_dbc_input_param.black_stretch = value; }

// Any value other than 0, negative ones included, counts as on.
void alg_set_dbc_rgbsensor(int32_t value) {
    // Detects the step from on to off, so it must run before the new value is stored. A repeated 0
    // raises no further request, and switching on does not withdraw one already raised.
    if (g_dbc_input_param.rgbsensor_onoff != 0 && value == 0) {
        g_color_temp_reset_request = true;
        ALOGI("%s rgbsensor_onoff from on to off, rbg_sensor_swith_off = %d\n", __func__, 1);
    }
    g_dbc_input_param.rgbsensor_onoff = static_cast<uint32_t>(value);
    ALOGI("%s rgbsensor_onoff = %d\n", __func__, value);
}

// Content adaption stays off whatever the event asks; switching it off drops its delta.
void alg_set_dbc_rgbcontentadpt(uint32_t value) {
    g_dbc_input_param.rgbcontentadpt_onoff = 0;
    if (value == 0) CT_Delta = 0;
    ALOGI("%s rgbcontentadpt_onoff = %d\n", __func__, static_cast<uint32_t>(g_dbc_input_param.rgbcontentadpt_onoff));
}

void alg_set_dbc_color_temp(uint32_t value) {
    g_dbc_input_param.color_temp = value;
    ALOGI("%s color_temp = %d\n", __func__, value);
}

// Acts on a change of bit 0 only, so a repeated event leaves suspend_flag_for_dbc as it is. With
// str_onoff at 0 and the flag still at its starting 3, an event of 0 keeps the 3, while an event
// of 1 sets both to 1.
void alg_set_dbc_str_onoff(uint32_t value) {
    int32_t on = static_cast<int32_t>(value & 1u);
    if (on != g_dbc_input_param.str_onoff) {
        g_dbc_input_param.str_onoff = on;
        suspend_flag_for_dbc = on;
        ALOGI("%s str_onoff = %d, suspend_flag_for_dbc = %d\n", __func__, on, static_cast<int32_t>(suspend_flag_for_dbc));
    } else {
        ALOGI("%s g_dbc_input_param.str_onoff is already = %d,return!!\n", __func__, on);
    }
}

void alg_set_dbc_bfi_onoff(uint32_t value) { g_dbc_input_param.bfi_onoff = value & 1u; }

void alg_set_dbc_brightness(uint32_t value) {
    g_dbc_input_param.brightness = value;
    alg_dbc_update_brightness(static_cast<uint8_t>(value));
}

// The old status is logged before it is overwritten, and the OSD contrast handler runs after the
// store, even when the status did not change.
void alg_set_dbc_video_status(int32_t value) {
    ALOGI("%s videostatus_old = %d, videostatus_new = %d\n", __func__, static_cast<int32_t>(g_dbc_input_param.video_status),
          value);
    g_dbc_input_param.video_status = value;
    alg_osd_contrast_handle();
}

// These four flags take bit 0 of the event value, so an even number clears them and an odd number
// sets them.
void alg_set_p_mode(uint32_t value) { g_dbc_input_param.p_mode = (value & 1u) != 0; }
void alg_set_warm_mode(uint32_t value) { g_dbc_input_param.warm_mode = (value & 1u) != 0; }
void alg_set_pq_init_status(uint32_t value) { g_dbc_input_param.pq_init_status = (value & 1u) != 0; }
void alg_set_pq_hot_load_status(uint32_t value) { g_dbc_input_param.pq_hot_load_status = (value & 1u) != 0; }

void alg_set_green_enery_saving_onoff(uint32_t value) {
    ALOGI("%s bGreenEnergySaving:%d\n", __func__, value & 1u);
    bGreenEnergySaving = (value & 1u) != 0;
}

void alg_set_green_enery_saving_backlight(int32_t value) {
    ALOGI("%s g_GreenEnergySavingBK:%d\n", __func__, static_cast<uint8_t>(value));
    g_GreenEnergySavingBK = static_cast<uint8_t>(value);
}

// The caller must supply at least 10 readable bytes; a null pointer leaves the curve unchanged.
// The bytes go straight into dbc_curve, so they last until alg_dbc_reload_config reads the same
// points from the ini again.
void alg_set_dbc_factory_param(const uint8_t *curve) {
    if (curve == NULL) return;
// Turns each entry of the field list into the address of its dbc_curve member, which makes the
// order of that list the byte order of the input.
#define ALG_CURVE_POINT_ADDRESS(field, type, key, fallback) &dbc_curve.field,
    alg_shared<uint8_t> *fields[] = {ALG_DBC_CURVE_POINT_FIELDS(ALG_CURVE_POINT_ADDRESS)};
#undef ALG_CURVE_POINT_ADDRESS
    // A point added to the field list without a matching byte count stops the build here, instead
    // of letting the loop below run past either array.
    static_assert(sizeof(fields) / sizeof(fields[0]) == ALG_DBC_FACTORY_CURVE_BYTES, "one byte per curve point");
    for (int i = 0; i < ALG_DBC_FACTORY_CURVE_BYTES; ++i) *fields[i] = curve[i];
    ALOGI("%s:[ %d, %d, %d, %d, %d, %d, %d, %d, %d, %d] \n", __func__, curve[0], curve[1], curve[2], curve[3], curve[4],
          curve[5], curve[6], curve[7], curve[8], curve[9]);
}

void alg_set_dynamic_range_changed(uint32_t value) {
    g_dynamic_range_changed = (value & 1u) != 0;
    DBC_VERBOSE("alg_set_dynamic_range_changed g_dynamic_range_changed = %d\n", value & 1u);
}

// Takes the value as given. The limit of 6 to 30 is applied by alg_get_dbc_constant_config before
// it calls this, so another caller has to keep the range itself.
void alg_set_dbc_mgr_sleep_time(uint32_t value) { g_dbc_mgr_sleep_time = value; }

int32_t alg_set_dbc_run_state(int32_t value) {
    g_dbc_run_state = value;
    return value;
}

void alg_set_dbc_lightsensor(uint16_t a, uint16_t b) {}
void alg_get_dbc_lightsensor_back(uint32_t value) {}

// The getters from here on read the stored input and take no lock. For the level the user sees
// applied, such as a backlight held at 255, dbc_ui_value is the record to read.
uint32_t alg_get_dbc_level(void) { return g_dbc_input_param.dbc_level; }
uint32_t alg_get_dbc_backlight(void) { return g_dbc_input_param.backlight; }
uint32_t alg_get_dbc_contrast(void) { return g_dbc_input_param.contrast; }
uint32_t alg_get_dbc_mixdimming(void) { return g_dbc_input_param.mixdimming_onoff; }
uint32_t alg_get_dbc_saturation(void) { return g_dbc_input_param.saturation; }
uint32_t alg_get_dbc_sharpness(void) { return g_dbc_input_param.sharpness; }
bool alg_get_dbc_lightsensor_onoff(void) { return g_dbc_input_param.lightsensor_onoff; }
uint32_t alg_get_dbc_inputsource(void) { return g_dbc_input_param.input_device; }
uint32_t alg_get_dbc_country(void) { return g_dbc_input_param.country; }
// Gives the mapped DBC mode and not the number passed to the setter: after middleware mode 4 this
// returns 6.
uint32_t alg_get_dbc_picmode(void) { return g_dbc_input_param.picmode; }
uint32_t alg_get_dbc_black_stretch(void) { return g_dbc_input_param.black_stretch; }
uint32_t alg_get_dbc_brightness(void) { return g_dbc_input_param.brightness; }
int32_t alg_get_dbc_video_status(void) { return g_dbc_input_param.video_status; }
bool alg_get_p_mode(void) { return g_dbc_input_param.p_mode; }
bool alg_get_warm_mode(void) { return g_dbc_input_param.warm_mode; }
bool alg_get_pq_init_status(void) { return g_dbc_input_param.pq_init_status; }
bool alg_get_pq_hot_load_status(void) { return g_dbc_input_param.pq_hot_load_status; }
uint32_t alg_get_dbc_mgr_sleep_time(void) { return g_dbc_mgr_sleep_time; }
int32_t alg_get_dbc_run_state(void) { return g_dbc_run_state; }
// Reduces the stored number to 0 or 1, since the setter keeps whatever nonzero value the event
// carried.
uint32_t alg_get_dbc_rgbsensor_onoff(void) { return g_dbc_input_param.rgbsensor_onoff != 0 ? 1 : 0; }
uint32_t alg_get_dbc_rgbcontentadpt_onoff(void) { return g_dbc_input_param.rgbcontentadpt_onoff != 0 ? 1 : 0; }

// The caller's buffer needs room for 12 bytes; a null pointer is ignored.
void alg_get_dbc_factory_param(uint8_t *out) {
    if (out != NULL) memcpy(out, g_dbc_input_param.factory_param, ALG_DBC_FACTORY_PARAM_BYTES);
}

int32_t alg_dbc_switch_update(uint8_t value) {
    gt_ctrl_flag.e_dbc_switch = value;
    // Boost status is 0 for switch values 1 and 2 and 1 for every other value, 0 included.
    alg_video_set_boost_status(value == 1 || value == 2 ? 0 : 1);
    ALOGI("<DBC> DBC switch update, value = %d \n", value);
    return 0;
}

// Returns 1 and changes nothing for a level above 100, otherwise 0. The ls mutex covers both the
// hold test and the store that depends on it, so each way out has to release it.
int32_t alg_dbc_update_backlight(uint8_t value) {
    alg_dbc_ls_mutex_lock();
    if (value > UI_BACKLIGHT_MAX) {
        alg_dbc_ls_mutex_unlock();
        return 1;
    }
    // While the hold is active the user's level is not applied: with 40 the duty is driven with
    // 255 and ui_backlight becomes 255. The 40 remains in g_dbc_input_param.backlight when the
    // call came through alg_set_dbc_backlight.
    if (alg_dbc_is_dolby_backlight_hold()) {
        ALOGI("Enter [%s %d] update dolby backlight\n", "alg_dbc_update_backlight", __LINE__);
        // The duty writes must not interleave with a DBC or HDR step (lock order: ls mutex first).
        bool held = alg_dbc_semaphore_wait();
        alg_dimming_apply_both(DOLBY_BACKLIGHT_HOLD);
        // The duty is written even if the wait failed, but only a successful wait is paired with a
        // post; an unmatched post would raise the count and let two steps run at once.
        if (held) alg_dbc_semaphore_post();
        dbc_ui_value.ui_backlight = DOLBY_BACKLIGHT_HOLD;
    } else {
        // Outside the hold the level is only recorded; no duty is written from this function.
        dbc_ui_value.ui_backlight = value;
    }
    DBC_VERBOSE("<DBC> %s,val=%d,HDR=%d\n", __func__, value, static_cast<uint8_t>(gt_ctrl_flag.b_hdr));
    alg_dbc_ls_mutex_unlock();
    return 0;
}

int32_t alg_dbc_update_contrast(uint8_t value) {
    dbc_ui_value.ui_contrast = value;
    // The UI value is recorded in every mode, but the register is written here only in Dolby, HDR
    // or auto mapping mode.
    if (gt_ctrl_flag.b_dolby || gt_ctrl_flag.b_hdr || alg_hdr_auto_mapping_smart_q_enable()) {
        uint8_t reg = alg_dbc_get_contrast_reg(value);
        // Current and previous are both set to the value about to be written, so no difference
        // between them is left over from before the user's change.
        dbc_runtime.ui1_contrast_cur = reg;
        dbc_runtime.ui1_contrast_pre = reg;
        alg_dbc_set_contrast_reg(reg);
        ALOGI("<DBC>alg_dbc_update_contrast val = %d \n", value);
    }
    return 0;
}

// Unlike contrast, saturation writes its register in every mode; brightness below does the same.
int32_t alg_dbc_update_saturation(uint8_t value) {
    dbc_ui_value.ui_saturation = value;
    ALOGI("<DSA>alg_dbc_update_saturation val = %d\n", value);
    alg_dbc_set_saturation_reg(value);
    return 0;
}

int32_t alg_dbc_update_brightness(uint8_t value) {
    dbc_ui_value.ui_brightness = value;
    ALOGI("<DBR>alg_dbc_update_brightness val = %d\n", value);
    alg_dbc_set_brightness_reg(value);
    return 0;
}

// Copies point by point, so the curve as a whole does not change in one step; the mix dimming
// switch therefore takes the DBC semaphore around the copy.
static void curve_assign(alg_curve5 &to, const alg_curve5 &from) {
    for (int i = 0; i < ALG_CURVE_POINTS; ++i) to[i] = from[i];
}

// Compares the new state with b_mix_dimming_pre and acts only on a change, so repeating a value
// costs no backlight step. Returns 1 when the engine has not started and 0 otherwise.
int32_t alg_dbc_update_mix_dimmming(uint8_t value) {
    dbc_ui_value.b_mix_dimming = value != 0;
    bool on = dbc_ui_value.b_mix_dimming;
    ALOGI("<MIX_DIMMING>alg_dbc_update_mix_dimmming val=%d \n", on ? 1 : 0);
    if (!g_dbc_started) {
        // Before the start the state is recorded as already handled, so the same value sent again
        // after the start is not taken for a switch.
        dbc_ui_value.b_mix_dimming_pre = on;
        return 1;
    }
    if (dbc_ui_value.b_mix_dimming_pre != on) {
        ALOGI("<MIX_DIMMING> Switch on/off, update backlight. \n");
        // Without mix adjustment enabled in the ini, a switch is recorded below but neither the
        // curve nor the duty changes.
        if (mab_mix_adjust_en == 1) {
            // Switches the curve and steps the duty as a DBC or HDR step would: under the semaphore.
            bool held = alg_dbc_semaphore_wait();
            // The mix-off curve is used only if the common curve ends at 255. With the defaults,
            // switching off replaces 10, 64, 128, 192, 255 by 51, 102, 153, 204, 255; with a
            // common curve ending at 230, switching off keeps the common curve.
            if (!on && ui1_bl_common_reg[4] == 255) {
                curve_assign(ui1_pdim_curve, ui1_bl_mix_off_reg);
            } else {
                curve_assign(ui1_pdim_curve, ui1_bl_common_reg);
            }
            // Computed after the curve has been chosen and before the target update, which takes
            // this value as its input.
            dbc_runtime.ui1_backlight_pre = alg_dbc_get_backlight_reg(alg_dbc_get_backlight_ui_val());
            // During turn-on or with the backlight off, the curve and the previous level are
            // updated but no duty step is made.
            if (!alg_dimming_is_backlight_turn_on() && !bBacklightOff) {
                alg_dbc_update_mix_dimming_target(dbc_runtime.ui1_backlight_pre);
                alg_dbc_mix_adjust_backlight(&dbc_runtime);
            }
            if (held) alg_dbc_semaphore_post();
        }
    }
    dbc_ui_value.b_mix_dimming_pre = on;
    return 0;
}

// Middleware picture mode to DBC picture mode; every mode not listed maps to 0.
struct alg_picmode_map {
    // The middleware number is a search key and not an index, because the numbering has gaps: 30,
    // 44, 45 and 52 to 59 have no row.
    int32_t middleware;
    uint32_t dbc;
};

// Several middleware modes may share a DBC mode, for example 5, 6 and 7 all give 23, so the
// mapping cannot be reversed. Keep each middleware number to one row, since the search stops at
// the first match.
static const alg_picmode_map k_picmode_map[] = {
    {0, 0},   {1, 1},   {2, 2},   {3, 2},   {4, 6},   {5, 23},  {6, 23},  {7, 23},  {8, 22},  {9, 36},
    {10, 39}, {11, 21}, {12, 24}, {13, 68}, {14, 69}, {15, 64}, {16, 25}, {17, 13}, {18, 14}, {19, 14},
    {20, 15}, {21, 26}, {22, 26}, {23, 26}, {24, 30}, {25, 37}, {26, 40}, {27, 33}, {28, 65}, {29, 71},
    {31, 27}, {32, 17}, {33, 18}, {34, 18}, {35, 19}, {36, 28}, {37, 28}, {38, 28}, {39, 32}, {40, 38},
    {41, 41}, {42, 67}, {43, 73}, {46, 8},  {47, 9},  {48, 35}, {49, 35}, {50, 35}, {51, 34}, {60, 70},
    {61, 50}, {62, 51}, {63, 62}, {64, 52}, {65, 53}, {66, 54}, {67, 55}, {68, 56}, {69, 57}, {70, 59},
    {71, 58}, {72, 66}, {73, 72},
};

// An unknown mode such as 30 is logged and gives 0, the same result as the valid middleware mode
// 0, so a caller cannot tell the two apart.
uint32_t alg_dbc_picmode_mapping(int32_t middleware_mode) {
    for (const alg_picmode_map &row : k_picmode_map) {
        if (row.middleware == middleware_mode) return row.dbc;
    }
    ALOGI("alg_dbc_picmode_mapping unknow type: %d\n", middleware_mode);
    return 0;
}

// One country-specific curve value: the key's suffix, its default and its field.
struct alg_special_curve_key {
    const char *prefix;
    const char *suffix;
    int32_t fallback;
    // A pointer to member, which lets one loop fill all ten fields from the table.
    alg_shared<uint8_t> alg_dbc_special_curve::*field;
};

// The country code goes between prefix and suffix: for a code of XX the second row reads
// .DBC_CURVE_LOW_XX.A1_BL and falls back to 100.
static const alg_special_curve_key k_special_curve_keys[] = {
    {".DBC_CURVE_LOW_", ".A1", 0, &alg_dbc_special_curve::ui1_low_a1},
    {".DBC_CURVE_LOW_", ".A1_BL", 100, &alg_dbc_special_curve::ui1_low_a1_bl},
    {".DBC_CURVE_LOW_", ".A2", 200, &alg_dbc_special_curve::ui1_low_a2},
    {".DBC_CURVE_LOW_", ".BP", 0, &alg_dbc_special_curve::ui1_low_bp},
    {".DBC_CURVE_LOW_", ".K", 22, &alg_dbc_special_curve::ui1_low_k},
    {".DBC_CURVE_HIGH_", ".A1", 40, &alg_dbc_special_curve::ui1_high_a1},
    {".DBC_CURVE_HIGH_", ".A1_BL", 50, &alg_dbc_special_curve::ui1_high_a1_bl},
    {".DBC_CURVE_HIGH_", ".A2", 130, &alg_dbc_special_curve::ui1_high_a2},
    {".DBC_CURVE_HIGH_", ".BP", 80, &alg_dbc_special_curve::ui1_high_bp},
    {".DBC_CURVE_HIGH_", ".K", 22, &alg_dbc_special_curve::ui1_high_k},
};

// Runs on each country event and again from alg_dbc_reload_config, using the stored country both
// times.
void alg_get_dbc_special_courtry_param(void) {
    char code[ALG_COUNTRY_NAME_BYTES];
    // Zeroed first, so the code is an empty string if the name lookup writes nothing.
    memset(code, 0, sizeof(code));
    uint32_t country = g_dbc_input_param.country;
    alg_dbc_get_country_code_name(country, code);
    ALOGI("%s: country %d is %s\n", "alg_get_dbc_special_courtry_param", country, code);
    for (const alg_special_curve_key &k : k_special_curve_keys) {
        char key[ALG_COUNTRY_NAME_BYTES * 2];
        snprintf(key, sizeof(key), "%s%s%s", k.prefix, code, k.suffix);
        int32_t value = get_config_int_data(alg_config_get_small_pq_path(), CONFIG_PQ_ALG_SMALL,
                                            CONFIG_PQ_ALG_BACKLIGHT, key, k.fallback);
        dbc_special_curve.*k.field = static_cast<uint8_t>(value);
    }
    // The low BP value doubles as the switch for the whole special curve. Its fallback is 0, so a
    // country without that key is not special, even if other keys for it are present. It must be
    // derived after the loop has stored the field.
    dbc_special_curve.b_special = dbc_special_curve.ui1_low_bp != 0;
    const alg_dbc_special_curve &c = dbc_special_curve;
    ALOGI("<DBC CURVE INI> special = %d, country %d (%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)\n", c.b_special ? 1 : 0, country,
          uint8_t(c.ui1_low_a1), uint8_t(c.ui1_low_a1_bl), uint8_t(c.ui1_low_k), uint8_t(c.ui1_low_a2),
          uint8_t(c.ui1_low_bp), uint8_t(c.ui1_high_a1), uint8_t(c.ui1_high_a1_bl), uint8_t(c.ui1_high_k),
          uint8_t(c.ui1_high_a2), uint8_t(c.ui1_high_bp));
}

// Each listed mode changes only the flags named in its case; an unlisted mode changes none and
// still returns 0.
int32_t alg_dbc_ctrl_state(uint32_t mode) {
    ALOGI("<DBC> [L%d] ZEPMsgToDBC mode = %d . \n", __LINE__, mode);
    switch (mode) {
        case 1:
        case 8:
            gt_ctrl_flag.b_fixed_backlight = 0;
            break;
        case 2:
            gt_ctrl_flag.b_hdr = 1;
            break;
        case 3:
            gt_ctrl_flag.b_hdr = 0;
            break;
        // Ends both the demo and the fixed backlight, whereas mode 12 ends the demo alone.
        case 4:
            gt_ctrl_flag.b_mix_dimming_demo = 0;
            gt_ctrl_flag.b_fixed_backlight = 0;
            break;
        case 7:
            gt_ctrl_flag.b_fixed_backlight = 1;
            break;
        case 11:
            gt_ctrl_flag.b_mix_dimming_demo = 1;
            break;
        case 12:
            gt_ctrl_flag.b_mix_dimming_demo = 0;
            break;
        // Entering Dolby raises both pending flags along with b_dolby. Mode 16 clears b_dolby only
        // and leaves the pending flags as they are.
        case 15:
            gt_ctrl_flag.b_dolby = 1;
            g_dolby_exit_pending = 1;
            g_dolby_refresh_pending = 1;
            break;
        case 16:
            gt_ctrl_flag.b_dolby = 0;
            break;
        case 19:
            // Set before the call below, so the backlight update started here already finds the
            // reset request.
            gt_ctrl_flag.b_ls_gain_reset = 1;
            alg_light_sensor_update_backlight();
            break;
        default:
            break;
    }
    return 0;
}

void alg_dbc_lightsensor_init(void) {
    // Starts at 0, so a first query that writes nothing reads as no light sensor. The return codes
    // are logged and do not affect the outcome; only bit 0 of the answer counts.
    uint8_t support = 0;
    int32_t ret = zos_pq_get_property(PQ_GET_LIGHT_SENSOR_SUPPORT, &support, 1);
    ALOGI("light sensor support is %d ,ret is %d \n", support & 1, ret);
    b_light_sensor_support = (support & 1) != 0;
    ret = zos_pq_get_property(PQ_GET_RGB_SENSOR_SUPPORT, &support, 1);
    ALOGI("rgb sensor support is %d ,ret is %d \n", support & 1, ret);
    b_rgb_sensor_support = (support & 1) != 0;
}
