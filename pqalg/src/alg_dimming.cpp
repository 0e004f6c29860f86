// Backlight dimming: the mix-dimming curve, the mixed P/A and PWM-only steps, the duty writers,
// the Dolby hand-over, power-up start points, boost and smart-Q backlight.
#define LOG_TAG "zeppqalg"

#include "alg_dimming.h"

#include <log/log.h>
#include <zhal/zhal_pq.h>
#include <zutils/zos_os.h>
#include <zutils/zos_pq.h>

#include <string.h>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dbc_step.h"
#include "alg_dbc_video.h"
#include "alg_hdr_param.h"
#include "alg_light_sensor.h"
#include "alg_overdrive.h"
#include "alg_state.h"

// Turns one backlight register value from 0 to 255 into PWM and analog duties and fades the
// hardware towards them. A value enters through alg_dbc_update_smartq_backlight or the power-up
// start, and alg_dbc_get_mix_dimming_target splits it into the targets in gt_mix_dimming. A
// stepping function then moves the stored previous values a little per call and writes them, so a
// fade needs repeated calls to finish. With mix adjust on, the two channels take turns through
// b_pdim_turn and b_adim_turn; with it off, PWM alone follows ui1_backlight_cur. Both steppers
// settle a pending Dolby exit before they move anything.
#define DUTY_MODE_PWM 0
#define DUTY_MODE_ANALOG 1
#define DUTY_RECORD_KIND 2
#define REG_MAX 255
#define GROUP_V_CORNER 142
#define GROUP_V_ANALOG_FLOOR 128
#define ANALOG_WITHOUT_12V 25
#define SMARTQ_OD_PERIOD 25
#define PQ_SET_BOOST_SUPPORT 3
#define BOOST_LOG_LINE 6126

// The stepping state is only touched under "dbc_mgr_semaphore".
#define DIMMING_STATE(X)                                   \
    X(, alg_mix_dimming, gt_mix_dimming, {})               \
    X(, alg_shared<bool>, b_pdim_turn, true)               \
    X(, alg_shared<bool>, b_adim_turn, true)               \
    X(, alg_shared<bool>, b_backlight_is_boost, false)     \
    X(, alg_shared<bool>, b_backlight_turn_on, false)      \
    X(, uint8_t, eGpioStatus, 0)                           \
    X(static, uint8_t, padim_step, 1)                      \
    X(static, bool, b_pdim_hold_written, false)            \
    X(static, bool, b_adim_hold_written, false)            \
    X(static, bool, b_bl_hold_written, false)              \
    X(static, uint32_t, ui4_smartq_ratio, 10)              \
    X(static, uint32_t, ui4_smartq_gain, 10)               \
    X(static, uint16_t, ui2_od_count, 0)
// The list is expanded here into definitions and once more in the reset below, so a variable added
// to it gets its start value in both places.
DIMMING_STATE(ALG_STATE_DEFINE)

void alg_state_reset_dimming(void) { DIMMING_STATE(ALG_STATE_RESET) }

// Curve points for direct duty writes; the PWM fades send ui1_pdim_curve instead.
static const uint8_t k_fixed_duty_points[ALG_CURVE_POINTS] = {56, 95, 140, 192, 255};

// The record is zeroed first so that no field goes out with leftover stack contents. A nonzero HAL
// answer becomes 1, so callers see 0 or 1 and not the HAL's own code.
static int32_t write_duty(uint32_t mode, uint8_t value, const uint8_t *points) {
    zhal_dimming_duty record;
    memset(&record, 0, sizeof(record));
    record.duty = value;
    memcpy(record.points, points, ALG_CURVE_POINTS);
    record.kind = DUTY_RECORD_KIND;
    return zhal_backlight_set_dimming_duty(mode, 0, record) == 0 ? 0 : 1;
}

int32_t alg_dimming_set_adim(uint8_t value) {
    ALOGI("<DBC> %s,adim_value=%d\n", __func__, value);
    return write_duty(DUTY_MODE_ANALOG, value, k_fixed_duty_points);
}

// Sends the current points of ui1_pdim_curve with the duty, unlike alg_dimming_set_pdim, which
// sends the fixed ones. The steppers and the Dolby hand-over write PWM through here.
int32_t alg_dbc_set_backlight_pdim(uint8_t value) {
    ALOGI("<DBC> %s,pdim_value=%d\n", __func__, value);
    uint8_t points[ALG_CURVE_POINTS];
    for (int i = 0; i < ALG_CURVE_POINTS; ++i) points[i] = ui1_pdim_curve[i];
    return write_duty(DUTY_MODE_PWM, value, points);
}

int32_t alg_dimming_set_pdim(uint8_t value) { return write_duty(DUTY_MODE_PWM, value, k_fixed_duty_points); }

bool alg_dimming_is_mix_adjust_enable(void) { return mab_mix_adjust_en == 1; }

// Jumps without a fade. The previous values are set to what is written, so the next step starts
// from here, while the targets stay as they were and later steps move on towards them. With mix
// adjust off, ui1_backlight_pre has to follow as well, because alg_dbc_adjust_backlight steps from
// that field.
int32_t alg_dimming_apply_both(uint8_t value) {
    gt_mix_dimming.ui1_pdim_pre = value;
    gt_mix_dimming.ui1_adim_pre = value;
    if (alg_dimming_is_mix_adjust_enable()) {
        alg_dimming_set_adim(value);
        alg_dbc_set_backlight_pdim(value);
    } else {
        alg_dbc_set_backlight_pdim(value);
        dbc_runtime.ui1_backlight_pre = value;
    }
    return 0;
}

// Step 5 of the curve: the analog value rescaled around the configured corner.
static int32_t scale_analog(int32_t a) {
    // Two straight lines that meet at input 142, which maps to the configured corner k; 113 is 255
    // - 142 and 128 is 142 - 14. With k = 180, input 255 stays 255, 142 gives 180 on either line
    // (18 + 162), 14 gives 18, and 25 gives 18 + 13 = 31.
    int32_t k = dbc_constant.ui1_adim_corner;
    if (a >= GROUP_V_CORNER) return k + (REG_MAX - k) * (a - GROUP_V_CORNER) / 113;
    return k * 10 / 100 + (k * 90 * (a - 14) / 128) / 100;
}

// Above the corner, PWM stays at its maximum and the analog value does the dimming; below it, the
// analog value rests on its floor and PWM falls in proportion. The outputs are written only on
// success, and null pointers are refused with 1 before anything is read.
int32_t alg_dbc_get_mix_dimming_target(uint8_t value, uint8_t *pwm, uint8_t *analog) {
    if (pwm == NULL || analog == NULL) return 1;
    uint16_t version = dbc_constant.u16_config_version;
    bool group_v = alg_dbc_version_caps_backlight(version);
    bool mix = alg_dbc_get_ui_mix_dimming();
    int32_t r100 = alg_dbc_get_backlight_reg(100);
    int32_t r0 = alg_dbc_get_backlight_reg(0);
    int32_t corner, floor;
    if (group_v) {
        // With the UI mix setting off, this group's corner is 142, which leaves no values for the
        // middle segment below.
        corner = mix ? int32_t(mab_ap) : GROUP_V_CORNER;
        floor = mix ? int32_t(mab_a_min) : GROUP_V_ANALOG_FLOOR;
    } else {
        corner = mix ? int32_t(mab_ap) : REG_MAX;
        floor = mab_a_min;
    }
    int32_t b = value;
    // The configured register curve must not map UI 0 and 100 to one value; if it does, the
    // input is taken as it is.
    if (alg_get_dbc_mixdimming() == 3 && r100 != r0) {
        // Squeezes the register range r0..r100 into corner..r100, so the whole UI range stays on
        // the analog part of the curve. With r100 = 255, r0 = 15 and corner = 135, input 15
        // becomes 135, 135 becomes 255 - 120 * 120 / 240 = 195, and 255 stays 255.
        b = static_cast<uint8_t>(r100 - (r100 - b) * (r100 - corner) / (r100 - r0));
    }
    int32_t p_max = mab_p_max, a_2d = mab_a_2d;
    uint8_t p;
    int16_t a;
    // A corner at 255 leaves no analog range: PWM follows the input and the analog value is fixed.
    // Testing it first also keeps REG_MAX - corner from being a zero divisor further down.
    if (corner == REG_MAX) {
        p = static_cast<uint8_t>(b);
        a = static_cast<int16_t>(a_2d);
    } else if (group_v && b >= GROUP_V_CORNER) {
        p = static_cast<uint8_t>(p_max);
        // Falls from a_2d at input 255 to 128 at input 142. With a_2d = 255, input 200 gives 255 -
        // 127 * 55 / 113 = 194.
        a = static_cast<int16_t>(a_2d - (a_2d - GROUP_V_ANALOG_FLOOR) * (REG_MAX - b) / 113);
    } else if (group_v && b < corner) {
        // A corner of 0 cannot reach this division, because b is never negative and so is never
        // below it.
        p = static_cast<uint8_t>(p_max * b / corner);
        a = static_cast<int16_t>(floor);
    } else if (group_v) {
        p = static_cast<uint8_t>(p_max);
        // Middle segment, from 128 at input 142 down to the floor at the corner. It is reached
        // only with corner <= b < 142, so the divisor is at least 1.
        a = static_cast<int16_t>(GROUP_V_ANALOG_FLOOR - (GROUP_V_ANALOG_FLOOR - floor) * (GROUP_V_CORNER - b) /
                                                                (GROUP_V_CORNER - corner));
    } else if (b >= corner) {
        p = static_cast<uint8_t>(p_max);
        // With a_2d = 255, floor = 55 and corner = 155, input 205 gives 255 - 200 * 50 / 100 =
        // 155.
        a = static_cast<int16_t>(a_2d - (a_2d - floor) * (REG_MAX - b) / (REG_MAX - corner));
    } else {
        p = static_cast<uint8_t>(p_max * b / corner);
        a = static_cast<int16_t>(floor);
    }
    // Replaces the analog result before the rescaling below, so for the versions that rescale, the
    // value written is the scaled form of 25 and not 25 itself.
    if (eGpioStatus != mab_Power_12V_flag) {
        a = ANALOG_WITHOUT_12V;
        ALOGI("fpi_video_get_mix_dimming eGpioStatus != mab_Power_12V_flag!!!!!\n");
    }
    if (version == 3 || (version >= 5 && version <= 9)) a = static_cast<int16_t>(scale_analog(a));
    // Clamped while still 16 bits wide; narrowing first would wrap a negative or too large result
    // into a wrong duty.
    if (a < 0) a = 0;
    if (a > REG_MAX) a = REG_MAX;
    *pwm = p;
    *analog = static_cast<uint8_t>(a);
    return 0;
}

// Changes only the targets; the hardware follows when alg_dbc_mix_adjust_backlight is called.
int32_t alg_dbc_update_mix_dimming_target(uint8_t value) {
    uint8_t p = 0, a = 0;
    int32_t ret = alg_dbc_get_mix_dimming_target(value, &p, &a);
    if (ret == 0) {
        gt_mix_dimming.ui1_pdim_target = p;
        gt_mix_dimming.ui1_adim_target = a;
    }
    DBC_VERBOSE("TRAGET P=%d,A=%d\n", p, a);
    return ret;
}

// While this holds, both steppers return at once, so neither duties nor previous values change
// until Dolby ends.
bool alg_dbc_is_dolby_backlight_hold(void) { return gt_ctrl_flag.b_dolby && !b_dolby_backlight_support; }

// Compares the remaining distance with the step before moving, so the result neither overshoots
// nor wraps. With step 5, 10 towards 200 gives 15 and 198 towards 200 gives 200. A step of 0 never
// moves, which is why the callers raise it to 1.
static uint8_t move_towards(uint8_t from, uint8_t to, uint8_t step) {
    if (from > to) return from - to < step ? to : static_cast<uint8_t>(from - step);
    return to - from < step ? to : static_cast<uint8_t>(from + step);
}

// Counts consecutive steps in one direction; a step the other way restarts the opposite counter.
// The counters are bytes and wrap from 255 to 0.
static void count_direction(alg_dbc_runtime *rt, bool down) {
    if (down) {
        rt->ui1_bl_down_cnt = static_cast<uint8_t>(rt->ui1_bl_down_cnt + 1);
        rt->ui1_bl_up_cnt = 0;
    } else {
        rt->ui1_bl_up_cnt = static_cast<uint8_t>(rt->ui1_bl_up_cnt + 1);
        rt->ui1_bl_down_cnt = 0;
    }
}

// Fills out[0] with the PWM value and out[1] with the analog value. Both are cleared first, so a
// failed read that writes nothing leaves zeros.
static void read_dolby_backlight(uint8_t out[2], int32_t *ret) {
    uint32_t size = 2;
    out[0] = out[1] = 0;
    *ret = zhal_backlight_get_effect(0, 0, out, &size);
}

// Runs once after Dolby ends. If Dolby drove the backlight itself, the previous values are taken
// from the hardware, so the fade starts at the brightness on screen; otherwise the stored values
// are written back. Clearing the pending flag keeps later steps from repeating this.
static void mix_dolby_exit(void) {
    if (gt_ctrl_flag.b_dolby || !g_dolby_exit_pending) return;
    alg_mix_dimming &m = gt_mix_dimming;
    if (b_dolby_backlight_support) {
        uint8_t out[2];
        int32_t ret;
        read_dolby_backlight(out, &ret);
        if (ret == 0) {
            m.ui1_pdim_pre = out[0];
            m.ui1_adim_pre = out[1];
        } else {
            ALOGE("%s: zhal_backlight_get_effect error, ret = %d!!! \n", "alg_dbc_mix_adjust_backlight", ret);
        }
        ALOGI("%s: get dolby u8_pdim = %d,u8_adim = %d, ui1_pdim_pre = %d ,ui1_adim_pre = %d\n",
              "alg_dbc_mix_adjust_backlight", out[0], out[1], uint8_t(m.ui1_pdim_pre), uint8_t(m.ui1_adim_pre));
    } else {
        alg_dbc_set_backlight_pdim(m.ui1_pdim_pre);
        alg_dimming_set_adim(m.ui1_adim_pre);
        ALOGI("%s: exit dolby ui1_pdim_pre = %d ,ui1_adim_pre = %d\n", "alg_dbc_mix_adjust_backlight",
              uint8_t(m.ui1_pdim_pre), uint8_t(m.ui1_adim_pre));
    }
    g_dolby_exit_pending = 0;
}

// One channel of the mixed step while it has the turn: it moves towards its target and takes the
// turn from the other channel, or, once there, writes its value once more and gives the turn back.
struct dim_channel {
    // The references point at the lasting state, so a step changes gt_mix_dimming and the turn
    // flags directly; target is a copy taken at the start of the call.
    alg_shared<uint8_t> &pre;
    uint8_t target;
    alg_shared<bool> &other_turn;
    bool &hold_written;
    int32_t (*write)(uint8_t);
    const char *name;
    int log_no;  // of the line for a falling value; a rising one logs the next number
};

// While the channel moves, it keeps the other one waiting. Arrival does not hand over at once:
// with step 3, going from 100 to 104 writes 103, then 104, and the third call writes 104 again and
// gives the turn away. After that it stays silent until the target changes or the other channel
// clears the turn.
static void step_dim_channel(alg_dbc_runtime *rt, const dim_channel &c, uint8_t step) {
    uint8_t from = c.pre;
    if (from != c.target) {
        bool down = from > c.target;
        count_direction(rt, down);
        c.pre = move_towards(from, c.target, step);
        DBC_VERBOSE("<DBC> %d.SET_DIMMING %s %s =%d,padim_step=%d \n", down ? c.log_no : c.log_no + 1, c.name,
                    down ? "---" : "+++", uint8_t(c.pre), step);
        c.other_turn = false;
        c.write(c.pre);
    } else if (!c.other_turn || !c.hold_written) {
        c.other_turn = true;
        c.hold_written = true;
        c.write(c.pre);
    }
}

void alg_dbc_mix_adjust_backlight(alg_dbc_runtime *rt) {
    if (alg_dbc_is_dolby_backlight_hold() || rt == NULL) return;
    alg_mix_dimming &m = gt_mix_dimming;
    alg_dbc_sync_arg &s = gt_dbc_sync_arg;
    uint8_t delta = mab_version == 2 ? 0 : 1;
    if ((m.ui1_pdim_pre != m.ui1_pdim_target || m.ui1_adim_pre != m.ui1_adim_target)) {
        DBC_VERBOSE("<DBC> %d,%d,%d,%d \n", uint8_t(m.ui1_pdim_pre), uint8_t(m.ui1_pdim_target), uint8_t(m.ui1_adim_pre),
                    uint8_t(m.ui1_adim_target));
    }
    // Comes before the picture mode and cadence checks, so a Dolby exit is settled even on a call
    // that takes no step.
    mix_dolby_exit();
    if (alg_dbc_is_special_picmode()) return;
    if (!alg_dbc_cadence_steps(DBC_CADENCE_DIM)) return;
    uint8_t hdr_step = alg_hdr_get_dim_step();
    if (hdr_step != 0) {
        padim_step = hdr_step;
    } else if (padim_step == s.ui1_dim_step) {
        padim_step = static_cast<uint8_t>(s.ui1_dim_step + delta);
    } else {
        padim_step = s.ui1_dim_step;
    }
    DBC_VERBOSE("<DBC> gt_dbc_sync_arg.ui1_dim_step=%d,padim_step=%d,step_delta=%d \n", uint8_t(s.ui1_dim_step),
                padim_step, delta);
    uint8_t p = m.ui1_pdim_pre, pt = m.ui1_pdim_target, a = m.ui1_adim_pre, at = m.ui1_adim_target;
    // Dimming down lowers the analog value first; brightening raises the PWM value first.
    if (p > pt && a > at && b_pdim_turn) {
        b_pdim_turn = false;
        b_adim_turn = true;
    } else if (p > pt && a < at && b_adim_turn) {
        b_pdim_turn = false;
        b_adim_turn = true;
    } else if (p < pt && a < at && b_adim_turn) {
        b_pdim_turn = true;
        b_adim_turn = false;
    }
    uint8_t step = padim_step;
    if (alg_dbc_scene_boosts_step()) step = static_cast<uint8_t>(step * step_gain);
    if (step == 0) step = 1;
    // The boosted step is what the next call compares with ui1_dim_step, so a boost can interrupt
    // the alternation above.
    padim_step = step;

    if (b_pdim_turn) {
        step_dim_channel(rt, {m.ui1_pdim_pre, pt, b_adim_turn, b_pdim_hold_written, alg_dbc_set_backlight_pdim, "PDIM", 1},
                         step);
    }
    // Tested after the PWM step, so when PWM gives its turn away the analog channel moves in the
    // same call. In the other direction, PWM starts on the next call.
    if (b_adim_turn) {
        step_dim_channel(rt, {m.ui1_adim_pre, at, b_pdim_turn, b_adim_hold_written, alg_dimming_set_adim, "ADIM", 3},
                         step);
    }
    // Both turns are set when both channels rest, and also on the call in which the analog channel
    // hands over, so the direction counters restart there too.
    if (b_pdim_turn && b_adim_turn) {
        rt->ui1_bl_down_cnt = 0;
        rt->ui1_bl_up_cnt = 0;
    }
}

static void pwm_dolby_handover(alg_dbc_runtime *rt) {
    bool mix = alg_dimming_is_mix_adjust_enable();
    // With mix adjust on, the pending flag is left for mix_dolby_exit, which restores both
    // channels.
    if (!gt_ctrl_flag.b_dolby && g_dolby_exit_pending && !mix) {
        if (b_dolby_backlight_support) {
            uint8_t out[2];
            int32_t ret;
            read_dolby_backlight(out, &ret);
            // A PWM reading of 0 is not taken over, so the fade continues from the last known
            // level and not from dark.
            if (ret == 0 && out[0] != 0) {
                rt->ui1_backlight_pre = out[0];
            } else if (ret == 0) {
                ALOGI("%s: zhal_backlight_get_effect u8_pdim == 0, don't change backlight!!! \n", "alg_dbc_adjust_backlight");
            } else {
                ALOGE("%s: zhal_backlight_get_effect error, ret = %d!!! \n", "alg_dbc_adjust_backlight", ret);
            }
            ALOGI("<DBC>%s: get dolby u8_pdim = %d, ui1_backlight_pre = %d \n", "alg_dbc_adjust_backlight", out[0],
                  uint8_t(rt->ui1_backlight_pre));
        } else {
            alg_dbc_set_backlight_pdim(rt->ui1_backlight_pre);
            ALOGI("%s: exit dolby ui1_backlight_pre = %d\n", "alg_dbc_adjust_backlight", uint8_t(rt->ui1_backlight_pre));
        }
        g_dolby_exit_pending = 0;
    }
    if (gt_ctrl_flag.b_dolby && g_dolby_refresh_pending && mix) {
        alg_dbc_set_backlight_pdim(rt->ui1_backlight_pre);
        g_dolby_refresh_pending = 0;
        ALOGI("%s: enter dolby refresh ui1_backlight_pre = %d\n", "alg_dbc_adjust_backlight", uint8_t(rt->ui1_backlight_pre));
    }
}

// PWM-only counterpart of alg_dbc_mix_adjust_backlight: one step from ui1_backlight_pre towards
// ui1_backlight_cur per call that the cadence lets through. An HDR step wins over the configured
// one, and 0 becomes 1 so that a fade can end.
void alg_dbc_adjust_backlight(alg_dbc_runtime *rt) {
    if (alg_dbc_is_dolby_backlight_hold() || rt == NULL) return;
    pwm_dolby_handover(rt);
    uint8_t step = alg_hdr_get_dim_step();
    if (step == 0) step = gt_dbc_sync_arg.ui1_dim_step;
    if (step == 0) step = 1;
    uint8_t target = rt->ui1_backlight_cur;
    if (!alg_dbc_cadence_steps(DBC_CADENCE_DIM)) return;
    uint8_t pre = rt->ui1_backlight_pre;
    if (pre != target) {
        count_direction(rt, pre > target);
        rt->ui1_backlight_pre = move_towards(pre, target, step);
        if (pre > target) {
            DBC_VERBOSE("<DBC> (ui1BacklightPre > ui1BacklightCur) fpi_dbc_set_backlight_pdim,value=%d \n",
                        uint8_t(rt->ui1_backlight_pre));
        } else {
            DBC_VERBOSE("<DBC> (ui1BacklightPre < ui1BacklightCur) fpi_dbc_set_backlight_pdim,value=%d \n",
                        uint8_t(rt->ui1_backlight_pre));
        }
        // Arms one more write at the target: the call after the last move repeats the value, and
        // later calls write nothing until the target changes.
        b_bl_hold_written = false;
        alg_dbc_set_backlight_pdim(rt->ui1_backlight_pre);
    } else if (!b_bl_hold_written) {
        DBC_VERBOSE("<DBC> (ui1BacklightPre = ui1BacklightCur) fpi_dbc_set_backlight_pdim,value=%d \n", pre);
        alg_dbc_set_backlight_pdim(pre);
        b_bl_hold_written = true;
    }
    if (rt->ui1_backlight_pre == target) {
        rt->ui1_bl_down_cnt = 0;
        rt->ui1_bl_up_cnt = 0;
    }
}

int32_t alg_dbc_update_smartq_backlight(uint8_t value) {
    // Never lets the target reach 0, so a mapping that asks for 0 still gets level 1.
    uint32_t v = value <= 1 ? 1 : value;
    alg_dbc_runtime &rt = dbc_runtime;
    if (!b_backlight_is_boost) {
        rt.ui1_backlight_cur = static_cast<uint8_t>(v);
    } else {
        uint32_t r100 = alg_dbc_get_backlight_reg(100);
        if (r100 != 0) {  // a curve ending at 0 leaves the ratio and gain as they were
            // Percentage of the UI maximum being asked for: v = 250 with r100 = 200 gives 125. A
            // value below r100 leaves the last ratio in place.
            if (v >= r100) ui4_smartq_ratio = v * 100 / r100;
            // Keeps the boosted result within a byte. With r100 = 200 the cap is 127, and 200 *
            // 127 / 100 = 254.
            if (ui4_smartq_ratio > 25560 / r100) ui4_smartq_ratio = 25560 / r100;
        }
        uint32_t od = (uint32_t(rt.little_period_count) + rt.long_period_count) * 3;
        uint16_t version = dbc_constant.u16_config_version;
        uint32_t low = 0;
        if (version >= 6 && version <= 9) low = 80;
        if (version == 2 || version == 3 || version == 5) low = 100;
        if (low != 0) {
            // Overdrive periods already counted eat into the boost. A ratio of 125 with 5 periods
            // gives 125 - 15 = 110, so r100 = 200 is driven at 220. The result is held between the
            // version's lower limit and 200; versions without a limit keep the last gain.
            uint32_t gain = ui4_smartq_ratio > od ? ui4_smartq_ratio - od : 100;
            if (gain > 200) gain = 200;
            if (gain < low) gain = low;
            ui4_smartq_gain = gain;
        }
        rt.ui1_backlight_cur = static_cast<uint8_t>(v >= r100 && r100 != 0 ? r100 * ui4_smartq_gain / 100 : v);
        // The count starts at 0 and the test is strict, so 26 calls count up and the 27th runs the
        // protection.
        if (ui2_od_count > SMARTQ_OD_PERIOD) {
            overdriver_protect(&rt);
            ui2_od_count = 0;
        } else {
            ui2_od_count++;
        }
    }
    // The target above is stored even while the backlight is off or turning on, so the first step
    // afterwards heads for the newest value.
    if (b_backlight_turn_on || bBacklightOff) return 0;
    if (alg_dimming_is_mix_adjust_enable()) {
        alg_dbc_update_mix_dimming_target(rt.ui1_backlight_cur);
        alg_dbc_mix_adjust_backlight(&rt);
    } else {
        alg_dbc_adjust_backlight(&rt);
    }
    return 0;
}

bool alg_dbc_power_up_pa_unset(void) { return mab_po_up_p == 0 && mab_po_up_a == 0; }

// Sets the start point and the target of the first fade without writing to the hardware. With no
// power-up P and A configured, the start comes from the single power-up duty, split by the curve
// when mix adjust is on.
void alg_dbc_power_up_dimming_init(void) {
    uint8_t reg = alg_dbc_get_backlight_reg(alg_dbc_get_backlight_ui_val());
    bool mix = alg_dimming_is_mix_adjust_enable();
    alg_mix_dimming &m = gt_mix_dimming;
    uint8_t p = 0, a = 0;
    if (alg_dbc_power_up_pa_unset()) {
        dbc_runtime.ui1_backlight_pre = mab_po_up_duty;
        dbc_runtime.ui1_backlight_cur = reg;
        if (mix) {
            // Uses the plain getter so that the split start values do not land in the targets,
            // which the update below fills from the UI register.
            alg_dbc_get_mix_dimming_target(mab_po_up_duty, &p, &a);
            m.ui1_pdim_pre = p;
            m.ui1_adim_pre = a;
            alg_dbc_update_mix_dimming_target(reg);
        }
        return;
    }
    dbc_runtime.ui1_backlight_pre = mab_po_up_p;
    dbc_runtime.ui1_backlight_cur = reg;
    if (mix) {
        m.ui1_pdim_pre = mab_po_up_p;
        m.ui1_adim_pre = mab_po_up_a;
        alg_dbc_update_mix_dimming_target(reg);
        ALOGI("<DBC>INIT UI_REG=%d,Target P=%d, A=%d. \n", reg, uint8_t(m.ui1_pdim_target), uint8_t(m.ui1_adim_target));
    }
}

// The version can switch boost on but never off here, so a flag set earlier survives. The HDR
// mapping and the PQ service are told the same state.
void alg_dbc_boost_init(void) {
    if (alg_dbc_version_caps_backlight(dbc_constant.u16_config_version)) b_backlight_is_boost = true;
    bool boost = b_backlight_is_boost;
    alg_hdr_mapping_set_boost_support(boost);
    uint8_t flag = boost ? 1 : 0;
    int32_t ret = zos_pq_set_property(PQ_SET_BOOST_SUPPORT, &flag, 1);
    ALOGI("[%s %d] b_backlight_is_boost = %d,ret = %d\n", "alg_dbc_boost_init", BOOST_LOG_LINE, flag, ret);
}

void alg_dbc_ls_mutex_lock(void) {
    os_mutex_t mutex = alg_dbc_ls_mutex();
    // Without a mutex the call does nothing; otherwise it waits without limit, so a holder must
    // not wait for a thread that needs this lock.
    if (mutex != NULL) os_mutex_obtain(mutex, OS_WAIT_FOREVER);
}

void alg_dbc_ls_mutex_unlock(void) {
    os_mutex_t mutex = alg_dbc_ls_mutex();
    if (mutex != NULL) os_mutex_release(mutex);
}

// Only bit 0 counts: 3 sets the flag and 2 clears it. While it is set, smart-Q updates store their
// target without stepping, and alg_hdr_select_hdr_lut stays off the dynamic path.
uint32_t alg_dimming_set_backlight_on_flag(uint32_t value) {
    b_backlight_turn_on = (value & 1u) != 0;
    return value & 1u;
}

bool alg_dimming_is_backlight_turn_on(void) { return b_backlight_turn_on; }

uint8_t alg_dbc_get_standard_backlight_bl(void) {
    ALOGD("%s,value=%d\n", __func__, uint8_t(dbc_constant.ui1_st_bl));
    return dbc_constant.ui1_st_bl;
}
