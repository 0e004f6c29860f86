// DBC per-frame processing: one step of the DBC thread, from the enable rule to the contrast
// and backlight steps, with the scene-change smoothing that makes both arrive together.
#define LOG_TAG "zeppqalg"

#include "alg_dbc_step.h"

#include <log/log.h>
#include <zutils/zos_os.h>

#include <stdlib.h>
#include <string.h>

#include "alg_color_temp.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dbc_target.h"
#include "alg_dimming.h"
#include "alg_overdrive.h"
#include "alg_state.h"

// Waited through the sleep hook when alg_dbc_main_process finds g_is_backlight_on false, before it
// touches a register.
#define BACKLIGHT_ON_SETTLE_MS 300
#define NO_SIGNAL_FRAMES 50
// alg_dbc_main_process runs once per step, so these are counts of steps. g_no_signal_cnt saturates
// at the larger of the two, which keeps both thresholds reachable.
#define NO_SIGNAL_FRAMES_CHANNEL_CHANGE 300
#define NO_SIGNAL_CONTRAST 128
#define NO_SIGNAL_BACKLIGHT_FALLBACK 11
#define LEGACY_FRAME_DIVIDER 3
// Counted in calls of alg_dbc_scene_change_proc, not in frames. In legacy work mode that call
// comes at most once in LEGACY_FRAME_DIVIDER frames, so 15 calls span about 45 frames there.
#define BTON_FRAMES 15
#define LTON_FRAMES 3
#define UI_MAX 100

// The list is expanded once to define the variables and once to reset them. A variable added here
// gets both, so its last column must be the value a fresh start needs.
#define DBC_STEP_STATE(X)                                               \
    X(, alg_dbc_runtime, dbc_runtime, {})                               \
    X(, alg_dbc_sync_arg, gt_dbc_sync_arg, {})                          \
    X(, alg_shared<bool>, g_dbc_started, false)                         \
    X(, alg_shared<uint8_t>, g_no_signal_backlight, NO_SIGNAL_BACKLIGHT_FALLBACK) \
    X(, bool, g_is_backlight_on, false)                                 \
    X(, uint16_t, g_dbc_start_cnt, 0)                                   \
    X(, bool, g_dbc_contrast_inited, false)                             \
    X(, uint16_t, g_no_signal_cnt, 0)                                   \
    X(, uint8_t, g_dbc_legacy_cnt, 0)                                   \
    X(, bool, g_contrast_same_written, false)                           \
    X(, bool, g_scene_change_NtoB, false)                               \
    X(, bool, g_scene_change_BtoN, false)                               \
    X(, bool, g_scene_change_NtoL, false)                               \
    X(, bool, g_scene_change_LtoN, false)                               \
    X(, uint8_t, g_scene_btoN_cnt, 0)                                   \
    X(, uint8_t, g_scene_ltoN_cnt, 0)                                   \
    X(, uint8_t, step_gain, 1)                                          \
    X(, uint8_t, pre_scene, SCENE_NORMAL)                               \
    X(, bool, g_contrast_fast_down, false)                              \
    X(static, alg_dbc_sleep_fn, g_dbc_sleep, os_msleep)
DBC_STEP_STATE(ALG_STATE_DEFINE)

void alg_state_reset_dbc_step(void) { DBC_STEP_STATE(ALG_STATE_RESET) }

// NULL restores os_msleep, which is also the initial value, so g_dbc_sleep can be called without a
// test.
void alg_dbc_set_sleep_hook(alg_dbc_sleep_fn sleep) { g_dbc_sleep = sleep != NULL ? sleep : os_msleep; }

void alg_dbc_sleep(uint32_t ms) { g_dbc_sleep(ms); }

// The limit applies to the returned copy; dbc_ui_value keeps what was stored.
uint8_t alg_dbc_get_ui_contrast(void) {
    uint8_t v = dbc_ui_value.ui_contrast;
    return v > UI_MAX ? UI_MAX : v;
}

uint8_t alg_dbc_get_ui_brightness(void) {
    uint8_t v = dbc_ui_value.ui_brightness;
    return v > UI_MAX ? UI_MAX : v;
}

// Builds a curve query from the picture parameters of the current input source. The struct is
// zeroed first so the points have defined values even where the getter fills in nothing.
uint8_t alg_dbc_get_brightness_reg(uint8_t ui) {
    alg_video_basic_parameters basic;
    memset(&basic, 0, sizeof(basic));
    alg_get_video_basic_parameters(alg_get_dbc_inputsource(), &basic);
    alg_curve_query query;
    query.value = ui;
    memcpy(query.points, basic.brightness, ALG_CURVE_POINTS);
    return alg_pic_curve_interpolate(&query);
}

// Held to 20..30 because legacy_dbc passes it as k to contrast_compensation, which blends over
// just that span with the terms (k - 20) and (30 - k).
uint8_t alg_dbc_get_curve_a1(void) {
    uint8_t a1 = dbc_curve.ui1_low_a1;
    if (a1 < 20) return 20;
    if (a1 > 30) return 30;
    return a1;
}
uint8_t alg_dbc_get_curve_a1_bl(void) { return dbc_curve.ui1_low_a1_bl; }
uint8_t alg_dbc_get_curve_a2(void) { return dbc_curve.ui1_low_a2; }
uint8_t alg_dbc_get_curve_bp(void) { return dbc_curve.ui1_low_bp; }

// There is no early return, so with verbose logging one call reports each rule that currently
// disables the step, not just the first one met.
bool alg_dbc_is_enabled(void) {
    bool enabled = true;
    if (alg_get_p_mode()) {
        enabled = false;
        DBC_VERBOSE("dbc-disable pmode%d(0)\n", 1);
    }
    if (alg_get_dbc_video_status() != 1) {
        enabled = false;
        DBC_VERBOSE("dbc-disable video_status%d(0)\n", alg_get_dbc_video_status());
    }
    if (gt_ctrl_flag.b_hdr) {
        enabled = false;
        DBC_VERBOSE("dbc-disable hdr%d(0)\n", uint8_t(gt_ctrl_flag.b_hdr));
    }
    if (gt_ctrl_flag.b_dolby) {
        enabled = false;
        DBC_VERBOSE("dbc-disable dolby%d(0)\n", uint8_t(gt_ctrl_flag.b_dolby));
    }
    if (alg_dbc_is_backlight_constant_scene()) {
        enabled = false;
        DBC_VERBOSE("dbc-disable constant_scene%d(0)\n", 1);
    }
    uint32_t picmode = alg_get_dbc_picmode();
    // With the switch at 0, picture mode 3 disables the step, and so does mode 4 when it was
    // entered from mode 3.
    if (gt_ctrl_flag.e_dbc_switch == 0 && (picmode == 3 || (picmode == 4 && uilPrePicMode == 3))) {
        enabled = false;
        DBC_VERBOSE("dbc-disable OSD%d(>0) and picmod...\n", uint32_t(gt_ctrl_flag.e_dbc_switch));
    }
    return enabled;
}

// A cadence lasts one period and then falls back to run 1, pause 0. With run 2 and pause 1, frames
// one and two step, and frame three pauses, sets b_sync_ready and restores the default.
// alg_dbc_scene_change_proc may then choose the next cadence.
bool alg_dbc_cadence_steps(alg_dbc_cadence_kind kind) {
    alg_dbc_sync_arg &s = gt_dbc_sync_arg;
    bool contrast = kind == DBC_CADENCE_CONTRAST;
    // Contrast and dimming have separate counters, but b_sync_ready is shared: whichever finishes
    // its period first opens the way for a new cadence.
    alg_shared<uint8_t> &cnt = contrast ? s.ui1_contrast_cnt : s.ui1_dim_cnt;
    alg_shared<uint8_t> &run = contrast ? s.ui1_contrast_run : s.ui1_dim_run;
    alg_shared<uint8_t> &pause = contrast ? s.ui1_contrast_pause : s.ui1_dim_pause;
    alg_shared<uint8_t> &pause_cnt = contrast ? s.ui1_contrast_pause_cnt : s.ui1_dim_pause_cnt;
    cnt = static_cast<uint8_t>(cnt + 1);
    if (cnt > run) {
        pause_cnt = static_cast<uint8_t>(pause_cnt + 1);
        // At or past the pause: a pause shortened mid-period must not leave the counter beyond it.
        if (pause_cnt >= pause) {
            cnt = 0;
            pause_cnt = 0;
            s.b_sync_ready = 1;
            run = 1;
            pause = 0;
        }
        return false;
    }
    // Without a pause the counter restarts on each frame, so it does not climb past run, and the
    // sync flag is raised every time.
    if (pause == 0) {
        s.b_sync_ready = 1;
        cnt = 0;
    }
    return true;
}

// Moves the contrast register one step toward ui1_contrast_cur. It does nothing while
// g_quick_adjust_contrast_flag is set, and then the cadence counters stand still too.
void alg_dbc_contrast_step(alg_dbc_runtime *rt) {
    if (rt == NULL || g_quick_adjust_contrast_flag != 0) return;
    int32_t cur = rt->ui1_contrast_cur, pre = rt->ui1_contrast_pre, s = gt_dbc_sync_arg.ui1_contrast_step;
    // In p_mode the target is written at once, without steps or cadence, and is repeated while
    // g_contrast_ui_changed holds.
    if (alg_get_p_mode()) {
        if (pre != cur || g_contrast_ui_changed) {
            alg_dbc_set_contrast_reg(static_cast<uint8_t>(cur));
            rt->ui1_contrast_pre = static_cast<uint8_t>(cur);
            DBC_VERBOSE("<DBC>(here is in factory p_mode) alg_dbc_set_contrast_reg,value=%d \n", cur);
        }
        return;
    }
    // The cadence is asked before the distance is looked at, so a register that has already
    // arrived still completes its period and raises b_sync_ready.
    if (!alg_dbc_cadence_steps(DBC_CADENCE_CONTRAST)) return;
    if (!alg_dbc_step_register(&pre, cur, s, &g_contrast_same_written, g_contrast_ui_changed, "Contrast")) return;
    rt->ui1_contrast_pre = static_cast<uint8_t>(pre);
    alg_dbc_set_contrast_reg(static_cast<uint8_t>(pre));
}

// Example with pre 120, cur 128 and step 5: the calls give 125, then 128, then 128 once more, and
// after that the answer is false until cur moves or rewrite is set.
bool alg_dbc_step_register(int32_t *pre, int32_t cur, int32_t step, bool *same_written, bool rewrite,
                           const char *what) {
    int32_t p = *pre;
    if (p > cur) {
        // The last step is shortened to land exactly on cur; overshooting would make the register
        // swing around the target.
        p = p - step > cur ? p - step : cur;
        DBC_VERBOSE("<DBC>(ui1%sPre > ui1%sCur) value=%d \n", what, what, p);
        *same_written = false;
    } else if (p < cur) {
        p = p + step < cur ? p + step : cur;
        DBC_VERBOSE("<DBC>(ui1%sPre < ui1%sCur) value=%d \n", what, what, p);
        *same_written = false;
    } else {
        if (*same_written && !rewrite) return false;
        DBC_VERBOSE("<DBCDBR>(ui1%sPre=ui1%sCur) value=%d \n", what, what, p);
        *same_written = true;
    }
    *pre = p;
    return true;
}

static void apply_backlight(alg_dbc_runtime *rt) {
    // The mix targets are renewed from ui1_backlight_cur on each frame, even on legacy frames that
    // computed no new target. Dolby takes the plain path.
    if (alg_dimming_is_mix_adjust_enable() && !gt_ctrl_flag.b_dolby) {
        alg_dbc_update_mix_dimming_target(rt->ui1_backlight_cur);
        alg_dbc_mix_adjust_backlight(rt);
    } else {
        alg_dbc_adjust_backlight(rt);
    }
}

// Steps the backlight toward the stored no-signal level. It is called on each frame once the
// waiting time has passed, so the register moves gradually rather than jumping.
int32_t alg_dbc_no_signal_proc(alg_dbc_runtime *rt) {
    if (rt == NULL) return 1;
    // The replacement is written back to the shared value, so later readers also see 11 instead of
    // a level above 100.
    if (g_no_signal_backlight > UI_MAX) g_no_signal_backlight = NO_SIGNAL_BACKLIGHT_FALLBACK;
    rt->ui1_backlight_cur = alg_dbc_get_backlight_reg(g_no_signal_backlight);
    DBC_VERBOSE("<DBC> alg_dbc_no_signal_proc ui1_backlight_cur =%d,g_no_signal_backlight = %d\n",
                uint8_t(rt->ui1_backlight_cur), uint8_t(g_no_signal_backlight));
    if (alg_dimming_is_mix_adjust_enable()) {
        gt_dbc_sync_arg.ui1_dim_step = 2;
        alg_dbc_update_mix_dimming_target(rt->ui1_backlight_cur);
        alg_dbc_mix_adjust_backlight(rt);
    } else {
        alg_dbc_adjust_backlight(rt);
    }
    return 0;
}

// Versions that are neither v1 nor v2 use the v0 reader. A NULL info is still handed to the
// reader; only the log line here needs the pointer.
int32_t alg_dbc_get_video_info(alg_dbc_video_info *info) {
    uint16_t version = dbc_constant.u16_config_version;
    int32_t ret;
    if (alg_dbc_version_is_v1(version)) {
        ret = alg_dbc_get_video_info_v1(info);
    } else if (alg_dbc_version_is_v2(version)) {
        ret = alg_dbc_get_video_info_v2(info);
    } else {
        ret = alg_dbc_get_video_info_v0(info);
    }
    if (info != NULL) {
        DBC_VERBOSE("<DBC> pre_scene = %d,cur_scene=%d, blackpure=%d, black=%d, logo=%d\n", pre_scene, cur_scene,
                    info->b_blackpure, info->b_black, info->b_logo);
    }
    return ret;
}

static void process_enabled(alg_dbc_runtime *rt) {
    // Clearing the counter and the channel-change flag makes the next loss of signal start from
    // zero with the short wait of 50.
    g_no_signal_cnt = 0;
    alg_dbc_set_change_channel_flag(false);
    DBC_VERBOSE("<DBC> e_dbc_work_mode = %d \n", int32_t(e_dbc_work_mode));
    // The order matters: the target calculation reads dbc_video_info, and the smoothing measures
    // the distance from the present registers to the new target. Both must be done before the two
    // stepping calls below, which consume the step sizes and cadences.
    if (e_dbc_work_mode != 0) {
        alg_dbc_get_video_info(&dbc_video_info);
        alg_dynamic_proc();
        alg_dbc_calc_target_value(rt);
        alg_dbc_scene_change_proc(rt);
    } else if (++g_dbc_legacy_cnt >= LEGACY_FRAME_DIVIDER) {
        g_dbc_legacy_cnt = 0;
        alg_dbc_calc_legacy(rt);
    }
    apply_backlight(rt);
    alg_dbc_contrast_step(rt);
}

// Two cases meet here: the signal is gone, or there is a signal but some rule forbids the normal
// calculation. p_mode and the constant-backlight scene count as the second case even without a
// signal.
static void process_disabled(alg_dbc_runtime *rt) {
    if (!alg_dbc_is_source_has_signal() && !alg_get_p_mode() && !alg_dbc_is_backlight_constant_scene()) {
        if (g_no_signal_cnt < NO_SIGNAL_FRAMES_CHANNEL_CHANGE) g_no_signal_cnt++;
        // A channel change is given 300 steps instead of 50, so the short gap between two channels
        // does not pull the picture to the no-signal levels.
        uint16_t needed = alg_dbc_is_change_channel() ? NO_SIGNAL_FRAMES_CHANNEL_CHANGE : NO_SIGNAL_FRAMES;
        if (g_no_signal_cnt >= needed) {
            // Contrast goes through the usual stepping and cadence, so it glides to 128 from
            // wherever it stood.
            rt->ui1_contrast_cur = NO_SIGNAL_CONTRAST;
            alg_dbc_contrast_step(rt);
            alg_dbc_no_signal_proc(rt);
        }
        // Until the wait is over nothing is written, and both registers keep their last values.
        return;
    }
    alg_dbc_hdr_backlight_proc(rt);
    g_no_signal_cnt = 0;
}

// Runs one frame: settle after backlight on, wait for the start delay, seed the contrast once,
// then take the enabled or the disabled path.
void alg_dbc_main_process(void) {
    alg_dbc_runtime *rt = &dbc_runtime;
    if (!g_is_backlight_on) {
        ALOGI("g_is_backlight_on:false->true\n");
        g_dbc_sleep(BACKLIGHT_ON_SETTLE_MS);
    }
    g_is_backlight_on = true;
    uint16_t start_delay = dbc_constant.u16_start_d;
    // With a start delay of 3, calls one and two return here and call three goes on.
    if (g_dbc_start_cnt < start_delay) g_dbc_start_cnt++;
    if (g_dbc_start_cnt < start_delay && !alg_get_p_mode()) return;
    // Needed for p_mode, which skips the wait: the count is set to its end so that leaving p_mode
    // does not resume the delay.
    g_dbc_start_cnt = start_delay;
    g_dbc_started = true;
    if (!g_dbc_contrast_inited) {
        g_dbc_contrast_inited = true;
        uint8_t reg = alg_dbc_get_contrast_reg(alg_dbc_get_ui_contrast());
        // Current and previous value start equal, so the first frame does not ramp up from 0.
        // g_contrast_same_written is initially false, so the value is still written once.
        rt->ui1_contrast_cur = reg;
        rt->ui1_contrast_pre = reg;
        DBC_VERBOSE("DBC1  111,ui1_contrast_cur=%d\n", reg);
    }
    // While the hold lasts neither path runs, so the no-signal counter and the scene state freeze
    // as well.
    if (alg_dbc_is_dolby_backlight_hold()) return;
    if (alg_dbc_is_enabled()) {
        process_enabled(rt);
    } else {
        process_disabled(rt);
    }
}

void alg_dbc_step(void) {
    if (!alg_dbc_is_backlight_off() && !alg_dimming_is_backlight_turn_on()) alg_dbc_main_process();
}

static int32_t absolute_difference(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

struct cadence {
    uint8_t run, pause;
};

// Run and pause frames of the slower of the two values, from twice the ratio of their distances.
static bool cadence_for_ratio(int32_t r, cadence *c) {
    // Callers divide the larger distance by the smaller, so r is at least 2; the test keeps the
    // table index from going negative.
    if (r < 2) return false;
    // Indexed by r - 2. For r = 3, a ratio of 1.5, the entry {2, 1} steps in two frames of three;
    // for r = 5, a ratio of 2.5, {2, 3} steps in two of five. From r = 10 on, one frame in five is
    // the slowest pace.
    static const cadence k_table[] = {{1, 0}, {2, 1}, {1, 1}, {2, 3}, {1, 2}, {1, 2}, {1, 3}, {1, 3}};
    *c = r >= 10 ? cadence{1, 4} : k_table[r - 2];
    return true;
}

// Leaves the frame counters alone; a caller that wants a fresh period must clear them itself.
static void set_contrast_cadence(uint8_t run, uint8_t pause) {
    gt_dbc_sync_arg.ui1_contrast_run = run;
    gt_dbc_sync_arg.ui1_contrast_pause = pause;
}

static void set_dim_cadence(uint8_t run, uint8_t pause) {
    gt_dbc_sync_arg.ui1_dim_run = run;
    gt_dbc_sync_arg.ui1_dim_pause = pause;
}

// One row per scene change: the flag it raises and the step gain while the flag stays up, which
// is as long as the new scene lasts, or a number of frames when the change returns to normal.
// With several flags up, the last row's gain wins.
struct scene_change_rule {
    uint8_t from, to;
    bool *flag;
    uint8_t *frame_cnt;  // NULL: held while the scene stays `to`
    uint8_t frames;
    uint8_t gain;
};

// Row order decides the gain. If black-to-normal is still counting with gain 5 when a logo
// appears, the normal-to-logo row comes later and lowers the gain to 2.
static const scene_change_rule k_scene_changes[] = {
    {SCENE_NORMAL, SCENE_PURE_BLACK, &g_scene_change_NtoB, NULL, 0, 2},
    {SCENE_PURE_BLACK, SCENE_NORMAL, &g_scene_change_BtoN, &g_scene_btoN_cnt, BTON_FRAMES, 5},
    {SCENE_NORMAL, SCENE_LOGO, &g_scene_change_NtoL, NULL, 0, 2},
    {SCENE_LOGO, SCENE_NORMAL, &g_scene_change_LtoN, &g_scene_ltoN_cnt, LTON_FRAMES, 2},
};

static bool scene_change_holds(const scene_change_rule &r) {
    if (r.frame_cnt == NULL) return cur_scene == r.to;
    // The call that sees the change already counts as one: with 15 frames, calls 1 to 15 hold and
    // call 16 ends the hold and clears the counter. Raising the flag again in between does not
    // restart the count.
    if (++*r.frame_cnt <= r.frames) return true;
    *r.frame_cnt = 0;
    return false;
}

static void scene_transitions(void) {
    // Flags are raised in a pass of their own before any is evaluated, so a new change gets its
    // gain in the same call.
    for (const scene_change_rule &r : k_scene_changes) {
        if (pre_scene == r.from && cur_scene == r.to) *r.flag = true;
    }
    bool any = false;
    for (const scene_change_rule &r : k_scene_changes) {
        if (!*r.flag) continue;
        if (scene_change_holds(r)) {
            step_gain = r.gain;
            any = true;
        } else {
            *r.flag = false;
        }
    }
    if (!any) step_gain = 1;
}

bool alg_dbc_scene_boosts_step(void) {
    const alg_dbc_video_info &v = dbc_video_info;
    return v.b_blackpure || v.b_logo || g_scene_change_NtoB || g_scene_change_BtoN || g_scene_change_NtoL ||
           g_scene_change_LtoN;
}

// Chooses step sizes and cadences so that backlight and contrast reach their targets at about the
// same time. dC and dB are the remaining distances, and dB is rescaled whenever the backlight is
// made faster or slower. Needs the final targets of this frame.
int32_t alg_dbc_scene_change_proc(alg_dbc_runtime *rt) {
    if (rt == NULL) return 1;
    alg_dbc_sync_arg &s = gt_dbc_sync_arg;
    int32_t dC = absolute_difference(rt->ui1_contrast_cur, rt->ui1_contrast_pre);
    int32_t dB;
    // In mix mode the backlight distance is the sum of the two dimming distances, so their targets
    // are refreshed before they are read.
    if (alg_dimming_is_mix_adjust_enable()) {
        alg_dbc_update_mix_dimming_target(rt->ui1_backlight_cur);
        const alg_mix_dimming &m = gt_mix_dimming;
        dB = absolute_difference(m.ui1_pdim_target, m.ui1_pdim_pre) + absolute_difference(m.ui1_adim_target, m.ui1_adim_pre);
    } else {
        dB = absolute_difference(rt->ui1_backlight_cur, rt->ui1_backlight_pre);
    }
    const alg_dbc_video_info &v = dbc_video_info;
    // The larger of the two counters is compared with 24, 31 and 81 below to decide whether a
    // short backlight move may be slowed.
    int32_t run = rt->ui1_bl_down_cnt > rt->ui1_bl_up_cnt ? rt->ui1_bl_down_cnt : rt->ui1_bl_up_cnt;
    DBC_VERBOSE("<DBC> pre_scene = %d,cur_scene=%d \n", pre_scene, cur_scene);
    scene_transitions();
    if (alg_dbc_scene_boosts_step()) {
        s.ui1_dim_step = step_gain;
        // A boosted backlight arrives sooner, so its distance counts as a quarter. A distance
        // under 4 becomes 0, and the sync block below is then skipped.
        dB /= 4;
    } else {
        s.ui1_dim_step = 1;
    }
    DBC_VERBOSE("<DBC> g_scene_change_NtoB = %d,g_scene_change_BtoN = %d,g_scene_change_NtoL=%d,g_scene_change_LtoN=%d,"
                "step_gain=%d,pt_sync_arg->ui1_dim_step=%d\n",
                g_scene_change_NtoB, g_scene_change_BtoN, g_scene_change_NtoL, g_scene_change_LtoN, step_gain,
                uint8_t(s.ui1_dim_step));
    // Stored after scene_transitions has compared the two, so a change is seen in exactly one
    // call.
    pre_scene = cur_scene;
    s.ui1_contrast_step = 1;

    bool falling = rt->ui1_contrast_pre > rt->ui1_contrast_cur;
    // A large drop on a bright picture is taken in steps of 5. It starts above a distance of 40
    // and lasts until 10: from 180 to 130 the fast steps run down to 140, and the normal pace does
    // the rest.
    if (v.ui1_cur_apl > 90 && dC > 40 && falling) g_contrast_fast_down = true;
    if (g_contrast_fast_down) {
        if (v.ui1_cur_apl > 90 && dC > 10 && falling) {
            s.ui1_contrast_step = 5;
            // alg_dbc_cadence_steps raises the flag again on every frame without a pause, so it is
            // cleared on each fast frame to keep the sync block from replacing the cadence.
            s.b_sync_ready = 0;
            set_contrast_cadence(1, 0);
        } else {
            g_contrast_fast_down = false;
        }
    }

    if (v.b_blackpure) {
        // With run at 31 or more and dB under 3 this branch is taken even if dC is too large for
        // it; the milder rule below is then not tried.
        if (run >= 31 && dB < 3) {
            if (dC <= 4 * dB) {
                s.ui1_dim_step = static_cast<uint8_t>(s.ui1_dim_step / 4);
                dB *= 4;
            }
        } else if (run >= 24 && dB < 6 && dC <= 2 * dB) {
            s.ui1_dim_step = static_cast<uint8_t>(s.ui1_dim_step / 2);
            dB *= 2;
        }
    } else if (!v.b_logo) {
        // Normal pictures are slowed by cadence rather than by step size: one step in three
        // frames, with dB tripled to match. With dB 5 and dC 12, dB becomes 15.
        if (run >= 31 && dB < 10) {
            if (dC <= 3 * dB) {
                dB *= 3;
                set_dim_cadence(1, 2);
            }
        } else if (run >= 81 && dB < 30 && dC <= 2 * dB) {
            dB *= 2;
            set_dim_cadence(1, 1);
        }
    } else if (run >= 24 && dB < 6 && dC <= 2 * dB) {
        s.ui1_dim_step = static_cast<uint8_t>(s.ui1_dim_step / 2);
        dB *= 2;
    }

    // A new cadence is chosen only after a period has ended. The zero tests also protect the
    // divisions below; when one value has arrived, the other goes on with its present cadence.
    if (s.b_sync_ready && dB != 0 && dC != 0) {
        cadence c;
        if (dB < dC) {
            set_contrast_cadence(1, 0);
            // Contrast starts a fresh period here, otherwise counts left from the old cadence
            // could insert a pause.
            s.ui1_contrast_cnt = 0;
            s.ui1_contrast_pause_cnt = 0;
            if (!v.b_blackpure && !v.b_logo) {
                // The backlight has the shorter way and is paused. With dB 20 and dC 30 the ratio
                // value is 3 and the cadence {2, 1}: 20 single steps take 30 frames, as many as
                // the contrast needs.
                if (cadence_for_ratio(2 * dC / dB, &c)) set_dim_cadence(c.run, c.pause);
            } else {
                // On black and logo frames the contrast is sped up instead of pausing the
                // backlight: dC 30 and dB 10 give steps of 3.
                s.ui1_contrast_step = static_cast<uint8_t>(dC / dB);
            }
        } else if (cadence_for_ratio(2 * dB / dC, &c)) {
            // Here contrast has the shorter way. With dC 10 and dB 40 the ratio value is 8 and the
            // cadence {1, 3}, so 10 steps spread over 40 frames.
            set_contrast_cadence(c.run, c.pause);
        }
        s.b_sync_ready = 0;
        // Short contrast moves are slowed further, overriding the choice above: dB 15 and dC 12
        // give a step every second frame. Under a distance of 10 the next line wins with one in
        // three.
        if (dB / dC < 2 && dC < 20) set_contrast_cadence(1, 1);
        if (dB / dC < 3 && dC < 10) set_contrast_cadence(1, 2);
    }
    return 0;
}

// The points must rise strictly; this also keeps the segment width that alg_dbc_new_apl_curve
// divides by above zero.
bool alg_dbc_is_apl_curve_valid(void) {
    const alg_new_apl_curve &n = new_apl_curve;
    return n.ui1_point1_apl < n.ui1_point2_apl && n.ui1_point2_apl < n.ui1_point3_apl &&
           n.ui1_point3_apl < n.ui1_point4_apl;
}

uint16_t alg_dbc_new_apl_curve(uint8_t apl) {
    const alg_new_apl_curve &n = new_apl_curve;
    int32_t ui = alg_dbc_get_backlight_ui_val();
    int32_t bl0 = alg_dbc_get_backlight_reg(0);
    if (!alg_dbc_is_apl_curve_valid()) {
        DBC_VERBOSE("<DBC> Invalid APL curve point. \n");
        return alg_dbc_get_backlight_reg(static_cast<uint8_t>(ui));
    }
    const int32_t apls[4] = {n.ui1_point1_apl, n.ui1_point2_apl, n.ui1_point3_apl, n.ui1_point4_apl};
    const uint8_t bls[4] = {n.ui1_point1_bl, n.ui1_point2_bl, n.ui1_point3_bl, n.ui1_point4_bl};
    if (apl <= apls[0]) {
        // At or below the first point the level is 80 percent of the UI value, so UI 50 reads the
        // register for 40.
        uint16_t result = alg_dbc_get_backlight_reg(static_cast<uint8_t>(ui * 100 / 125));
        DBC_VERBOSE("<DBC> <NEW CURVE>  APL <=0  backlight=%d. \n", result);
        return result;
    }
    int32_t result;
    // k becomes the segment holding apl, and 3 means beyond the last point. With points 10, 60,
    // 120 and 200, an apl of 60 gives 0, 61 gives 1 and 201 gives 3.
    int32_t k = 0;
    while (k < 3 && apl > apls[k + 1]) ++k;
    if (k < 3) {
        int32_t b1 = alg_dbc_get_backlight_reg(bls[k]), b2 = alg_dbc_get_backlight_reg(bls[k + 1]);
        // The distance is taken as a positive number, so rounding goes toward b1 on rising and
        // falling segments alike. From 100 at APL 60 to 60 at APL 120, APL 90 moves 20 and gives
        // 80.
        int32_t move = absolute_difference(b2, b1) * (apl - apls[k]) / (apls[k + 1] - apls[k]);
        int32_t value = b2 >= b1 ? b1 + move : b1 - move;
        // The UI percentage scales only the part above the register for UI 0: value 80, bl0 20 and
        // UI 50 give 50.
        result = bl0 + (value - bl0) * ui / 100;
        DBC_VERBOSE("<DBC> <NEW CURVE> APL:0~~15 UI=%d BL=%d. \n", ui, result);
    } else {
        result = bl0 + (alg_dbc_get_backlight_reg(bls[3]) - bl0) * ui / 100;
        DBC_VERBOSE("<DBC> <NEW CURVE> APL:240~~255 BL=%d UI=%d. \n", result, ui);
    }
    if (result > 255) result = 255;
    if (result < bl0) result = bl0;
    DBC_VERBOSE("<DBC>NEW CURVE ui1_cur_apl=%d, apl1=%d, bl1=%d, apl2=%d, bl2=%d,  ui2_target_value=%d, UI=%d\n", apl,
                apls[k < 3 ? k : 3], bls[k < 3 ? k : 3], apls[k < 3 ? k + 1 : 3], bls[k < 3 ? k + 1 : 3], result, ui);
    return static_cast<uint16_t>(result);
}

// Keeps the UI backlight below APL as, then falls linearly to blbp at a2 and stays there. Used by
// the legacy calculation.
uint16_t alg_dbc_calc_backlight_cn(uint8_t apl) {
    int32_t a2 = dbc_curve.ui1_low_a2, bp = dbc_curve.ui1_low_bp, a1bl = dbc_curve.ui1_low_a1_bl;
    int32_t ui = alg_dbc_get_backlight_ui_val(), as = dbc_constant.ui1_a_s;
    uint32_t source = g_dbc_input_param.input_device;
    if (source != 1 && source != 2) {
        a2 = static_cast<uint8_t>(a2 + 20);
        bp = static_cast<uint8_t>(bp + 10);
    }
    int32_t blreg = alg_dbc_get_backlight_reg(static_cast<uint8_t>(ui));
    DBC_VERBOSE("<DBC> %s ui1_cur_apl=%d ui1_apl_s=%d ui1_backlight_reg=%d\n", "alg_dbc_calc_backlight_cn", apl, as, blreg);
    if (apl < as) return static_cast<uint16_t>(blreg);
    // Works in tenths: x is bp + 0.8 * (ui - a1bl). With bp 60, UI 50 and a1bl 80, t is 1000, and
    // (1000 - 640) / 10 gives 36. A result that would not be positive uses the register for 0.
    int32_t t = 10 * bp + 8 * ui, blbp;
    if (t > 8 * a1bl) {
        int32_t x = static_cast<uint8_t>((t - 8 * a1bl) / 10);
        if (x > 100) x = 100;
        blbp = alg_dbc_get_backlight_reg(static_cast<uint8_t>(x));
    } else {
        blbp = alg_dbc_get_backlight_reg(0);
    }
    // The ramp is at least 50 APL steps wide, which avoids a sudden drop and keeps the divisor a2
    // - as above zero.
    if (a2 < as + 50) a2 = as + 50;
    int32_t result = blreg;
    // With blreg 200, blbp 100, as 20 and a2 120, APL 70 gives 150. If the UI level is already
    // under blbp it is kept, so the curve does not raise it.
    if (blreg >= blbp) result = apl > a2 ? blbp : blreg - (blreg - blbp) * (apl - as) / (a2 - as);
    DBC_VERBOSE("<DBC> %s ui1_apl2=%d, ui1_bp=%d, apl=%d, apl_s=%d, ui1_backlight_reg=%d, bl_reg_bp=%d, "
                "ui2_target_value=%d\n",
                "alg_dbc_calc_backlight_cn", a2, bp, apl, as, blreg, blbp, result);
    return static_cast<uint16_t>(result > 255 ? 255 : result);
}
