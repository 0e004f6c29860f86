// UI-to-register conversion through five-point curves, and the picture-register writers.
#define LOG_TAG "zeppqalg"

#include <log/log.h>
#include <zhal/zhal_pq.h>

#include <stddef.h>
#include <string.h>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_osd_contrast.h"
#include "alg_state.h"

// Converts between UI values and register values by linear interpolation over five points placed
// at UI 0, 25, 50, 75 and 100. Backlight uses the configured curve or a fixed replacement, while
// contrast, brightness, saturation and sharpness take theirs from the slot of an input source. The
// writers send the driver a value together with its curve. Contrast is the one with an order to
// keep: alg_dbc_get_contrast_reg caches the curve in g_contrast_curve, and
// alg_dbc_set_contrast_reg sends that cached copy.
#define CURVE_SEGMENT_WIDTH 25
#define REGISTER_MAX 255
#define UI_MAX 100
#define BACKLIGHT_CURVE_LIMIT 142
#define OSD_CONTRAST_MODE_BYPASS 2
#define OSD_INFO_ITEM 1

#define PIC_CURVE_STATE(X) X(, alg_curve5, g_contrast_curve, {0, 64, 128, 192, 255})
PIC_CURVE_STATE(ALG_STATE_DEFINE)

void alg_state_reset_pic_curve(void) { PIC_CURVE_STATE(ALG_STATE_RESET) }

// At UI 50 this curve gives 78 and the next one 85; both end at 142.
static const uint8_t k_backlight_curve_limited[ALG_CURVE_POINTS] = {14, 46, 78, 110, 142};
static const uint8_t k_backlight_curve_mix_off[ALG_CURVE_POINTS] = {28, 56, 85, 113, 142};
static const uint8_t k_osd_contrast_points[ALG_CURVE_POINTS] = {0, 64, 128, 192, 255};

static uint8_t saturate_register(int32_t value) {
    if (value < 0) return 0;
    if (value > REGISTER_MAX) return REGISTER_MAX;
    return static_cast<uint8_t>(value);
}

// Segment of a curve holding position x: its two points and its start and end positions.
struct curve_segment {
    int32_t lo, hi, start, end;
};

// The index must be 0..3, since the point after it is read as well.
static curve_segment curve_segment_at(const uint8_t *points, int32_t index) {
    return {points[index], points[index + 1], index * CURVE_SEGMENT_WIDTH, (index + 1) * CURVE_SEGMENT_WIDTH};
}

// Values above UI 100 extrapolate the last segment; the result saturates at the register range
// instead of wrapping through 8 bits.
uint8_t alg_pic_curve_interpolate(const alg_curve_query *query) {
    int32_t x = query->value;
    // Each boundary belongs to the segment it starts, so 25 is in segment 1; 100 and above stay in
    // segment 3.
    int32_t index = x < 25 ? 0 : x < 50 ? 1 : x >= 75 ? 3 : 2;
    curve_segment s = curve_segment_at(query->points, index);
    int32_t result;
    // Rising and falling segments are measured from their lower end, so inside a segment the
    // division rounds down in both. Rising 64 to 128 at x = 30 gives 64 + 64 * 5 / 25 = 76;
    // falling 200 to 100 at x = 10 gives 100 + 100 * 15 / 25 = 160. A flat segment takes the
    // second branch and yields its own value.
    if (s.hi > s.lo) {
        result = s.lo + (s.hi - s.lo) * (x - s.start) / CURVE_SEGMENT_WIDTH;
    } else {
        result = s.hi + (s.lo - s.hi) * (s.end - x) / CURVE_SEGMENT_WIDTH;
    }
    return saturate_register(result);
}

// A flat segment (two equal points) answers its start position.
uint8_t alg_common_cal_nonlinear_curve_to_ui(const alg_curve_query *query) {
    int32_t v = query->value;
    const uint8_t *p = query->points;
    // Here the segment is found by register value instead of UI position.
    int32_t index = v < p[1] ? 0 : v < p[2] ? 1 : v >= p[3] ? 3 : 2;
    curve_segment s = curve_segment_at(p, index);
    int32_t result;
    // The equal case is split off because the difference is the divisor. On the curve 0, 64, 128,
    // 192, 255 the value 76 gives 25 + 25 * 12 / 64 = 29, although UI 30 produced it: both
    // directions round down.
    if (s.hi > s.lo) {
        result = s.start + CURVE_SEGMENT_WIDTH * (v - s.lo) / (s.hi - s.lo);
    } else if (s.hi < s.lo) {
        result = s.start + CURVE_SEGMENT_WIDTH * (s.lo - v) / (s.lo - s.hi);
    } else {
        result = s.start;
    }
    // The limit is 255, not UI 100: on a curve ending in 110 and 142, the value 160 gives 75 + 25
    // * 50 / 32 = 114.
    return saturate_register(result);
}

static uint8_t curve_interpolate_points(uint8_t value, const uint8_t *points) {
    alg_curve_query query;
    query.value = value;
    memcpy(query.points, points, ALG_CURVE_POINTS);
    return alg_pic_curve_interpolate(&query);
}

// Gives the caller its own plain bytes, so one conversion works on one set of points even if the
// curve is changed afterwards.
static void curve_copy(uint8_t *out, const alg_curve5 &curve) {
    for (int i = 0; i < ALG_CURVE_POINTS; ++i) out[i] = curve[i];
}

uint8_t alg_dbc_get_backlight_ui_val(void) {
    if (gt_ctrl_flag.b_mix_dimming_demo) {
        DBC_VERBOSE("%s Mix dimming demo open, use config value :%d\n", __func__, static_cast<uint8_t>(mab_demo_m_bl));
        // The demo value is returned as configured, without the limit of 100 applied below.
        return mab_demo_m_bl;
    }
    // Read once, so the value tested is also the value returned.
    uint8_t ui = dbc_ui_value.ui_backlight;
    return ui > UI_MAX ? UI_MAX : ui;
}

uint8_t alg_dbc_get_backlight_reg(uint8_t ui) {
    uint8_t points[ALG_CURVE_POINTS];
    curve_copy(points, ui1_pdim_curve);
    if (alg_dbc_version_caps_backlight(dbc_constant.u16_config_version)) {
        // Only a curve whose top exceeds 142 is replaced; a lower configured curve is kept.
        if (points[4] > BACKLIGHT_CURVE_LIMIT) memcpy(points, k_backlight_curve_limited, sizeof(points));
        // Comes second so that it overrides either curve when mix dimming is off: UI 65 then gives
        // 85 + 28 * 15 / 25 = 101, against 97 on the limited curve.
        if (!dbc_ui_value.b_mix_dimming) memcpy(points, k_backlight_curve_mix_off, sizeof(points));
    }
    return curve_interpolate_points(ui, points);
}

// Sources without a range of their own, such as 0, 1 and 22, fall back to PIC_CURVE_ATV, so the
// result is always a usable index.
static int32_t pic_curve_slot_of_source(uint32_t source) {
    if (source == 2) return PIC_CURVE_DTV;
    if ((source >= 3 && source <= 8) || source == 19 || source == 20) return PIC_CURVE_AV;
    if (source >= 9 && source <= 12) return PIC_CURVE_YPBPR;
    if (source == 13 || source == 14) return PIC_CURVE_PC;
    if (source >= 15 && source <= 18) return PIC_CURVE_HDMI;
    if (source == 21) return PIC_CURVE_STORAGE;
    return PIC_CURVE_ATV;
}

int32_t alg_get_video_basic_parameters(uint32_t source, alg_video_basic_parameters *out) {
    if (out == NULL) {
        ALOGE("alg_get_video_basic_parameters failed, null pointer\n");
        return 1;
    }
    const auto &slot = pic_curve[pic_curve_slot_of_source(source)];
    curve_copy(out->brightness, slot[PIC_ITEM_BRIGHTNESS]);
    curve_copy(out->contrast, slot[PIC_ITEM_CONTRAST]);
    curve_copy(out->saturation, slot[PIC_ITEM_SATURATION]);
    curve_copy(out->tint, slot[PIC_ITEM_TINT]);
    curve_copy(out->sharpness, slot[PIC_ITEM_SHARPNESS]);
    return 0;
}

// Refreshes the cached contrast curve from the current source before converting, so a source
// change takes effect with the next call.
uint8_t alg_dbc_get_contrast_reg(uint8_t ui) {
    alg_video_basic_parameters basic;
    memset(&basic, 0, sizeof(basic));
    if (alg_get_video_basic_parameters(alg_get_dbc_inputsource(), &basic) == 0) {
        for (int i = 0; i < ALG_CURVE_POINTS; ++i) g_contrast_curve[i] = basic.contrast[i];
    }
    uint8_t points[ALG_CURVE_POINTS];
    curve_copy(points, g_contrast_curve);
    return curve_interpolate_points(ui, points);
}

static zhal_picture_value picture_value(uint8_t value, const uint8_t *points) {
    zhal_picture_value record;
    // Zeroes whatever the record holds besides the value and the points, so the driver gets no
    // stack leftovers.
    memset(&record, 0, sizeof(record));
    record.value = value;
    memcpy(record.points, points, ALG_CURVE_POINTS);
    return record;
}

typedef int32_t (*picture_setter)(uint32_t window, uint32_t flags, zhal_picture_value value);

// Writes one picture register with the curve of the current source's item.
static void set_source_curve_reg(uint8_t value, size_t slot_offset, picture_setter setter, const char *name) {
    alg_video_basic_parameters basic;
    memset(&basic, 0, sizeof(basic));
    alg_get_video_basic_parameters(alg_get_dbc_inputsource(), &basic);
    // slot_offset has to be the offsetof of one of the five-point arrays, because picture_value
    // copies ALG_CURVE_POINTS bytes from there.
    const uint8_t *points = reinterpret_cast<const uint8_t *>(&basic) + slot_offset;
    DBC_VERBOSE("<DSA SET> REG%d\n", value);
    int32_t ret = setter(g_dbc_window_id, 0, picture_value(value, points));
    if (ret != 0) ALOGE("%s failed, ret = %d \n", name, ret);
}

void alg_dbc_set_brightness_reg(uint8_t value) {
    set_source_curve_reg(value, offsetof(alg_video_basic_parameters, brightness), zhal_video_set_brightness,
                         "zhal_video_set_brightness");
}

void alg_dbc_set_saturation_reg(uint8_t value) {
    set_source_curve_reg(value, offsetof(alg_video_basic_parameters, saturation), zhal_video_set_saturation,
                         "zhal_video_set_saturation");
}

// Takes the source from g_dbc_input_param and the window from alg_dbc_get_window_id, unlike the
// writers above, and hands the driver's result back to the caller.
int32_t alg_dbc_update_sharpness(uint8_t value) {
    ALOGI("<DSA>alg_dbc_update_sharpness val = %d\n", value);
    alg_video_basic_parameters basic;
    memset(&basic, 0, sizeof(basic));
    alg_get_video_basic_parameters(g_dbc_input_param.input_device, &basic);
    DBC_VERBOSE("<DSA SET> REG%d\n", value);
    int32_t ret = zhal_video_set_sharpness(alg_dbc_get_window_id(), 0, picture_value(value, basic.sharpness));
    if (ret != 0) ALOGE("zhal_video_set_sharpness failed, ret = %d \n", ret);
    return ret;
}

// Uses the contrast curve cached by the last alg_dbc_get_contrast_reg.
void alg_dbc_set_contrast_reg(uint8_t value) {
    ALOGI("alg_dbc_set_contrast_reg value = %d \n", value);
    uint8_t points[ALG_CURVE_POINTS];
    curve_copy(points, g_contrast_curve);
    int32_t ret = zhal_video_set_contrast(g_dbc_window_id, 0, picture_value(value, points));
    // The change flag is cleared after the write whatever the driver answered.
    g_contrast_ui_changed = false;
    if (ret != 0) ALOGE("zhal_video_set_contrast failed, ret = %d \n", ret);
}

void alg_dbc_set_osd_contrast_reg(uint8_t value) {
    // Bypass leaves the register as it is, while callers still go on with their own bookkeeping.
    if (g_osd_contrast_mode == OSD_CONTRAST_MODE_BYPASS) {
        ALOGI("alg_dbc_set_osd_contrast_reg bypass \n");
        return;
    }
    ALOGI("alg_dbc_set_osd_contrast_reg value = %d \n", value);
    // Sends the same five points that alg_dbc_get_osd_contrast_reg converts with, so value and
    // curve match.
    int32_t ret = zhal_video_set_osd_info(OSD_INFO_ITEM, 0, picture_value(value, k_osd_contrast_points));
    if (ret != 0) ALOGE("zhal_video_set_osd_info failed, ret = %d \n", ret);
}
