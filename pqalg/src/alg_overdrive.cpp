// Overdrive protection and warm-up: per 80-sample period the averages of the target backlight
// over the last 6 to 180 periods decide whether the boosted backlight has been high for too long,
// and a protection level (0..33) rises or falls by one. Also the backlight of the disabled path:
// fixed, HDR, the factory maximum and the factory warm-up test on a user timer.
#define LOG_TAG "zeppqalg"

#include "alg_overdrive.h"

#include <log/log.h>

#include <stddef.h>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dbc_step.h"
#include "alg_dimming.h"
#include "alg_state.h"
#include "user_timer.h"

// Scales each target backlight to a sample, sums the samples into periods, and at every period end
// compares averages over growing spans with limits chosen by the panel's config version. These
// statistics sit in g_od_stats and are valid only together, so a restart replaces the whole
// struct, level included. The other half picks a backlight target by priority and passes it to mix
// or normal dimming. Its warm-up test is shared with a timer callback: alg_dbc_hdr_backlight_proc
// creates the timer and reads the phase flags, and the callback flips them, using g_warmup_period
// to know which phase has ended.
#define OD_RESTART_AFTER 360000u
#define OD_PERIOD 80u
#define OD_STABLE_FROM 3360u   // bkaver_stable averages the samples after this many
// Judging begins 2400 samples, or 30 periods, after the averaging does.
#define OD_STABLE_JUDGED 5760u
// 7680 samples are 96 periods, so at that point 84 of the 180 ring entries are still the ones
// filled in by od_restart.
#define OD_LONG_JUDGED 7680u
#define OD_SAMPLE_SCALE 142u   // a target register value of 142 counts as a sample of 100
#define OD_LEVEL_MAX 33
#define OD_GAIN_LOGGED 10
#define FIXED_BACKLIGHT_UI 65
#define WARMUP_HIGH_MS 35000u
#define WARMUP_LOW_MS 100000u

// The warm-up period starts at the high phase's length because warmup_backlight creates the timer
// with it and starts in that phase.
#define OVERDRIVE_STATE(X)                                       \
    X(, alg_od_stats, g_od_stats, {})                            \
    X(, alg_warmup_state, g_warmup_state, {})                    \
    X(, alg_shared<uint32_t>, g_warmup_period, WARMUP_HIGH_MS)
OVERDRIVE_STATE(ALG_STATE_DEFINE)

void alg_state_reset_overdrive(void) { OVERDRIVE_STATE(ALG_STATE_RESET) }

static uint8_t reg(int32_t ui) { return alg_dbc_get_backlight_reg(static_cast<uint8_t>(ui)); }

// Periods averaged by each section and the divisor: periods of 80 samples.
static const struct {
    uint8_t periods;
    // Ring entries are sums of 80 samples, so the divisor is periods * 80, as in 6 * 80 = 480.
    // Rows must stay in ascending order of periods and in the order of alg_od_section.
    uint16_t divisor;
} k_sections[OD_SECTIONS] = {{6, 480}, {12, 960}, {24, 1920}, {36, 2880}, {48, 3840}, {60, 4800}, {72, 5760}, {180, 14400}};

// A restart: every ring entry as if the last 180 periods had run at the UI backlight.
static void od_restart(alg_od_stats &s) {
    // This also clears the level, so protection builds up again from 0.
    s = alg_od_stats{};
    s.od_period_end = OD_PERIOD;
    s.od_stable_start = OD_STABLE_JUDGED;
    // Register 142 gives 142 * 80 * 100 / 142 = 8000, the sum of 80 samples of 100. Dividing once
    // at the end keeps more precision than the per-sample path: register 100 gives 5633 here but
    // 80 * 70 = 5600 when measured.
    uint32_t entry = uint32_t(reg(alg_dbc_get_backlight_ui_val())) * OD_PERIOD * 100u / OD_SAMPLE_SCALE;
    s.od_period_sums.fill(entry);
}

// Walks backwards from the newest entry with one running sum, noting an average whenever a
// section's length is reached. od_ring_pos must therefore still point at the period just stored.
static void od_section_averages(alg_od_stats &s) {
    uint32_t sum = 0;
    int pos = s.od_ring_pos;
    int next_section = 0;
    for (int walked = 1; walked <= OD_RING_PERIODS; ++walked) {
        sum += s.od_period_sums[pos];
        pos = pos == 0 ? OD_RING_PERIODS - 1 : pos - 1;
        if (walked == k_sections[next_section].periods) {
            s.section[next_section] = sum / k_sections[next_section].divisor;
            // Stopping here keeps next_section from indexing past the last row.
            if (++next_section == OD_SECTIONS) break;
        }
    }
}

// Most flags have two routes to the same limit: the longer average itself, or the next shorter one
// weighted with the newest period. For OD_FLAG_S2, 2 * m1 + n > 510 is a mean above 170, matching
// m2 > 170. Each flag also needs a high newest period, so dimming clears it at the next period
// end.
static void od_flags_version5(const alg_od_stats &s, bool *f) {
    int32_t n = s.bkaver_now, st = s.bkaver_stable;
    uint32_t c = s.od_sample_cnt;
    const auto &m = s.section;
    int32_t m1 = m[OD_S1], m2 = m[OD_S2], m4 = m[OD_S4], m6 = m[OD_S6], m8 = m[OD_S8], m10 = m[OD_S10],
            m12 = m[OD_S12];
    // Register 255 gives a sample of 25500 / 142 = 179 and 254 gives 178, so six measured periods
    // pass only if they ran at 255 throughout.
    f[OD_FLAG_S1] = m1 > 178 && n > 161;
    f[OD_FLAG_S2] = n > 151 && (2 * m1 + n > 510 || m2 > 170);
    f[OD_FLAG_S4] = n > 136 && (3 * m2 + n > 632 || m4 > 158);
    f[OD_FLAG_S6] = n > 128 && (4 * m4 + n > 750 || m6 > 150);
    f[OD_FLAG_S8] = n > 121 && (4 * m6 + n > 720 || m8 > 144);
    f[OD_FLAG_S10] = n > 120 && (5 * m8 + n > 834 || m10 > 139);
    // 5760 samples are exactly 72 periods. Before that the 72-period average still contains
    // entries from od_restart, and a further test accepts m12 from 134 if the newest period
    // reaches 126.
    if (c >= OD_STABLE_JUDGED) {
        f[OD_FLAG_S12] = (5 * m10 + n > 816 && n > 120) || (m12 >= 137 && n >= 121);
    } else {
        f[OD_FLAG_S12] = (5 * m10 + n > 816 && n > 120) || (m12 > 136 && n > 120) || (m12 >= 134 && n >= 126);
    }
    f[OD_FLAG_S30] = false;
    // Period ends fall on multiples of 80, so 5840 is the first count judged. A stable average of
    // exactly 121 also needs the last six periods above 106; from 122 the newest period is enough.
    f[OD_FLAG_STABLE] = c > OD_STABLE_JUDGED && ((st >= 121 && m1 > 106 && n > 105) || (st >= 122 && n >= 106));
}

// Same scheme with lower limits, used for versions 6 and 9; here 2 * m1 + n > 498 is a mean above
// 166, matching m2 >= 167. The 180-period average is judged too.
static void od_flags_version6(const alg_od_stats &s, bool *f) {
    int32_t n = s.bkaver_now, st = s.bkaver_stable;
    uint32_t c = s.od_sample_cnt;
    const auto &m = s.section;
    int32_t m1 = m[OD_S1], m2 = m[OD_S2], m4 = m[OD_S4], m6 = m[OD_S6], m8 = m[OD_S8], m10 = m[OD_S10],
            m12 = m[OD_S12], m30 = m[OD_S30];
    f[OD_FLAG_S1] = m1 > 178 && n > 153;
    f[OD_FLAG_S2] = (2 * m1 + n > 498 && n > 143) || (m2 >= 167 && n >= 144);
    f[OD_FLAG_S4] = (3 * m2 + n > 608 && n > 123) || (m4 >= 153 && n >= 124);
    f[OD_FLAG_S6] = (4 * m4 + n > 705 && n > 105) || (m6 >= 142 && n >= 106);
    f[OD_FLAG_S8] = (4 * m6 + n > 655 && n > 104) || (m8 >= 132 && n >= 105);
    f[OD_FLAG_S10] = (5 * m8 + n > 738 && n > 103) || (m10 >= 124 && n >= 104);
    if (c >= OD_STABLE_JUDGED) {
        f[OD_FLAG_S12] = (5 * m10 + n > 696 && n > 102) || (m12 >= 117 && n >= 103);
    } else {
        f[OD_FLAG_S12] = (5 * m10 + n > 696 && n > 102) || (m12 > 116 && n > 102) || (m12 >= 114 && n >= 103);
    }
    f[OD_FLAG_S30] = c > OD_LONG_JUDGED && ((m30 >= 102 && m1 > 93 && n > 90) || (m30 >= 103 && n >= 91));
    f[OD_FLAG_STABLE] = c > OD_STABLE_JUDGED && ((st >= 101 && m1 > 93 && n > 90) || (st >= 102 && n >= 91));
}

// One period end: the new period sum, the averages, the flags and the level.
static void od_period_end(alg_od_stats &s, alg_dbc_runtime *rt) {
    // od_sum keeps running, so the difference from the previous period end is the sum of the last
    // 80 samples.
    uint32_t entry = s.od_sum - s.od_sum_last;
    s.od_period_sums[s.od_ring_pos] = entry;
    s.od_sum_last = s.od_sum;
    s.bkaver_now = static_cast<uint16_t>(entry / OD_PERIOD);
    od_section_averages(s);
    // Versions other than 5, 6 and 9 set no flag, so their level can only fall.
    s.od_flags.fill(false);
    uint16_t version = dbc_constant.u16_config_version;
    if (version == 5) {
        od_flags_version5(s, s.od_flags.data());
    } else if (version == 6 || version == 9) {
        od_flags_version6(s, s.od_flags.data());
    }
    // A dead band for versions 6 and 9: with a stable average of 99 and a newest period of 101,
    // the level stays put whatever the flags say.
    bool hold = (version == 6 || version == 9) && s.od_sample_cnt > OD_STABLE_JUDGED && s.bkaver_stable >= 98 &&
                s.bkaver_stable <= 100 && s.bkaver_now >= 98 && s.bkaver_now <= 103;
    bool any = false;
    for (bool flag : s.od_flags) any = any || flag;
    if (!hold) {
        // One step per period, so going from 0 to 33 takes at least 33 periods, or 2640 samples.
        if (any && s.level < OD_LEVEL_MAX) s.level++;
        if (!any && s.level > 0) s.level--;
    }
    rt->little_period_count = s.level;
    rt->long_period_count = s.second_level;
    const auto &m = s.section;
    const auto &f = s.od_flags;
    DBC_VERBOSE("overdriver_protect,oa_gain=%d,   little_period_count=%d,     long_period_count=%d,    oa_gain_adj=%d\n",
                OD_GAIN_LOGGED, s.level, s.second_level, OD_GAIN_LOGGED);
    DBC_VERBOSE("overdriver_protect,bkaver_now=%d,section=%d,2section=%d,4section=%d,6section=%d,8section=%d,"
                "10section=%d,12section=%d,30setion=%d,bkaver=%d,bkaver_stable=%d\n",
                s.bkaver_now, m[OD_S1], m[OD_S2], m[OD_S4], m[OD_S6], m[OD_S8], m[OD_S10], m[OD_S12], m[OD_S30],
                s.bkaver, s.bkaver_stable);
    DBC_VERBOSE("overdriver_protect,section_OD=%d||2section_OD=%d||4section_OD=%d||6section_OD=%d||8section_OD=%d||"
                "10section_OD=%d||12section_OD=%d||30section_OD=%d||stable_OD=%d\n",
                f[OD_FLAG_S1], f[OD_FLAG_S2], f[OD_FLAG_S4], f[OD_FLAG_S6], f[OD_FLAG_S8], f[OD_FLAG_S10],
                f[OD_FLAG_S12], f[OD_FLAG_S30], f[OD_FLAG_STABLE]);
    DBC_VERBOSE("overdriver_protect,1\n");
    s.od_period_end += OD_PERIOD;
    // Advanced last, because the averages above start from the entry written in this call.
    s.od_ring_pos = s.od_ring_pos == OD_RING_PERIODS - 1 ? 0 : s.od_ring_pos + 1;
}

// Takes one sample per call. A count of 0 triggers the restart, so a state reset and a count
// beyond 360000 both take the same way back to the start.
int32_t overdriver_protect(alg_dbc_runtime *rt) {
    if (rt == NULL) return 0;
    alg_od_stats &s = g_od_stats;
    if (s.od_sample_cnt > OD_RESTART_AFTER) s.od_sample_cnt = 0;
    if (s.od_sample_cnt == 0) od_restart(s);
    s.od_sample_cnt++;
    s.od_sum += uint32_t(rt->ui1_backlight_cur) * 100u / OD_SAMPLE_SCALE;
    s.bkaver = static_cast<uint16_t>(s.od_sum / s.od_sample_cnt);
    // This snapshot lets the later average leave out the first 3360 samples. The strict comparison
    // below keeps its divisor at 1 or more.
    if (s.od_sample_cnt == OD_STABLE_FROM) s.od_sum_3360 = s.od_sum;
    if (s.od_sample_cnt > OD_STABLE_FROM) {
        s.bkaver_stable = static_cast<uint16_t>((s.od_sum - s.od_sum_3360) / (s.od_sample_cnt - OD_STABLE_FROM));
    }
    // Equality is enough: the count grows by one per call and the period end moves on by 80 each
    // time it is met.
    if (s.od_sample_cnt == s.od_period_end) od_period_end(s, rt);
    return 0;
}

static void warmup_timer_fired(uint32_t arg) { alg_dbc_warmup_overdriver_timer(arg); }

static bool version_warms_up(uint16_t v) { return v == 2 || v == 3 || v == 5 || v == 6 || v == 9; }

// `high` is stored first. Going low, a reader may briefly see neither flag and keeps the plain
// maximum; going high, it may see both, and the high test comes first.
static void warmup_phase(bool high) {
    alg_warmup_state &w = g_warmup_state;
    w.high = high;
    w.low = !high;
    w.spare = false;
}

// The factory warm-up: 35 s boosted to 1.8 times the maximum, then 100 s at the normal maximum
// (80 % of it on the 6 and 9 panels). False when the timer could not be created.
static bool warmup_backlight(alg_dbc_runtime *rt, int32_t max) {
    alg_warmup_state &w = g_warmup_state;
    // A maximum of 142 gives 255; that is the largest maximum whose boosted value fits 8 bits.
    uint8_t boosted = static_cast<uint8_t>(max * 18 / 10);
    if (!w.high && !w.spare && !w.created && !w.low) {
        uint32_t handle = 0;
        uint32_t period = g_warmup_period;
        // On failure no flag has been set, so the next cycle tries to create the timer again.
        if (user_timer_create(&handle, warmup_timer_fired, period, period, 0, 1) == 0) {
            ALOGI("<warmup_on> Create timer start fail .\n");
            return false;
        }
        w.handle = handle;
        w.created = true;
        warmup_phase(true);
        rt->ui1_backlight_cur = boosted;
        ALOGI("<warmup_on> Create timer start for HIGHT .\n");
    }
    uint16_t version = dbc_constant.u16_config_version;
    if (w.created && w.high) {
        rt->ui1_backlight_cur = boosted;
    } else if (w.created && w.low) {
        // With a maximum of 142, versions 6 and 9 get 113 and the others 142.
        rt->ui1_backlight_cur = static_cast<uint8_t>(version == 6 || version == 9 ? max * 80 / 100 : max);
    }
    gt_dbc_sync_arg.ui1_dim_step = 1;
    DBC_VERBOSE("<warmup_on> warm up test .pt_video_arg->ui1_backlight_cur =%d\n", uint8_t(rt->ui1_backlight_cur));
    return true;
}

// The first match wins: fixed, HDR, factory maximum, then the UI value. The chosen target is then
// dimmed towards, and the contrast is stepped last.
int32_t alg_dbc_hdr_backlight_proc(alg_dbc_runtime *rt) {
    if (rt == NULL) return 1;
    int32_t ui = reg(alg_dbc_get_backlight_ui_val()), max = reg(100);
    uint8_t uc = alg_dbc_get_ui_contrast();
    if (gt_ctrl_flag.b_fixed_backlight) {
        rt->ui1_backlight_cur = reg(FIXED_BACKLIGHT_UI);
    } else if (gt_ctrl_flag.b_hdr) {
        rt->ui1_backlight_cur = static_cast<uint8_t>(ui);
        rt->ui1_contrast_cur = alg_dbc_get_contrast_reg(uc);
        DBC_VERBOSE("<DBC> HDR_backlight = %d  \n", ui);
    } else if (alg_get_p_mode()) {
        rt->ui1_backlight_cur = static_cast<uint8_t>(max);
        // When the timer cannot be created, the cycle ends with 1 before backlight or contrast is
        // stepped.
        if (alg_get_warm_mode() && version_warms_up(dbc_constant.u16_config_version) && !warmup_backlight(rt, max)) {
            return 1;
        }
    } else {
        rt->ui1_backlight_cur = static_cast<uint8_t>(ui);
    }
    if (alg_dimming_is_mix_adjust_enable() && !gt_ctrl_flag.b_dolby) {
        // Replaces the step of 1 that the warm-up may have set just before.
        gt_dbc_sync_arg.ui1_dim_step = 2;
        alg_dbc_update_mix_dimming_target(rt->ui1_backlight_cur);
        alg_dbc_mix_adjust_backlight(rt);
    } else {
        alg_dbc_adjust_backlight(rt);
    }
    rt->ui1_contrast_cur = alg_dbc_get_contrast_reg(uc);
    alg_dbc_contrast_step(rt);
    return 0;
}

// The phase that ended starts the other one; the timer goes with the warm mode.
int32_t alg_dbc_warmup_overdriver_timer(uint32_t arg) {
    alg_warmup_state &w = g_warmup_state;
    if (!alg_get_warm_mode()) {
        ALOGI("delete warmup_overdriver_time \n");
        int32_t ret = user_timer_delete(w.handle);
        // `low` is cleared last, so warmup_backlight cannot find all four flags down and create a
        // new timer before this cleanup is done.
        w.high = false;
        w.spare = false;
        w.created = false;
        w.low = false;
        return ret;
    }
    // The stored period is that of the phase just ended: anything but 35 s means the low phase is
    // over. Each branch stores the new period before re-arming the same timer, so the next firing
    // can tell.
    if (g_warmup_period != WARMUP_HIGH_MS) {
        ALOGI("the warmup_overdriver_time aready 100 sec\n");
        g_warmup_period = WARMUP_HIGH_MS;
        warmup_phase(true);
        return user_timer_reset(w.handle, warmup_timer_fired, WARMUP_HIGH_MS, WARMUP_HIGH_MS, 1);
    }
    ALOGI("the warmup_overdriver_time aready 35 sec\n");
    g_warmup_period = WARMUP_LOW_MS;
    warmup_phase(false);
    return user_timer_reset(w.handle, warmup_timer_fired, WARMUP_LOW_MS, WARMUP_LOW_MS, 1);
}
