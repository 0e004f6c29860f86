// Light-sensor backlight: the ADC value of the ambient light sensor, read through the PQ service
// at most once a second and filtered, is mapped on the configured curve to a UI backlight, held
// by a hysteresis, scaled by the user's gain (kept in "/userdata/pq_alg.bin") and applied as the
// UI backlight, which is reported back to the PQ service.
#define LOG_TAG "zeppqalg"

#include "alg_light_sensor.h"

#include <log/log.h>
#include <zutils/zos_file.h>
#include <zutils/zos_os.h>
#include <zutils/zos_pq.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <array>

#include "alg_bytes.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dimming.h"
#include "alg_state.h"

// Holds the gain as four bytes, low byte first, so that it outlives a restart; it is read when a
// curve is used for the first time.
#define LS_GAIN_FILE "/userdata/pq_alg.bin"
#define LS_READ_PERIOD_MS 1000u
#define LS_TRANSIENTS_KEPT 5
#define LS_ADC_FULL 255
#define LS_UI_MAX 100
#define LS_LIGHT_MIN_LIMIT 50
#define LS_LIGHT_MIN_USED 30
#define LS_GAIN_NEUTRAL 100u
#define LS_REG_MAX 255
#define LS_RAW_MOVE 5     // a raw target further from the last one ends the initial hold
#define LS_BIG_MOVE 31    // taken at once
#define LS_WITHIN_UI 4    // a result this close to the UI backlight is the UI backlight
#define PQ_GET_LIGHT_SENSOR_DATA 2
#define PQ_SET_UI_BACKLIGHT 0

// What each curve kind keeps: the segmented curve of versions 3 and 4, and the linear one.
struct ls_curve {
    int32_t light_sensor_target = 100;
    // The accepted target that new raw targets are measured against; small moves leave it as it
    // is.
    int32_t light_sensor_target_pre = 0;
    // Non-zero means the first target is still held. The hysteresis sets it to 0 at the first
    // clear move and does not arm it again.
    uint32_t light_sensor_delay = 100;
    uint8_t light_sensor_dirc = 1;  // 0 up, 1 down
    // The target as a register value, and after the gain step the gained register value.
    int32_t light_sensor_target_reg = 100;
    bool seeded = false;
};
enum ls_curve_kind { LS_CURVE_SEGMENTS, LS_CURVE_LINEAR, LS_CURVE_KINDS };

// The step's state, under the step lock.
struct ls_step {
    uint16_t ls_ui_backlight = 100;
    uint16_t ls_ui_backlight_pre = 100;
    std::array<ls_curve, LS_CURVE_KINDS> curves;
    // The raw target of the last step, before the hysteresis, shared by both curves.
    uint32_t light_sensor_target_last = 100;
    // In percent: 100 leaves the register value of the target as it is, 150 raises it by half.
    uint32_t backlight_gain = LS_GAIN_NEUTRAL;
    int32_t lightandui_sensor_target = 100;
    // Carried from step to step: a step with the sensor inactive leaves it alone, and the next
    // result is compared with it to see whether anything must be applied.
    uint8_t sensor_value = 100;
    bool bLightSesorOnOff_pre = false;
    bool ui_seeded = false;
    // True when the last step ran with the sensor active, which tells a switch-on from a user's
    // move.
    bool gain_active = false;
    // Set when the switch-on was not applied at once; the next step with the sensor on then
    // applies its value even if it did not change.
    bool g_ls_delay_over = false;
    bool dolby_hold_pre = false;
    bool dolby_active_pre = false;
};

// The ADC reader's state, under the ADC lock.
struct ls_adc {
    uint16_t g_ls_adc_last = 0;
    uint8_t g_ls_transient_cnt = 0;
    uint32_t g_ls_read_tick = 0;
};

#define LIGHT_SENSOR_STATE(X)           \
    X(static, ls_step, g_ls_step, {})   \
    X(static, ls_adc, g_ls_adc, {})
LIGHT_SENSOR_STATE(ALG_STATE_DEFINE)

void alg_state_reset_light_sensor(void) { LIGHT_SENSOR_STATE(ALG_STATE_RESET) }

// The whole step runs under this lock: the light-sensor thread and control mode 19 on the
// PQ-event thread both run it. Order: this lock, then "dbc_ls_mutex", then "dbc_mgr_semaphore".
static os_mutex_t ls_step_lock(void) {
    // Created on the first call and kept from then on; C++ runs this initialisation once even when
    // two threads arrive together.
    static os_mutex_t lock = os_mutex_create("ls_step_mutex");
    return lock;
}

// Held only while the ADC value is read and filtered, so no reader waits for a step.
static os_mutex_t ls_adc_lock(void) {
    static os_mutex_t lock = os_mutex_create("ls_adc_mutex");
    return lock;
}

namespace {

// Holds a lock of the module for a scope; without the lock the scope runs unguarded.
class ls_guard {
public:
    explicit ls_guard(os_mutex_t lock) : lock_(lock) {
        if (lock_ != NULL) os_mutex_obtain(lock_, OS_WAIT_FOREVER);
    }
    ~ls_guard() {
        if (lock_ != NULL) os_mutex_release(lock_);
    }
    // A copy would release the same mutex a second time in its destructor.
    ls_guard(const ls_guard &) = delete;
    ls_guard &operator=(const ls_guard &) = delete;

private:
    os_mutex_t lock_;
};

}  // namespace

// The gain is worked out on register values, not on the UI scale, so both the user's backlight and
// the sensor's target pass through here first.
static uint8_t reg(int32_t ui) { return alg_dbc_get_backlight_reg(static_cast<uint8_t>(ui)); }
static int32_t distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

bool alg_light_sensor_is_supported(void) { return b_light_sensor_support; }

bool alg_dbc_is_dolby_backlight_active(void) { return gt_ctrl_flag.b_dolby && b_dolby_backlight_support; }

// An active Dolby backlight suspends the sensor while the user's switch stays on. The step
// therefore looks at the switch itself when it must tell a user's switch-off from such a pause.
bool alg_light_sensor_is_active(void) {
    bool on = alg_get_dbc_lightsensor_onoff();
    DBC_VERBOSE("alg_get_dbc_lightsensor_onoff is %d \n", on ? 1 : 0);
    return alg_light_sensor_is_supported() && on && !alg_dbc_is_dolby_backlight_active();
}

bool alg_get_green_energy_saving_onoff(void) { return bGreenEnergySaving; }
uint8_t alg_get_green_energy_saving_backlight(void) { return g_GreenEnergySavingBK; }

static const uint32_t k_dolby_picmodes[] = {8, 9, 10, 11, 12, 34, 35, 48, 49};

// Asked by the step only when the sensor has just become active; a match postpones the first apply
// by one step.
bool alg_dbc_is_special_picmode(void) {
    uint32_t mode = alg_get_dbc_picmode();
    for (uint32_t dolby : k_dolby_picmodes) {
        if (dolby == mode) return true;
    }
    return false;
}

int32_t alg_light_sensor_get_uibacklight(void) {
    int32_t ui = static_cast<int32_t>(alg_get_dbc_backlight());
    DBC_VERBOSE("%s get_backlight = %d \n", __func__, ui);
    return ui;
}

// With the ADC lock held. A failed read is tried again only after the period too.
int32_t alg_light_sensor_get_data(uint16_t *out) {
    if (out == NULL) return 3;
    uint32_t now = os_get_tickcount();
    // The unsigned difference stays right when the tick counter wraps: a last read at 0xFFFFFF00
    // and now at 0x100 give 512, still inside the period.
    if (now - g_ls_adc.g_ls_read_tick < LS_READ_PERIOD_MS) return 1;
    uint8_t data[4] = {0, 0, 0, 0};
    int32_t ret = zos_pq_get_property(PQ_GET_LIGHT_SENSOR_DATA, data, sizeof(data));
    // Both values arrive low byte first, so the bytes 0x2C 0x01 give 300. The second one is only
    // logged.
    uint16_t adc = static_cast<uint16_t>(data[0] | data[1] << 8);
    uint16_t second = static_cast<uint16_t>(data[2] | data[3] << 8);
    DBC_VERBOSE("<Light Sensor>alg_light_sensor_get_data is %d,%d ,ret is %d, use time =%ums \n", adc, second, ret,
                os_get_tickcount() - now);
    // The tick is the one taken before the call, so the period runs from the start of the read,
    // and it is stored before the result is checked.
    g_ls_adc.g_ls_read_tick = now;
    if (ret != 0) return ret;
    *out = adc;
    return 0;
}

int32_t alg_light_sensor_get_adc_value(uint16_t *out, uint32_t unused) {
    if (out == NULL) return 3;
    ls_guard guard(ls_adc_lock());
    ls_adc &a = g_ls_adc;
    uint16_t value = 0;
    // A step inside the read period or after a failed read works on with the last filtered value,
    // and the caller still gets 0. Only a null pointer is reported as an error.
    if (alg_light_sensor_get_data(&value) != 0) {
        *out = a.g_ls_adc_last;
        return 0;
    }
    // A sensor waking up answers 255 once or twice before its first real reading.
    if (value == LS_ADC_FULL && a.g_ls_adc_last == 0 && a.g_ls_transient_cnt < LS_TRANSIENTS_KEPT) {
        a.g_ls_transient_cnt++;
        ALOGE("%s lightsensor transient detected(0->255), keep on 0 within %d times... (max=5)\n", __func__,
              a.g_ls_transient_cnt);
        value = 0;
    } else {
        a.g_ls_transient_cnt = 0;
    }
    a.g_ls_adc_last = value;
    *out = value;
    return 0;
}

int32_t alg_light_sensor_read_gain(uint32_t *out) {
    if (out == NULL) return 1;
    FILE *file = zos_file_fopen(LS_GAIN_FILE, "rb");
    if (file == NULL) {
        ALOGE("%s: Open fail in file read path=%s, reason: %s\n", __func__, LS_GAIN_FILE, strerror(errno));
        return 1;
    }
    uint8_t bytes[4];
    size_t items = fread(bytes, sizeof(bytes), 1, file);
    // Saved before fclose, which may overwrite errno.
    int error = errno;
    fclose(file);
    // The four bytes are read as one item, so a shorter file counts as a failure and the caller's
    // value stays untouched.
    if (items != 1) {
        ALOGE("%s: Read file %s fail, reason:%s \n", __func__, LS_GAIN_FILE, strerror(error));
        return 1;
    }
    uint32_t value = alg_read_le32(bytes);
    ALOGI("%s: read length i4_ret=%d, value=%d\n", __func__, static_cast<int>(items), value);
    *out = value;
    return 0;
}

// Success only once the four bytes are flushed, synced and the file closed.
int32_t alg_light_sensor_write_gain(uint32_t gain) {
    FILE *file = zos_file_fopen(LS_GAIN_FILE, "wb+");
    if (file == NULL) {
        ALOGE("%s,Open fail in file write .\n", __func__);
        return 1;
    }
    // Written byte by byte to match alg_read_le32 in the reader, whatever the byte order of the
    // processor: a gain of 150 is stored as 0x96, 0, 0, 0.
    const uint8_t bytes[4] = {static_cast<uint8_t>(gain), static_cast<uint8_t>(gain >> 8),
                              static_cast<uint8_t>(gain >> 16), static_cast<uint8_t>(gain >> 24)};
    // The order matters: fflush hands the stdio buffer to the kernel, and only then can fsync push
    // it to the storage. The first failure skips the rest, but the file is closed below in either
    // case.
    bool written = fwrite(bytes, sizeof(bytes), 1, file) == 1 && fflush(file) == 0 && fsync(fileno(file)) == 0;
    int error = errno;
    bool closed = fclose(file) == 0;
    if (!written) {
        ALOGE("%s,Write fail in file write . %s\n", __func__, strerror(error));
        return 1;
    }
    if (!closed) {
        ALOGE("%s,Close fail in file write . %s\n", __func__, strerror(errno));
        return 1;
    }
    ALOGI("%s,Data write Success .\n", __func__);
    return 0;
}

int32_t alg_light_sensor_update_ui_backlight(int32_t value) {
    // Checked before the Dolby hold, so a value above 100 is refused even when the hold would
    // replace it.
    if (value > LS_UI_MAX) {
        ALOGE("[%s %d] backlight error, backlight = %d\n", __func__, __LINE__, value);
        return 1;
    }
    // Under the hold the PQ service is told 100 instead of the computed value.
    if (alg_dbc_is_dolby_backlight_hold()) {
        value = LS_UI_MAX;
        ALOGI("[%s %d] constant_dolby_backlight, ui_val = %d\n", __func__, __LINE__, value);
    }
    uint32_t data = static_cast<uint32_t>(value);
    int32_t ret = zos_pq_set_property(PQ_SET_UI_BACKLIGHT, &data, sizeof(data));
    ALOGI("[%s %d] ui_val = %d,ret = %d\n", __func__, __LINE__, value, ret);
    return ret;
}

// The callers ignore the result: when the write fails, the gain in memory still applies until it
// is replaced.
static bool ls_write_gain(uint32_t gain) { return alg_light_sensor_write_gain(gain) == 0; }

// The curve of versions 3 and 4: four linear segments from light_min through the points a, b
// and c to light_max. False when no segment holds the value.
static bool ls_segment_target(uint32_t adc, int32_t light_min, int32_t *target) {
    const alg_ls_arg &a = st_ls_arg;
    const struct {
        uint32_t from, to;
        int32_t light_from, light_to;
        bool used, closed;
        const char *log;
    } segments[] = {
        {4u * a.adc_min, 4u * a.adc_a, light_min, a.light_a, true, false, "<lightsensor12a>"},
        {4u * a.adc_a, 4u * a.adc_b, a.light_a, a.light_b, a.adc_b > a.adc_a, false, "<lightsensor12b>"},
        {4u * a.adc_b, 4u * a.adc_c, a.light_b, a.light_c, a.adc_c > a.adc_b, false, "<lightsensor12c>"},
        {4u * a.adc_c, 4u * a.adc_max, a.light_c, a.light_max, a.adc_max > a.adc_c, true, "<lightsensor12d>"},
    };
    for (const auto &s : segments) {
        // A point shared by two segments belongs to the upper one, and only the last segment
        // includes its end, so the clamped maximum is still found. Segments of no width are
        // skipped, which also keeps the division below from dividing by zero.
        if (!s.used || adc < s.from || adc > s.to || (adc == s.to && !s.closed)) continue;
        *target = s.light_from + (s.light_to - s.light_from) * int32_t(adc - s.from) / int32_t(s.to - s.from);
        DBC_VERBOSE("%s cal light_sensor_target=%d,light_sensor_target_pre=%d \n", s.log, *target,
                    g_ls_step.curves[LS_CURVE_SEGMENTS].light_sensor_target_pre);
        return true;
    }
    return false;
}

// The raw target of the curve for the ADC value, or the previous target where the curve gives none.
static int32_t ls_curve_target(ls_curve &c, bool segmented, uint16_t adc_value, int32_t ui) {
    const alg_ls_arg &a = st_ls_arg;
    // A configured minimum above 50 is replaced by 30; 50 itself is still used as configured.
    int32_t light_min = a.light_min > LS_LIGHT_MIN_LIMIT ? LS_LIGHT_MIN_USED : int32_t(a.light_min);
    uint32_t adc = adc_value;
    if (adc < 4u * a.adc_min) adc = 4u * a.adc_min;
    if (adc > 4u * a.adc_max) adc = 4u * a.adc_max;
    // The previous target is the fallback when the configuration rules out the linear curve or no
    // segment holds the value.
    int32_t target = c.light_sensor_target;
    if (segmented) {
        DBC_VERBOSE("lightsensor, BL = %d,adc_val=%d,adc_max=%d,adc_min=%d,light_min=%d,light_max=%d\n", ui, adc,
                    uint8_t(a.adc_max), uint8_t(a.adc_min), light_min, uint8_t(a.light_max));
        DBC_VERBOSE("lightsensor1, adc_a=%d,adc_b=%d,adc_c=%d,light_a=%d,light_b=%d,light_c=%d,\n", uint8_t(a.adc_a),
                    uint8_t(a.adc_b), uint8_t(a.adc_c), uint8_t(a.light_a), uint8_t(a.light_b), uint8_t(a.light_c));
        // An unusable configuration makes the user's backlight the target. Requiring adc_a above
        // adc_min also gives the first segment a width, which its table entry takes for granted.
        if (a.adc_max <= a.adc_min || !(light_min < a.light_max && a.adc_a > a.adc_min)) {
            target = g_ls_step.ls_ui_backlight;
        } else {
            ls_segment_target(adc, light_min, &target);
        }
    } else {
        DBC_VERBOSE("lightsensor, BL = %d,adc_val=%d,adc_max=%d,adc_min=%d,light_min=%d\n", ui, adc, uint8_t(a.adc_max),
                    uint8_t(a.adc_min), light_min);
        // With adc_min 10, adc_max 60, light_min 20 and an ADC value of 140 this gives 20 + 80 *
        // 100 / 200 = 60. The linear curve always ends at 100 and does not use light_max.
        if (a.adc_max > a.adc_min && light_min < LS_UI_MAX) {
            target = light_min + (LS_UI_MAX - light_min) * int32_t(adc - 4u * a.adc_min) /
                                         int32_t(4u * a.adc_max - 4u * a.adc_min);
        }
    }
    DBC_VERBOSE("<lightsensor12> cal light_sensor_target=%d,light_sensor_target_pre=%d \n", target,
                c.light_sensor_target_pre);
    return target;
}

// Holds the accepted target against small moves: a rise needs more than 8 after a rise and more
// than 9 after a fall, and a fall likewise.
static int32_t ls_hysteresis(ls_curve &c, int32_t raw) {
    ls_step &s = g_ls_step;
    // Compares two raw targets, not the accepted one. As the last raw target starts at 100, a
    // first target of 97 is held, while one of 70 ends the hold in the same step.
    if (distance(raw, static_cast<int32_t>(s.light_sensor_target_last)) > LS_RAW_MOVE) c.light_sensor_delay = 0;
    int32_t t = raw, &p = c.light_sensor_target_pre;
    if (c.light_sensor_delay != 0) return p;
    // A target equal to the user's backlight is taken however small the move, and so is a big one
    // below; neither changes the remembered direction.
    if (t == s.ls_ui_backlight) {
        p = t;
        DBC_VERBOSE("<lightsensor12> UIBL light_sensor_target=%d,light_sensor_target_pre=%d \n", t, p);
    } else if (distance(t, p) >= LS_BIG_MOVE) {
        p = t;
        DBC_VERBOSE("<lightsensor12> BIG DETLA light_sensor_delay=%d,light_sensor_target2=%d,light_sensor_target_pre=%d \n",
                    c.light_sensor_delay, t, p);
    } else if (t > p) {
        // With 50 accepted after a rise, 58 is ignored and 59 taken; after a fall it takes 60. The
        // larger threshold against the last direction damps swinging between two levels.
        if ((t > p + 8 && c.light_sensor_dirc == 0) || (t > p + 9 && c.light_sensor_dirc == 1)) {
            p = t;
            c.light_sensor_dirc = 0;
        } else {
            t = p;
        }
        DBC_VERBOSE("<lightsensor12> UP light_sensor_delay=%d,light_sensor_dirc2=%d,light_sensor_target=%d,"
                    "light_sensor_target_pre=%d \n",
                    c.light_sensor_delay, c.light_sensor_dirc, t, p);
    } else {
        // The mirror case: from 50 after a fall 41 is taken, after a rise only 40.
        if ((t < p - 8 && c.light_sensor_dirc == 1) || (t < p - 9 && c.light_sensor_dirc == 0)) {
            p = t;
            c.light_sensor_dirc = 1;
        } else {
            t = p;
        }
        DBC_VERBOSE("<lightsensor12> DOWN light_sensor_delay=%d,light_sensor_dirc1=%d,light_sensor_target=%d,"
                    "light_sensor_target_pre=%d \n",
                    c.light_sensor_delay, c.light_sensor_dirc, t, p);
    }
    return t;
}

// A register value back on the UI scale through the five points of the register curve.
static int32_t ls_register_to_ui(int32_t v) {
    const int32_t points[5] = {reg(0), reg(25), reg(50), reg(75), reg(100)};
    if (v <= points[0]) return 0;
    for (int k = 0; k < 4; ++k) {
        // The earlier comparisons failed, so v is above points[k] and the divisor is positive even
        // where the curve has equal points. With 40 at UI 25 and 80 at UI 50, a value of 60 gives
        // 20 * 2500 / 40 / 100 + 25 = 37, rounded down.
        if (v <= points[k + 1]) return (v - points[k]) * 2500 / (points[k + 1] - points[k]) / 100 + 25 * k;
    }
    return LS_UI_MAX;
}

// Runs under the step lock. With the sensor active the path is ADC value, raw target, hysteresis,
// register value, user's gain and back to the UI scale. With the sensor inactive it returns
// without writing *out.
void alg_light_sensor_calc_backlight(uint8_t *out, int32_t ui) {
    ls_step &s = g_ls_step;
    if (!s.ui_seeded) {
        s.ls_ui_backlight = s.ls_ui_backlight_pre = static_cast<uint16_t>(ui);
        s.ui_seeded = true;
    }
    if (!alg_light_sensor_is_active()) {
        // Only the first inactive step after an active one drops the gain, so the file is not
        // written again on each step.
        if (s.gain_active) {
            s.backlight_gain = LS_GAIN_NEUTRAL;
            ls_write_gain(s.backlight_gain);
        }
        DBC_VERBOSE("lightsensor1234, ui_backlight = %d,ui_backlight_reg=%d\n", ui, reg(ui));
        s.gain_active = false;
        return;
    }
    s.ls_ui_backlight_pre = s.ls_ui_backlight;
    s.ls_ui_backlight = static_cast<uint16_t>(ui);
    int32_t uireg = reg(ui);
    DBC_VERBOSE("lightsensor1234, ui_backlight = %d,ui_backlight_reg=%d,ui_backlight_pre=%d \n", ui, uireg,
                s.ls_ui_backlight_pre);
    uint16_t adc = 0;
    alg_light_sensor_get_adc_value(&adc, 0);
    uint8_t version = st_ls_arg.ui1_ls_version;
    bool segmented = version == 3 || version == 4;
    // Each kind keeps its own target, direction and seed, so a change of the version does not
    // measure the new curve against the old one's target.
    ls_curve &c = s.curves[segmented ? LS_CURVE_SEGMENTS : LS_CURVE_LINEAR];
    int32_t raw = ls_curve_target(c, segmented, adc, ui);
    // On the first active step of a curve the raw target becomes the accepted one, and the
    // previous UI value is levelled so that the stored gain is not replaced by a supposed user's
    // move. Without a readable file the gain is 100.
    if (!c.seeded) {
        c.light_sensor_target_pre = raw;
        s.ls_ui_backlight_pre = s.ls_ui_backlight;
        uint32_t gain = LS_GAIN_NEUTRAL;
        if (alg_light_sensor_read_gain(&gain) != 0) gain = LS_GAIN_NEUTRAL;
        s.backlight_gain = gain;
        c.seeded = true;
    }
    c.light_sensor_target = ls_hysteresis(c, raw);
    c.light_sensor_target_reg = reg(c.light_sensor_target);
    // The UI value is not tracked here while the sensor is inactive. Without this levelling, a
    // change made in that time would be taken for a move to learn from.
    if (!s.gain_active) {
        s.ls_ui_backlight_pre = s.ls_ui_backlight;
        s.gain_active = true;
        DBC_VERBOSE("<backlight_gain> off to on,ui_backlight=%d,backlight_gain=%d \n", s.ls_ui_backlight,
                    s.backlight_gain);
    }
    // The user moved the backlight while the sensor works: the move becomes the user's gain.
    if (s.ls_ui_backlight != s.ls_ui_backlight_pre && c.light_sensor_target_reg != 0) {
        // A user's register value of 120 over a target of 80 gives a gain of 150. The same step
        // then yields 80 * 150 / 100 = 120, the user's own level, and later targets are scaled
        // alike. The check for 0 above protects this division.
        s.backlight_gain = static_cast<uint32_t>(uireg) * 100u / static_cast<uint32_t>(c.light_sensor_target_reg);
        ls_write_gain(s.backlight_gain);
    }
    // Comes after the user's move, so a reset wins when both fall in one step. The request stays
    // pending while the sensor is inactive, since this point is not reached then.
    if (gt_ctrl_flag.b_ls_gain_reset) {
        s.backlight_gain = LS_GAIN_NEUTRAL;
        ls_write_gain(s.backlight_gain);
        gt_ctrl_flag.b_ls_gain_reset = 0;
    }
    DBC_VERBOSE("<lightsensor1234e2> ui_backlight_reg=%d,light_sensor_target_reg=%d,backlight_gain=%d \n", uireg,
                c.light_sensor_target_reg, s.backlight_gain);
    // The gained register value is held to the register range; the UI target is not touched.
    uint32_t gained = static_cast<uint32_t>(c.light_sensor_target_reg) * s.backlight_gain / 100u;
    // A target of 200 with a gain of 150 gives 300 and is held to 255.
    c.light_sensor_target_reg = static_cast<int32_t>(gained > LS_REG_MAX ? LS_REG_MAX : gained);
    int32_t result = ls_register_to_ui(c.light_sensor_target_reg);
    // Absorbs small differences such as the rounding of the way through the register curve: with
    // the UI at 60, a result of 57 becomes 60.
    if (distance(result, s.ls_ui_backlight) <= LS_WITHIN_UI) result = s.ls_ui_backlight;
    s.lightandui_sensor_target = result;
    *out = static_cast<uint8_t>(result);
    DBC_VERBOSE("<lightsensor123> light_sensor_delay=%d,ui_backlight=%d,light_sensor_target=%d,"
                "lightandui_sensor_target=%d \n",
                c.light_sensor_delay, s.ls_ui_backlight, c.light_sensor_target, result);
    // The raw value is kept, not the filtered one, because the initial hold watches how the curve
    // itself moves.
    s.light_sensor_target_last = static_cast<uint32_t>(raw);
    s.gain_active = true;
}

static void ls_apply(uint8_t value) {
    alg_dbc_update_backlight(value);
    alg_light_sensor_update_ui_backlight(value);
}

// One step: compute the sensor's value, cap it for energy saving, then choose between applying it,
// postponing it and going back to the UI backlight by comparing this step's states with those of
// the last one. The states are stored at the end, after every branch has used them.
void alg_light_sensor_update_backlight(void) {
    ls_guard guard(ls_step_lock());
    ls_step &s = g_ls_step;
    const char *fn = "alg_light_sensor_update_backlight";
    bool on = alg_light_sensor_is_active();
    bool dc = alg_dbc_is_dolby_backlight_hold();
    bool db = alg_dbc_is_dolby_backlight_active();
    // Must precede the calculation, which consumes the reset request in this same step if the
    // sensor is active again.
    if (!db && s.dolby_active_pre) {
        ALOGI("%s, exit Dolby, reset ls gain\n", fn);
        gt_ctrl_flag.b_ls_gain_reset = 1;
    }
    // This is the last value after the energy-saving cap. With a cap of 40, a computed 70 is cut
    // to 40 again and counts as unchanged.
    uint8_t previous = s.sensor_value;
    int32_t ui = alg_light_sensor_get_uibacklight();
    alg_light_sensor_calc_backlight(&s.sensor_value, ui);
    DBC_VERBOSE("%s sensor_value1=%d\n", fn, s.sensor_value);
    if (on && alg_get_green_energy_saving_onoff() && s.sensor_value > alg_get_green_energy_saving_backlight()) {
        s.sensor_value = alg_get_green_energy_saving_backlight();
        ALOGI("%s sensor_value4=%d\n", fn, s.sensor_value);
    }
    if (on && s.bLightSesorOnOff_pre) {
        // A steady value is not applied again, except after a change of the dynamic range, a
        // postponed switch-on or a switch of the Dolby hold.
        if (s.sensor_value != previous || g_dynamic_range_changed || s.g_ls_delay_over || dc != s.dolby_hold_pre) {
            if (s.g_ls_delay_over) {
                s.g_ls_delay_over = false;
                ALOGI("%s light sensor delay over!\n", fn);
            }
            ls_apply(s.sensor_value);
            ALOGI("%s sensor_value2=%d\n", fn, s.sensor_value);
        }
    } else if (on) {
        if (alg_dbc_is_special_picmode()) {
            s.g_ls_delay_over = true;
            ALOGI("%s dolby pic mode, update light sensor delay\n", fn);
        } else {
            ls_apply(s.sensor_value);
        }
        ALOGI("%s LightSesor On and bLightSesorOnOff_pre Off,sensor_value3=%d \n", fn, s.sensor_value);
    } else if (!alg_get_dbc_lightsensor_onoff() && s.bLightSesorOnOff_pre && !dc) {
        alg_dbc_update_backlight(static_cast<uint8_t>(ui));
        ALOGI("%s LightSesor Off ui_backlight=%d\n", fn, ui);
    } else if (g_dynamic_range_changed) {
        alg_dbc_update_backlight(static_cast<uint8_t>(ui));
        ALOGI("%s always Off ui_backlight=%d\n", fn, ui);
    }
    s.bLightSesorOnOff_pre = on;
    s.dolby_hold_pre = dc;
    s.dolby_active_pre = db;
}
