// RGB sensor and colour temperature: the sensor's R, G, B counts give CIE x, y and a correlated
// colour temperature, filtered so that only stable changes pass; the temperature class becomes a
// colour-temperature state that the DBC thread walks towards one step per 100 ms. Also content
// adaption, the reset when the sensor is switched off, and the backlight-dependent white balance.
#define LOG_TAG "zeppqalg"

#include "alg_color_temp.h"

#include <log/log.h>
#include <zutils/zos_os.h>
#include <zutils/zos_pq.h>

#include <math.h>
#include <stddef.h>

#include <array>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dbc_step.h"
#include "alg_hdr_param.h"
#include "alg_light_sensor.h"
#include "alg_state.h"

// Turns raw sensor counts into a colour-temperature state and also sends the white-balance
// offsets. A reading runs from the RGB counts and the light level through the gains, a
// chromaticity formula and a stability filter to a kelvin value, which the classifier maps to one
// of a few states. A separate walk moves the applied state through CTState, sending the states on
// the way to the PQ service. The filter state is shared between threads, so the reading path holds
// the CCT lock. The white-balance state has no lock of its own and relies on staying on one
// thread.
#define PQ_GET_RGB_SENSOR_DATA 3
#define PQ_SET_COLOR_TEMP 1
#define PQ_SET_USER_COLOR_TEMP 5
#define CT_STEP_MS 100
#define CT_INDEX_ABSENT 4
#define CCT_FAILED_READING 1
// This change threshold and CCT_CHANGE_ADC must be met by the same reading; meeting one alone
// clears the count of consecutive changes.
#define CCT_CHANGE_KELVIN 300u
#define CCT_CHANGE_ADC 15
#define CCT_CHANGES_NEEDED 2  // readings in a row before the third one is taken
#define CCT_MIN 2000u
#define CCT_WARM_MAX 3500u
#define CCT_NEUTRAL_MAX 5500u
#define CCT_MAX 7000u
#define CT_STATE_WARM 12
#define CT_STATE_NEUTRAL 10
#define CT_STATE_COOL 6
// State 1 sits at index 5 of CTState, the middle of its eleven entries.
#define CT_STATE_DEFAULT 1
#define GAIN_SCALE 10000.0f

// The array order is the stepping order, not the numeric order: neighbouring entries are one step
// apart. Going from state 6 (index 3) to state 10 (index 7) passes 5, 1 and 9. Reordering entries
// changes both the walk and what a delta means.
const int32_t CTState[CT_STATE_COUNT] = {0, 8, 7, 6, 5, 1, 9, 10, 11, 12, 2};

// The CCT filter, under the CCT lock.
struct ct_filter {
    // The last counts read successfully, in R, G, B order; they stand in when a later read fails
    // and are zero until one succeeds.
    std::array<uint16_t, 3> g_rgb_last{};
    bool g_ct_filter_inited = false;
    // The last accepted temperature in kelvin, also handed out when a reading fails; it is 0
    // before the first accepted reading.
    uint32_t last_stable_t = 0;
    // The light level at the moment last_stable_t was accepted, not the level of the previous
    // reading.
    uint16_t g_ct_last_adc = 0;
    uint8_t change_count = 0;
};

// The white balance, on the DBC thread.
struct ct_white_balance {
    // Starting at -1 makes the first ordinary UI value count as a change, so the offsets are
    // computed on the first call.
    int32_t g_wb_last_ui = -1;
    // The offsets computed from the backlight alone, without the local-dimming additions, so they
    // can be reused while the UI value stays the same.
    std::array<int32_t, 3> g_wb_gain{{255, 255, 255}};
    std::array<int32_t, 3> g_wb_sent{{255, 255, 255}};
    // Stays false until one set succeeds, so the initial 255 values in g_wb_sent are not mistaken
    // for something the service already has.
    bool sent = false;
};

// One list drives both the definitions and the reset below, so a state object added here is
// covered by both.
#define COLOR_TEMP_STATE(X)                         \
    X(static, ct_filter, g_ct_filter, {})           \
    X(static, ct_white_balance, g_ct_wb, {})
COLOR_TEMP_STATE(ALG_STATE_DEFINE)

void alg_state_reset_color_temp(void) { COLOR_TEMP_STATE(ALG_STATE_RESET) }

// Held while a reading is taken and filtered; the ADC lock is taken inside it, never around it.
static os_mutex_t ct_filter_lock(void) {
    // A function-local static is created once, on the first call, even when several threads arrive
    // together.
    static os_mutex_t lock = os_mutex_create("ls_cct_mutex");
    return lock;
}

bool alg_rgb_sensor_is_supported(void) { return b_rgb_sensor_support; }
bool alg_rgb_sensor_is_active(void) { return alg_rgb_sensor_is_supported() && alg_get_dbc_rgbsensor_onoff() != 0; }
int32_t alg_get_dbc_color_temp(void) { return static_cast<int32_t>(g_dbc_input_param.color_temp); }

// Takes no lock although it updates g_rgb_last; alg_light_sensor_get_t_value holds the CCT lock
// around its calls. It returns 3 only for a null pointer: a failed property read still returns 0
// and delivers the previous counts.
int32_t fpi_light_sensor_get_adc_rgb_value(uint16_t *r, uint16_t *g, uint16_t *b) {
    if (r == NULL || g == NULL || b == NULL) {
        ALOGI("<rgb_sensor> fpi_light_sensor_get_adc_rgb_value ,parameter point NULL\n");
        return 3;
    }
    uint8_t data[6] = {0, 0, 0, 0, 0, 0};
    int32_t ret = zos_pq_get_property(PQ_GET_RGB_SENSOR_DATA, data, sizeof(data));
    std::array<uint16_t, 3> &last = g_ct_filter.g_rgb_last;
    if (ret == 0) {
        // Each count is two bytes, low byte first: 0x34 followed by 0x12 gives 0x1234.
        for (int k = 0; k < 3; ++k) last[k] = static_cast<uint16_t>(data[2 * k] | data[2 * k + 1] << 8);
    } else {
        ALOGE("<rgb_sensor> fpi_light_sensor_get_rgb_func is fail!!! use pre value, ret = %d\n", ret);
    }
    *r = last[0];
    *g = last[1];
    *b = last[2];
    return 0;
}

// McCamy's polynomial in n = (x - 0.329) / (y - 0.187), from the sensor's XYZ.
static float ct_kelvin(uint32_t r, uint32_t g, uint32_t b, int32_t *result) {
    float n = 0.0f;
    const char *fn = "alg_light_sensor_get_t_value";
    // A zero count marks the result as failed and leaves n at 0, for which the polynomial yields
    // 5652. The number alone therefore does not reveal the failure; callers have to check the
    // result.
    if (r == 0 || g == 0 || b == 0) {
        ALOGE("<rgb_sensor> in %s Value R/G/B is both 0!!!\n", fn);
        *result = CCT_FAILED_READING;
    } else {
        float R = static_cast<float>(r), G = static_cast<float>(g), B = static_cast<float>(b);
        // Summed over X, Y and Z, each count has a positive coefficient, so three nonzero counts
        // cannot make the divisor below zero. Counts of 1000 each give X 0.635, Y 0.641 and Z
        // 0.544, hence x about 0.349, y about 0.352, n about 0.12 and roughly 4855 K.
        float X = 0.000419f * R + 0.000285f * G - 0.000069f * B;
        float Y = 0.000264f * R + 0.000301f * G + 0.000076f * B;
        float Z = -0.000299f * R + 0.000208f * G + 0.000635f * B;
        float x = X / (X + Y + Z), y = Y / (X + Y + Z);
        if (y == 0.187f) {
            ALOGE("<rgb_sensor> in %s Value y is wrong!!!\n", fn);
            *result = CCT_FAILED_READING;
        } else {
            n = static_cast<float>((static_cast<double>(x) - 0.329) / (static_cast<double>(y) - 0.187));
        }
        ALOGI("<rgb_sensor> in %s,x=%f,y=%f,n=%f\n", fn, static_cast<double>(x), static_cast<double>(y),
              static_cast<double>(n));
    }
    return 669.0f * n * n * n * n - 779.0f * n * n * n + 3660.0f * n * n - 7047.0f * n + 5652.0f;
}

// A temperature beyond the u32 range is held at its end (y close to 0.187 gives huge values).
static uint32_t ct_saturate(float t) {
    // Both ends are tested before the cast because converting an out-of-range float to an integer
    // is undefined. NaN passes both tests, so the caller must rule it out first. A negative gain
    // ends here as a count of 0.
    if (t <= 0.0f) return 0;
    if (t >= 4294967295.0f) return UINT32_MAX;
    return static_cast<uint32_t>(t);
}

// Only a change of 300 K or more while the light level moved by 15 or more, three readings in a
// row, passes.
static uint32_t ct_filter_reading(uint32_t T, uint16_t adc, float t, int32_t result) {
    ct_filter &f = g_ct_filter;
    const char *fn = "alg_light_sensor_get_t_value";
    // The first reading has nothing to be compared with, so it is accepted at once and becomes the
    // reference for both temperature and light level.
    if (!f.g_ct_filter_inited) {
        f.last_stable_t = T;
        f.g_ct_last_adc = adc;
        f.g_ct_filter_inited = true;
        ALOGE("<rgb_sensorwh> initialized: %s,T=%d,t=%f,ret = %d\n", fn, T, static_cast<double>(t), result);
        return T;
    }
    // The subtraction is ordered by size because these are unsigned values and would wrap for a
    // falling temperature.
    uint32_t kelvin_move = T > f.last_stable_t ? T - f.last_stable_t : f.last_stable_t - T;
    int32_t adc_move = adc > f.g_ct_last_adc ? adc - f.g_ct_last_adc : f.g_ct_last_adc - adc;
    if (kelvin_move >= CCT_CHANGE_KELVIN && adc_move >= CCT_CHANGE_ADC) {
        // With a reference of 5000 K at ADC 100, readings of 5400 K at ADC 120 return 5000 twice
        // while the count goes to 1 and 2; the third returns 5400 and becomes the reference.
        // Readings are compared with the reference, not with one another, so they need not agree
        // or move the same way.
        if (f.change_count >= CCT_CHANGES_NEEDED) {
            f.last_stable_t = T;
            f.g_ct_last_adc = adc;
            f.change_count = 0;
            ALOGE("<rgb_sensorwh> change continuous: %s,T=%d,cur_adc_val=%d,change_count=%d,ret =%d\n", fn, T, adc,
                  f.change_count, result);
        } else {
            f.change_count++;
            ALOGE("<rgb_sensorwh> change add: %s,last_stable_t=%d,cur_t=%d,change_count=%d,ret =%d\n", fn,
                  f.last_stable_t, T, f.change_count, result);
        }
    } else {
        // One reading that is close in either temperature or light level breaks the row, and three
        // new ones are needed.
        f.change_count = 0;
        ALOGE("<rgb_sensorwh> : %s,last_stable_t=%d,cur_t=%d,last_adc_val=%d,change_count=%d,ret =%d\n", fn,
              f.last_stable_t, T, f.g_ct_last_adc, f.change_count, result);
    }
    return f.last_stable_t;
}

// On failure the caller gets the last stable temperature together with a nonzero return, so the
// output alone does not tell a fresh value from an old one. If the mutex could not be created the
// reading goes on without it.
int32_t alg_light_sensor_get_t_value(uint32_t *out) {
    if (out == NULL) return CCT_FAILED_READING;
    const char *fn = "alg_light_sensor_get_t_value";
    os_mutex_t lock = ct_filter_lock();
    if (lock != NULL) os_mutex_obtain(lock, OS_WAIT_FOREVER);
    uint16_t adc = 0;
    alg_light_sensor_get_adc_value(&adc, 0);
    uint16_t r = 0, g = 0, b = 0;
    fpi_light_sensor_get_adc_rgb_value(&r, &g, &b);
    // The second read overwrites the first, so its counts are the ones used. Should it fail, it
    // delivers the counts the first read stored in g_rgb_last.
    fpi_light_sensor_get_adc_rgb_value(&r, &g, &b);
    const alg_ls_rgb_arg &arg = st_ls_rgb_arg;
    // Gains are stored in ten-thousandths: 10000 leaves a count unchanged and 12500 turns 800 into
    // 1000.
    float rg = static_cast<float>(int32_t(arg.i4_rgain)) / GAIN_SCALE;
    float gg = static_cast<float>(int32_t(arg.i4_ggain)) / GAIN_SCALE;
    float bg = static_cast<float>(int32_t(arg.i4_bgain)) / GAIN_SCALE;
    int32_t result = 0;
    bool failed = false;
    float t = 0.0f;
    if (rg == 0.0f || gg == 0.0f || bg == 0.0f) {
        ALOGE("<rgb_sensor> in %s rgb_gain is both 0!!!\n", fn);
        failed = true;
    } else {
        uint32_t R = ct_saturate(r * rg), G = ct_saturate(g * gg), B = ct_saturate(b * bg);
        ALOGI("<rgb_sensor> in %s,r_val=%d,g_val = %d,b_val=%d, r_gain=%.3f, b_gian=%.3f, g_gain=%.3f \n", fn, R, G, B,
              static_cast<double>(rg), static_cast<double>(bg), static_cast<double>(gg));
        t = ct_kelvin(R, G, B, &result);
        // A temperature that is no number (y at 0.187, x and y out of range) is no reading at all.
        if (!isfinite(t)) {
            ALOGE("<rgb_sensor> in %s temperature is not finite!!!\n", fn);
            failed = true;
        }
    }
    // This path leaves the filter untouched, including its count of consecutive changes, and must
    // release the lock before its early return.
    if (failed) {
        ALOGE("<rgb_sensor> fpi_light_sensor_get_adc_rgb_value is fail!!!\n");
        *out = g_ct_filter.last_stable_t;
        if (lock != NULL) os_mutex_release(lock);
        return CCT_FAILED_READING;
    }
    uint32_t T = ct_saturate(t);
    *out = ct_filter_reading(T, adc, t, result);
    ALOGI("<rgb_sensor> in %s,T=%d,t=%f,ret = %d\n", fn, T, static_cast<double>(t), result);
    if (lock != NULL) os_mutex_release(lock);
    return result;
}

int32_t alg_get_light_sensor_t_value(uint32_t *out) { return alg_light_sensor_get_t_value(out); }

// Returns a state from CTState, or CT_STATE_FAIL when the sensor is switched off or the reading
// failed. The light level is checked first, so at or below i2_ls_lt the default state comes back
// even with the sensor off.
int32_t alg_light_sensor_autocolortemp_proc(void) {
    const char *fn = "alg_light_sensor_autocolortemp_proc";
    uint16_t adc = 0;
    alg_light_sensor_get_adc_value(&adc, 0);
    int32_t lt = st_ls_rgb_arg.i2_ls_lt;
    if (adc <= lt) {
        ALOGE("<rgb_sensor> %s: T0: auto_color_temp is disable!! adc_val =%d lt = %d CTSTATE =%d\n", fn, adc, lt,
              CT_STATE_DEFAULT);
        return CT_STATE_DEFAULT;
    }
    ALOGI("<rgb_sensor> %s: adc_val =%d lt = %d \n", fn, adc, lt);
    if (alg_get_dbc_rgbsensor_onoff() == 0) {
        ALOGE("<rgb_sensor> %s: alg_get_dbc_rgbsensor_onoff is %d \n", fn, 0);
        return CT_STATE_FAIL;
    }
    uint32_t T = 0;
    if (alg_light_sensor_get_t_value(&T) != 0) {
        ALOGE("<rgb_sensor> %s: g_auto_color_temp_en is fail \n", fn);
        return CT_STATE_FAIL;
    }
    // Both bounds are inclusive: 2000 K and 7000 K are still classified, 1999 K and 7001 K give
    // the default state.
    if (T < CCT_MIN || T > CCT_MAX) {
        ALOGI("<rgb_sensor> %s:Out of temperature bound,rgb_sensor not enable!! color_temperature =%d, CTSTATE =%d\n",
              fn, T, CT_STATE_DEFAULT);
        return CT_STATE_DEFAULT;
    }
    int32_t state;
    // Upper limits belong to the lower class: 3500 K gives state 12, 3501 K and 5500 K give 10,
    // and 5501 K gives 6.
    if (T <= CCT_WARM_MAX) {
        state = CT_STATE_WARM;
        ALOGI("<rgb_sensor> %s: T1: %d  CTSTATE= %d \n", fn, T, state);
    } else if (T <= CCT_NEUTRAL_MAX) {
        state = CT_STATE_NEUTRAL;
        ALOGI("<rgb_sensor> %s: T2: %d  CTSTATE= %d \n", fn, T, state);
    } else {
        state = CT_STATE_COOL;
        ALOGI("<rgb_sensor> %s: T3: %d  CTSTATE= %d \n", fn, T, state);
    }
    ALOGI("<rgb_sensor> %s: T: %d  CTSTATE= %d \n", fn, T, state);
    return state;
}

// The index of a state in the stepping order; the last match wins, an unknown state is 4.
static int32_t ct_index(int32_t state) {
    // Index 4 holds state 5, so a walk from an unknown current state begins there.
    int32_t index = CT_INDEX_ABSENT;
    for (int32_t k = 0; k < CT_STATE_COUNT; ++k) {
        if (CTState[k] == state) index = k;
    }
    return index;
}

static void ct_send(int32_t state) {
    int32_t data[2] = {state, 0};
    int32_t ret = zos_pq_set_property(PQ_SET_COLOR_TEMP, data, sizeof(data));
    if (ret != 0) ALOGE("<rgb_sensor> %s PQ_SET_COLORTMP failed, ret = %d \n", "alg_dbc_ColorTempUpdating", ret);
}

// Blocks for the whole walk and returns the state it ended on, which a nonzero delta can make
// different from the target. From state 6 (index 3) to 12 (index 9) with delta 0 it sends 6, 5, 1,
// 9, 10, 11 and 12, seven sends with a 100 ms sleep after each. With delta 2 it stops at index 7,
// state 10.
int32_t alg_dbc_ColorTempUpdating(int32_t current, int32_t target, int32_t delta) {
    const char *fn = "alg_dbc_ColorTempUpdating";
    // CT_STATE_FAIL from the classifier ends here, before anything is sent.
    if (target >= CT_STATE_FAIL) {
        ALOGE("<rgb_sensor> %s: fpi_dbc_ColorTempUpdating input is fail \n", fn);
        return CT_STATE_FAIL;
    }
    int32_t i_current = ct_index(current);
    int32_t i_next = ct_index(target) - delta;
    // The delta can push the index past either end of CTState, so it is held within the table
    // before the gap is taken.
    if (i_next < 0) i_next = 0;
    if (i_next > CT_STATE_COUNT - 1) i_next = CT_STATE_COUNT - 1;
    int32_t gap = i_next - i_current;
    ALOGI("<rgb_sensor> %s,i_current=%d ;i_next=%d ;CT_gap=%d \n", fn, i_current, i_next, gap);
    int32_t steps = gap < 0 ? -gap : gap;
    // Starting at j = 0 sends the current state again first, so even a gap of zero produces one
    // send and one sleep.
    for (int32_t j = 0; j <= steps; ++j) {
        int32_t index = gap < 0 ? i_current - j : i_current + j;
        if (index < 0 || index >= CT_STATE_COUNT) {
            if (gap < 0) {
                ALOGE("<rgb_sensor> %s Out of bound of CTstate Array protection, i_current - (j - 1) = %d \n", fn,
                      i_current - (j - 1));
            } else {
                ALOGE("<rgb_sensor> %s Out of bound of CTstate Array protection,CTState[]=%d i_current + (j - 1) = %d \n",
                      fn, target, i_current + (j - 1));
            }
            ct_send(target);
            return target;
        }
        ct_send(CTState[index]);
        if (gap < 0) {
            ALOGI("<rgb_sensor> app_update CTgap <0 %s,CTState[]=%d  i_current - j =%d\n", fn, CTState[index], index);
        } else {
            ALOGI("<rgb_sensor> app_update CTgap >0 %s,CTState[]=%d  i_current - j =%d\n", fn, CTState[index], index);
        }
        alg_dbc_sleep(CT_STEP_MS);
    }
    return CTState[i_next];
}

void alg_dynamic_proc(void) {
    uint16_t version = dbc_constant.u16_config_version;
    // For other config versions, and below when the source has no signal, CT_Delta keeps its last
    // value.
    if (!((version >= 8 && version <= 11) || version == 98)) return;
    if (!alg_dbc_is_source_has_signal()) return;
    CT_Delta = alg_get_dbc_rgbcontentadpt_onoff() != 0 ? alg_light_sensor_autocolortemp_proc() : 0;
    DBC_VERBOSE("%s  CT_Delta: %d\n", __func__, int32_t(CT_Delta));
}

// Sends the stored colour temperature in one step, without the walk and its sleeps.
void alg_dbc_reset_color_temp(void) {
    int32_t data[2] = {alg_get_dbc_color_temp(), 0};
    ALOGI("%s, pq_data.value =%d\n", __func__, data[0]);
    int32_t ret = zos_pq_set_property(PQ_SET_COLOR_TEMP, data, sizeof(data));
    if (ret != 0) ALOGE("<rgb_sensor> %s PQ_SET_COLORTMP failed, ret = %d \n", __func__, ret);
}

// The offsets move linearly from R2 (B2) at BL1 to R1 (B1) at BL2 and are sent on a change only.
int32_t alg_dbc_update_white_balance(void) {
    const alg_bl_wb_conf &w = bl_wb_conf;
    ct_white_balance &s = g_ct_wb;
    int32_t bl1 = w.i4_bl1, bl2 = w.i4_bl2;
    // Equal end points would divide by zero in the share below; this is the only case that returns
    // 1, since a failed send still returns 0.
    if (bl2 - bl1 == 0) {
        ALOGE("WB %s, denominator is zero!\n", __func__);
        return 1;
    }
    int32_t ui = alg_dbc_get_backlight_ui_val();
    if (ui != s.g_wb_last_ui) {
        // A whole percentage, truncated. With BL1 20, BL2 100 and UI 60 the share is 50; R1 30 and
        // R2 10 then give 20, which a gain of 1000 leaves at 20. The share is not clamped, so a UI
        // value outside BL1..BL2 extrapolates.
        int32_t share = (ui - bl1) * 100 / (bl2 - bl1);
        int32_t gain = w.i4_wb_gain;
        int32_t r = ((w.i4_r1 - w.i4_r2) * share / 100 + w.i4_r2) * gain / 1000;
        int32_t b = ((w.i4_b1 - w.i4_b2) * share / 100 + w.i4_b2) * gain / 1000;
        ALOGI("%s ui_val=%d pre_ui_val=%d ,r_gain=%d,b_gain=%d\n", __func__, ui, s.g_wb_last_ui, r, b);
        s.g_wb_gain = {r, 0, b};
        s.g_wb_last_ui = ui;
    }
    // The additions go to a copy; applied to g_wb_gain itself they would add up from call to call.
    std::array<int32_t, 3> triple = s.g_wb_gain;
    if (alg_hdr_get_localdimming_level() != 0 && alg_dbc_is_movie_picmode(static_cast<int32_t>(alg_get_dbc_picmode()))) {
        triple[0] += w.i4_ld_r;
        triple[1] += w.i4_ld_g;
        triple[2] += w.i4_ld_b;
    }
    if (s.sent && triple == s.g_wb_sent) return 0;
    int32_t ret = zos_pq_set_property(PQ_SET_USER_COLOR_TEMP, triple.data(), sizeof(int32_t) * 3);
    // The sent values are recorded only on success, so a failed send is tried again on the next
    // call.
    if (ret == 0) {
        s.g_wb_sent = triple;
        s.sent = true;
        ALOGI("WB %s, ui_val=%d, bl_r_gain=%d, bl_g_gain=%d, bl_b_gain=%d, r_gain=%d\n", __func__, ui, triple[0],
              triple[1], triple[2], s.g_wb_gain[0]);
    } else {
        ALOGE("WB %s: app_video_update_user_colortemp_data fail!\n", __func__);
    }
    return 0;
}
