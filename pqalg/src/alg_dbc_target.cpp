// Target backlight and contrast, for both work modes. Divisors that come from the configuration
// or from a curve are checked: a zero keeps the previous target instead of stopping the daemon.
#define LOG_TAG "zeppqalg"

#include "alg_dbc_target.h"

#include <log/log.h>

#include <stddef.h>

#include <initializer_list>

#include "alg_color_temp.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dbc_step.h"
#include "alg_dbc_video.h"
#include "alg_osd_contrast.h"
#include "alg_overdrive.h"
#include "alg_state.h"

#define REG_MAX 255
// Divided by the UI backlight this gives the highest gain in percent that still fits the register:
// 200 allows 127, and 200 * 127 / 100 is 254.
#define BOOST_LIMIT 25560u

// The two full-backlight flags hold the hysteresis of boost_gain, one for each work mode, so a
// decision made in one mode does not carry over into the other.
#define DBC_TARGET_STATE(X)                      \
    X(static, bool, b_dark_hold, false)          \
    X(static, bool, b_oa_full_bl_target, false)  \
    X(static, bool, b_oa_full_bl_legacy, false)
DBC_TARGET_STATE(ALG_STATE_DEFINE)

void alg_state_reset_dbc_target(void) { DBC_TARGET_STATE(ALG_STATE_RESET) }

static uint8_t reg(int32_t ui) { return alg_dbc_get_backlight_reg(static_cast<uint8_t>(ui)); }
static uint8_t creg(int32_t ui) { return alg_dbc_get_contrast_reg(static_cast<uint8_t>(ui)); }

static bool version_is(std::initializer_list<uint16_t> versions) {
    uint16_t v = dbc_constant.u16_config_version;
    for (uint16_t x : versions) {
        if (x == v) return true;
    }
    return false;
}

// The UI contrast register, a little higher for pictures without a bright top bin.
static int32_t ui_contrast_reg(int32_t cmax) {
    int32_t cui = creg(alg_dbc_get_ui_contrast());
    // The raise by 5 stops at the register for UI 100: 126 with a maximum of 128 becomes 128.
    if (g_top_bin_flag == 0 && alg_get_dbc_picmode() == 0 && g_dbc_input_param.input_device != 2) {
        cui += 5;
        if (cui > cmax) cui = cmax;
    }
    return cui;
}

// The unsigned comparison sends negative values to 255 as well as those above it.
static uint8_t contrast_or_max(int32_t t) { return static_cast<uint32_t>(t) > REG_MAX ? REG_MAX : static_cast<uint8_t>(t); }

// Contrast from the brightness index: the darker the picture, the more contrast.
static uint8_t dbc_contrast(int32_t cui, int32_t i) {
    const alg_dbc_constant &c = dbc_constant;
    int32_t imax = c.ui1_i_max, ce1 = c.ui1_ce1, ce2 = c.ui1_ce2;
    // Also guards the divisions by i below; the index can be 0 when I_MAX itself is 0.
    if (i <= 0) return static_cast<uint8_t>(cui);
    int32_t t;
    // Adds a percentage of cui that shrinks to nothing as i reaches imax. With cui 128, imax 162,
    // ce1 2 and i 54, the percentage is 4 and the result 133.
    if (i >= 18) {
        t = cui + ((ce1 * (imax - i)) / i) * cui / 100;
    } else {
        // Dark pictures use the slope ce2. The subtracted constant makes both formulas agree at i
        // = 18, apart from rounding. With the same numbers, ce2 4 and i 9, it is 128 + 87 - 20 =
        // 195.
        t = cui + ((ce2 * (imax - i)) / i) * cui / 100 - ((ce2 - ce1) * cui * (imax - 18) / 18) / 100;
    }
    return contrast_or_max(t);
}

// Gives the divisor that lowers the backlight in return for added contrast, scaled so that 100000
// means no change. cui must not be 0, which the callers test first.
static int32_t contrast_compensation(int32_t contrast, int32_t cui, int32_t k) {
    // e is the contrast in percent of the UI contrast. The limit of 200 bounds the cube below to
    // 8000000, well inside 32 bits.
    int32_t e = contrast * 100 / cui;
    if (e > 200) e = 200;
    // k blends between the square of e at 20 and its cube at 30. For e 110 and k 20 the result is
    // 121000, and a backlight of 200 becomes 165. The last factor is 1000 at both ends and dips
    // between them.
    int32_t e2 = e * e / 100, e3 = e * e * e / 10000;
    return (e2 + (e3 - e2) * (k - 20) / 10) * (1000 - (e * 10 * (k - 20) * (30 - k)) / 1200);
}

static int32_t limit(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

static int32_t compensated(int32_t base, int32_t fun, int32_t blmin, int32_t blmax) {
    // fun must not be 0; both callers check it and otherwise keep the uncompensated value.
    return limit(static_cast<int32_t>(static_cast<uint32_t>(base) * 100000u / static_cast<uint32_t>(fun)), blmin, blmax);
}

// Boost gain from the overdrive statistics; BLui 0 keeps the target (no gain can apply).
static bool boost_gain(int32_t blui, int32_t low, int32_t slope, bool *full_bl, int32_t *result) {
    // Zero would also be the divisor of the gain limit further down. On false the callers keep the
    // previous backlight target.
    if (blui == 0) return false;
    alg_dbc_video_info &v = dbc_video_info;
    // Avoids a division by zero. The change is made in the shared dbc_video_info, so code running
    // later in the same frame also sees APL 1.
    if (v.ui1_cur_apl == 0) v.ui1_cur_apl = 1;
    int32_t x = int32_t(i_overdriver) * 2550 / (int32_t(v.ui1_cur_apl) * 31);
    // The tests run upward and the last one that holds wins. x = 20 gives 115 and x = 30 gives
    // 130; at x = 50 a slope of 20 gives 200 and a slope of 40 gives 165. Above 50 the gain is 200
    // for both.
    int32_t gain_i = 100;
    if (x >= 10) gain_i = (x - 10) * 30 / 20 + 100;
    if (x > 30) gain_i = (x - 30) * 70 / slope + 130;
    if (x > 50) gain_i = 200;
    int32_t hr = static_cast<int32_t>(h_ratio), lr = static_cast<int32_t>(l_ratio);
    int32_t gain_h = 100;
    // Starts at 110 for a ratio of 2 and reaches 200 at 20; under 2 it stays at 100. The ratio was
    // cut to a whole number before.
    if (hr >= 2) gain_h = (hr - 2) * 90 / 18 + 110;
    if (hr > 20) gain_h = 200;
    int32_t gain_l = 100;
    // The same shape with other limits: 110 at a ratio of 10, 200 at 35.
    if (lr >= 10) gain_l = (lr - 10) * 90 / 25 + 110;
    if (lr > 35) gain_l = 200;
    // Weighted 5 : 3 : 2. Gains of 130, 110 and 100 give 1180 / 10 = 118 percent.
    uint32_t oa_gain = static_cast<uint32_t>(5 * gain_i + 3 * gain_h + 2 * gain_l) / 10;
    if (oa_gain > BOOST_LIMIT / static_cast<uint32_t>(blui)) oa_gain = BOOST_LIMIT / static_cast<uint32_t>(blui);
    // Each counted period takes three percent off the gain. A gain of 118 with four periods in
    // total becomes 106.
    uint32_t od = 3u * (uint32_t(dbc_runtime.little_period_count) + dbc_runtime.long_period_count);
    // Compared before subtracting, since the unsigned difference would wrap. A gain used up
    // completely turns into 100, the plain UI backlight.
    int32_t adj = oa_gain > od ? static_cast<int32_t>(oa_gain - od) : 100;
    // low decides whether the result may fall below the UI level: 100 forbids it, 80 lets it go
    // down to four fifths.
    adj = limit(adj, low, 200);
    int32_t value;
    // Hysteresis on b_ratio: the gain is dropped above 70 and returns at 60 or less, so a ratio of
    // 65 keeps the present state. White_window 1 applies the gain whatever the ratio is.
    if ((b_ratio <= 70 && !*full_bl) || (b_ratio <= 60 && *full_bl) || White_window == 1) {
        value = blui * adj / 100;
        *full_bl = false;
    } else {
        value = blui;
        adj = 100;
        *full_bl = true;
    }
    DBC_VERBOSE("<DBC> oa_gain=%d, oa_gain_adj=%d\n", oa_gain, adj);
    *result = value > REG_MAX ? REG_MAX : value;
    return true;
}

// Pure black falls linearly from the UI backlight to BLmax/q over PBL_APL_RE - 1 APL steps.
// Worked in signed arithmetic so a UI backlight below BLmax/q cannot wrap.
static bool black_stretch(int32_t blui, int32_t blmax, int32_t *result) {
    uint32_t s = alg_get_dbc_black_stretch();
    // Level 0 switches the stretch off and keeps the UI backlight.
    if (s == 0) {
        *result = blui;
        return true;
    }
    // Level 1 goes down to a third of the maximum and level 2 to the configured fraction. For
    // other levels the floor is the maximum itself, and the final limit brings it back to at most
    // blui.
    int32_t q = s == 1 ? 3 : s == 2 ? int32_t(dbc_constant.ui1_pbl_bl) : 1;
    int32_t re = dbc_constant.ui1_pbl_apl_re;
    // Both values come from the configuration and are used in divisors, q directly and re as re -
    // 1. On false the caller leaves the backlight target alone.
    if (q == 0 || re == 1) return false;
    int32_t floor = blmax / q;
    // d counts APL steps above the bottom of the ramp. With ui1_pbl_a 16 and re 11, APL 5 gives 0
    // and APL 15 gives 10, the full UI level. With blmax 240, q 3 and blui 180, APL 10 is halfway
    // between 80 and 180, at 130.
    int32_t d = int32_t(dbc_video_info.ui1_cur_apl) - int32_t(dbc_constant.ui1_pbl_a) + re;
    int32_t bl = d > 0 ? floor + (blui - floor) * d / (re - 1) : floor;
    bl = limit(bl, 0, REG_MAX);
    *result = bl > blui ? blui : bl;
    return true;
}

static void scene_targets(alg_dbc_runtime *rt, int32_t blui, int32_t blmax, int32_t cui) {
    const alg_dbc_video_info &v = dbc_video_info;
    bool v1 = alg_dbc_version_is_v1(dbc_constant.u16_config_version);
    if (v.b_blackpure) {
        // v1 configurations use the adjustable stretch; the others go to a fixed fifth of the
        // maximum.
        if (v1) {
            int32_t bl;
            if (black_stretch(blui, blmax, &bl)) rt->ui1_backlight_cur = static_cast<uint8_t>(bl);
        } else {
            rt->ui1_backlight_cur = static_cast<uint8_t>(blmax / 5);
            DBC_VERBOSE("<DBC> 1.SceneBlackpure = %d \n", v.b_blackpure);
        }
        rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
    } else if (v.b_logo) {
        DBC_VERBOSE("<DBC> 1.SceneLogo = %d \n", v.b_logo);
        if (v1) {
            // Only the backlight is set here, so contrast keeps the target of the previous frame.
            rt->ui1_backlight_cur = static_cast<uint8_t>(blui);
        } else {
            rt->ui1_backlight_cur = static_cast<uint8_t>(blmax / 4);
            rt->ui1_contrast_cur = 139;
        }
    } else {
        rt->ui1_backlight_cur = static_cast<uint8_t>(blui);
        rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
    }
    DBC_VERBOSE("<DBC> 1.SceneBlackpure = %d 2.black_stretch_level = %d 3.pt_video_arg->ui1_backlight_cur = %d \n",
                v.b_blackpure, alg_get_dbc_black_stretch(), uint8_t(rt->ui1_backlight_cur));
}

static void brightness_boost(alg_dbc_runtime *rt, int32_t blui, int32_t cui) {
    const alg_dbc_video_info &v = dbc_video_info;
    int32_t i = v.ui1_i, imax = dbc_constant.ui1_i_max;
    // Both targets are set to the UI values first, because the return for an index under 6 relies
    // on them. That test also keeps i from being 0 in the division.
    rt->ui1_backlight_cur = static_cast<uint8_t>(blui);
    rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
    DBC_VERBOSE("<DBCwh> <cal>pre (brightness+) pt_video_info->ui1_i=%d,ui1BacklightCur= %d,ui1ContrastCur = %d.\n", i,
                blui, cui);
    if (i < 6) {
        DBC_VERBOSE("<DBCwh> <cal>low (brightness+) pt_video_info->ui1_i= %d,ui1_contrast_cur= %d.\n", i, cui);
        return;
    }
    int32_t t = cui + ((int32_t(dbc_constant.ui1_ced) * (imax - i)) / i) * cui / 100;
    DBC_VERBOSE("<DBCwh> <cal> (brightness+) ui1_contrast_reg=%d,ui4_contrast_tmp=%d,ui1_cur_apl= %d.\n", cui, t,
                v.ui1_cur_apl);
    uint32_t ut = static_cast<uint32_t>(t);
    if (ut > 166 && v.ui1_cur_apl < 125) {
        rt->ui1_contrast_cur = 166;
    } else if (ut > 153) {
        rt->ui1_contrast_cur = 153;
    } else {
        rt->ui1_contrast_cur = static_cast<uint8_t>(t);
    }
    DBC_VERBOSE("<DBC> <cal> (brightness+) ui1BacklightCur= %d,ui1ContrastCur = %d.\n", blui, uint8_t(rt->ui1_contrast_cur));
    // Asks for one contrast step in three frames. alg_dbc_scene_change_proc runs after the target
    // calculation and may still choose another cadence.
    gt_dbc_sync_arg.ui1_contrast_run = 1;
    gt_dbc_sync_arg.ui1_contrast_pause = 2;
}

static void shop_mode(alg_dbc_runtime *rt, int32_t blui, int32_t cui) {
    uint16_t version = dbc_constant.u16_config_version;
    int32_t bl = blui;
    DBC_VERBOSE("<DBC> u16_config_version = %d \n", version);
    // The version selects the parameters of boost_gain: 5 does not go below the UI level, while 6
    // and 9 may drop to 80 percent and climb faster. Other versions use the UI backlight
    // unchanged.
    if (version == 5) {
        DBC_VERBOSE("<DBC>DBC Dynamic, u16_config_version = %d\n", version);
        if (!boost_gain(blui, 100, 40, &b_oa_full_bl_target, &bl)) bl = rt->ui1_backlight_cur;
    } else if (version == 6 || version == 9) {
        if (!boost_gain(blui, 80, 20, &b_oa_full_bl_target, &bl)) bl = rt->ui1_backlight_cur;
    }
    rt->ui1_backlight_cur = static_cast<uint8_t>(bl);
    rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
    DBC_VERBOSE("<DBC> (Shop Mode) ui1BacklightCur= %d,ui1ContrastCur = %d.\n", bl, cui);
}

// Switch value 1 selects the low curve, and the other values that reach this point select the high
// one. A special curve replaces the normal one in both cases.
static int32_t curve_k(void) {
    bool low = gt_ctrl_flag.e_dbc_switch == 1;
    if (dbc_special_curve.b_special) {
        if (low) {
            DBC_VERBOSE("<DBC> special country dbc_low_k enable. \n");
            return dbc_special_curve.ui1_low_k;
        }
        DBC_VERBOSE("<DBC> special country dbc_high_k enable. \n");
        return dbc_special_curve.ui1_high_k;
    }
    return low ? dbc_curve.ui1_low_k : dbc_curve.ui1_high_k;
}

// The targets come from two independent parts, the APL curve for the backlight and the
// index-driven contrast; the DBC mode says which are active. A mode outside 0 to 2 leaves both
// targets as they were.
static int32_t dbc_branch(alg_dbc_runtime *rt, int32_t blui, int32_t blmin, int32_t blmax, int32_t cui) {
    const alg_dbc_video_info &v = dbc_video_info;
    int32_t k = curve_k();
    int32_t blapl = alg_dbc_calc_apl_curve_target(v.ui1_cur_apl);
    // The caller returns at once on 1, so neither overdriver_protect nor the lower limit is
    // applied to the old target.
    if (blmax == 0) return 1;
    uint8_t pbl_a = dbc_constant.ui1_pbl_a;
    switch (alg_dbc_get_dbc_mode()) {
        case 0: {
            // Extra contrast stops below pbl_a and comes back only 5 steps higher. With 16, APL 15
            // starts the hold, 20 keeps it and 21 ends it, so a picture near the limit does not
            // flicker between the two contrasts.
            if (v.ui1_cur_apl < pbl_a) {
                b_dark_hold = true;
            } else if (!(b_dark_hold && v.ui1_cur_apl < pbl_a + 5)) {
                b_dark_hold = false;
            }
            int32_t contrast = b_dark_hold ? cui : dbc_contrast(cui, v.ui1_i);
            int32_t bl = blapl;
            if (cui != 0) {
                // With cui 128, contrast 133 and k 20, e is 103 and fun 106000, so a curve value
                // of 200 is lowered to 188. While the dark hold lasts contrast equals cui, and the
                // value stays close to the curve.
                int32_t fun = contrast_compensation(contrast, cui, k);
                if (fun != 0) bl = compensated(blapl, fun, blmin, blmax);
            }
            rt->ui1_contrast_cur = static_cast<uint8_t>(contrast);
            rt->ui1_backlight_cur = static_cast<uint8_t>(bl);
            DBC_VERBOSE("<DBC> (Option=0, DBC ON APL ON),ui1BacklightCur=%d, ui1ContrastCur=%d.\n", bl, contrast);
            break;
        }
        case 1:
            rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
            rt->ui1_backlight_cur = static_cast<uint8_t>(blapl);
            DBC_VERBOSE("<DBC> (Option=1, DBC OFF, APL ON) ,ui1BacklightCur=%d,ui1ContrastCur = %d. \n", blapl, cui);
            break;
        case 2: {
            int32_t contrast = dbc_contrast(cui, v.ui1_i);
            int32_t bl = blui;
            // Same compensation as in mode 0, but starting from the UI backlight since the APL
            // curve is off. The limits are applied after the test, so they also hold for a
            // contrast of 0.
            if (cui != 0) {
                int32_t fun = contrast_compensation(contrast, cui, k);
                if (fun != 0) bl = static_cast<int32_t>(static_cast<uint32_t>(blui) * 100000u / static_cast<uint32_t>(fun));
            }
            bl = limit(bl, blmin, blmax);
            rt->ui1_contrast_cur = static_cast<uint8_t>(contrast);
            rt->ui1_backlight_cur = static_cast<uint8_t>(bl);
            DBC_VERBOSE("<DBC> (Option = 2, DBC ON, APL OFF) ui1BacklightCur=%d,ui1ContrastCur=%d.\n", bl, contrast);
            break;
        }
        default:
            break;
    }
    return 0;
}

// Calculates the targets without moving a register. The caller must have filled dbc_video_info and
// must run the scene-change step afterwards. A return of 1 means the calculation stopped early.
int32_t alg_dbc_calc_target_value(alg_dbc_runtime *rt) {
    if (rt == NULL) return 1;
    int32_t blui = reg(alg_dbc_get_backlight_ui_val()), blmin = reg(0), blmax = reg(100);
    int32_t cmax = creg(100), cui = ui_contrast_reg(cmax);
    alg_dbc_video_info &v = dbc_video_info;
    uint8_t imax = dbc_constant.ui1_i_max;
    // Raised to 1 first, then capped, so an I_MAX of 0 leaves the index at 0. The contrast
    // formulas handle that before dividing. The corrected index is stored in the shared info.
    if (v.ui1_i == 0) v.ui1_i = 1;
    if (v.ui1_i > imax) v.ui1_i = imax;
    uint32_t sw = gt_ctrl_flag.e_dbc_switch;
    DBC_VERBOSE("<%s cal> gt_ctrl_flag.e_dbc_switch = %d  \n", __func__, sw);
    if (sw == 6) {
        scene_targets(rt, blui, blmax, cui);
    } else if (sw == 5) {
        brightness_boost(rt, blui, cui);
    } else if (sw == 4) {
        shop_mode(rt, blui, cui);
    } else if (sw != 0) {
        if (dbc_branch(rt, blui, blmin, blmax, cui) != 0) return 1;
    } else {
        rt->ui1_backlight_cur = static_cast<uint8_t>(blui);
        rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
    }
    // Works on the global runtime, which is the one alg_dbc_main_process passes down as rt. The
    // lower limit comes after it, so it holds for whatever the protection leaves behind.
    overdriver_protect(&dbc_runtime);
    if (rt->ui1_backlight_cur < blmin) rt->ui1_backlight_cur = static_cast<uint8_t>(blmin);
    return 0;
}

// Row g of the legacy calculation; false when it stops the whole calculation.
static bool legacy_dbc(alg_dbc_runtime *rt, int32_t blui, int32_t blmin, int32_t blmax, int32_t cui) {
    alg_dbc_video_info &v = dbc_video_info;
    const alg_dbc_constant &c = dbc_constant;
    // The legacy path works with ui1_pre_apl, whereas the other work mode uses ui1_cur_apl.
    int32_t b0 = alg_dbc_calc_backlight_cn(v.ui1_pre_apl);
    rt->ui1_backlight_cur = static_cast<uint8_t>(b0);
    if (v.ui1_i < 4) v.ui1_i = 4;
    if (v.ui1_i > c.ui1_i_max) v.ui1_i = c.ui1_i_max;
    DBC_VERBOSE("<DBC>line:%d,ui1_contrast_reg= %d, pt_constant->ui1_ce1= %d, pt_constant->ui1_ce2= %d  "
                "pt_constant->ui1_i_max= %d\n",
                __LINE__, cui, uint8_t(c.ui1_ce1), uint8_t(c.ui1_ce2), uint8_t(c.ui1_i_max));
    int32_t contrast = dbc_contrast(cui, v.ui1_i);
    rt->ui1_contrast_cur = static_cast<uint8_t>(contrast);
    // Ends the calculation before the division by cui. The targets stored so far, the curve
    // backlight and its contrast, remain in place.
    if (cui == 0) return false;
    // The getter returns 20 to 30, the range in which the compensation blends between square and
    // cube.
    int32_t fun = contrast_compensation(contrast, cui, alg_dbc_get_curve_a1());
    DBC_VERBOSE("<DBC>line:%d,pt_video_info->ui1_i=%d, tmpContrastCur=%d, e=%d, fun_temp2=%d, dbcmode=%d\n", __LINE__,
                v.ui1_i, contrast, contrast * 100 / cui, fun, alg_dbc_get_dbc_mode());
    if (fun == 0) return false;
    uint32_t ufun = static_cast<uint32_t>(fun);
    int32_t b;
    // Mode 0 compensates the curve value, mode 1 takes it unchanged with the UI contrast, and mode
    // 2 compensates the UI level. Mode 3 uses the four-point curve, or the UI level when b_jiu is
    // set. Other modes end at blmin through the limit below.
    switch (alg_dbc_get_dbc_mode()) {
        case 0:
            b = static_cast<int32_t>(static_cast<uint32_t>(b0) * 100000u / ufun);
            break;
        case 1:
            rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
            b = b0;
            break;
        case 2:
            b = static_cast<int32_t>(static_cast<uint32_t>(blui) * 100000u / ufun);
            break;
        case 3:
            b = alg_dbc_new_apl_curve(v.ui1_pre_apl);
            rt->ui1_backlight_cur = static_cast<uint8_t>(b);
            if (v.b_jiu) {
                DBC_VERBOSE("<DBC> <jiugongge> enabled\n");
                b = blui;
            } else {
                DBC_VERBOSE("<DBC> <jiugongge> disabled\n");
            }
            rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
            DBC_VERBOSE("<DBC> <jiugongge> backlight_tmp=%d\n", b);
            break;
        default:
            b = 0;
            break;
    }
    rt->ui1_backlight_cur = static_cast<uint8_t>(limit(b, blmin, blmax));
    return true;
}

static void legacy_dynamic(alg_dbc_runtime *rt, int32_t blui, int32_t cui, int32_t c60) {
    alg_dbc_video_info &v = dbc_video_info;
    const alg_dbc_constant &c = dbc_constant;
    // Remembered because the target is overwritten right away, yet must be restored when the index
    // turns out to be 0.
    uint8_t previous_contrast = rt->ui1_contrast_cur;
    rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
    DBC_VERBOSE("<DBCwh> <cal>pre (Dynamic) pt_video_info->ui1_i=%d,ui1BacklightCur= %d,ui1ContrastCur = %d.\n",
                v.ui1_i, blui, cui);
    int32_t bl = blui;
    // Only v2 configurations apply the gain, with the same bounds as version 6 in shop_mode but
    // with a hysteresis flag of its own.
    if (alg_dbc_version_is_v2(c.u16_config_version)) {
        DBC_VERBOSE("<DBC>DBC Dynamic, u16_config_version = %d\n", uint16_t(c.u16_config_version));
        if (!boost_gain(blui, 80, 20, &b_oa_full_bl_legacy, &bl)) bl = rt->ui1_backlight_cur;
    }
    rt->ui1_backlight_cur = static_cast<uint8_t>(bl);
    gt_dbc_sync_arg.ui1_contrast_run = 1;
    gt_dbc_sync_arg.ui1_contrast_pause = 2;
    if (v.ui1_i >= 4) {
        if (v.ui1_i > c.ui1_i_max) v.ui1_i = c.ui1_i_max;
        int32_t i = v.ui1_i;
        if (i == 0) {
            // I_MAX 0 (or 256, cut to 8 bits) caps the index at 0: no quotient by it.
            rt->ui1_contrast_cur = previous_contrast;
        } else {
            // With cui 128, ced 2, I_MAX 160 and index 40, the percentage is 6 and the target 135.
            // The register for UI 60 is the upper limit.
            int32_t t = cui + ((int32_t(c.ui1_ced) * (int32_t(c.ui1_i_max) - i)) / i) * cui / 100;
            rt->ui1_contrast_cur = static_cast<uint8_t>(t > c60 ? c60 : t);
            DBC_VERBOSE("<DBCwh> <cal> (Dynamic) ui1_contrast_reg=%d,ui4_contrast_tmp=%d,ui1_cur_apl= %d.\n", cui, t,
                        v.ui1_cur_apl);
        }
    } else {
        DBC_VERBOSE("<DBCwh> <cal>low (Dynamic) pt_video_info->ui1_i= %d,ui1_contrast_cur= %d.\n", v.ui1_i, cui);
    }
    DBC_VERBOSE("<DBC>Dynamic, Contrast = %d, Brightness=%d\n", uint8_t(rt->ui1_contrast_cur),
                uint8_t(rt->ui1_brightness_cur));
}

// Does a complete legacy pass, from reading the video info to the smoothing. process_enabled
// therefore calls neither of these itself in this mode; it only steps the registers.
void alg_dbc_calc_legacy(alg_dbc_runtime *rt) {
    if (rt == NULL) return;
    int32_t blmin = reg(0), blmax = reg(100), c50 = creg(50), c60 = creg(60), cmax = creg(100);
    alg_dbc_get_video_info(&dbc_video_info);
    alg_dynamic_proc();
    int32_t blui = reg(alg_dbc_get_backlight_ui_val());
    int32_t cui = ui_contrast_reg(cmax);
    rt->ui1_brightness_cur = alg_dbc_get_brightness_reg(alg_dbc_get_ui_brightness());
    const alg_dbc_video_info &v = dbc_video_info;
    uint32_t sw = gt_ctrl_flag.e_dbc_switch;
    uint16_t version = dbc_constant.u16_config_version;
    bool v234 = version_is({2, 3, 4});
    // The order is a priority: pure black, then logo, then black, which counts for versions 2 to 4
    // alone. Each needs a switch other than 0, so with DBC off even a black picture keeps the UI
    // values.
    if (v.b_blackpure && sw != 0) {
        uint8_t q = v234 ? uint8_t(dbc_constant.ui1_pbl_bl) : 5;
        // A configured divisor of 0 keeps the previous backlight target; the contrast target still
        // changes.
        if (q != 0) rt->ui1_backlight_cur = static_cast<uint8_t>(blmax / q);
        rt->ui1_contrast_cur = static_cast<uint8_t>(c50);
        // With the OSD on screen a dimmed backlight would darken the menu too, so both targets go
        // back to the UI values.
        if (alg_dbc_is_osd_shown()) {
            rt->ui1_backlight_cur = static_cast<uint8_t>(blui);
            rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
            gt_dbc_sync_arg.ui1_dim_step = 1;
            DBC_VERBOSE("<DBC> current pattern has osd_show=%d \n", 1);
        }
        DBC_VERBOSE("<DBC> 1.SceneBlackpure = %d,ui1_backlight_cur=%d,u16_config_version=%d \n", v.b_blackpure,
                    uint8_t(rt->ui1_backlight_cur), version);
    } else if (v.b_logo && sw != 0) {
        rt->ui1_backlight_cur = static_cast<uint8_t>(blmax / 4);
        rt->ui1_contrast_cur = creg(55);
        DBC_VERBOSE("<DBC> 1.SceneLogo = %d \n", v.b_logo);
    } else if (v.b_black && v234 && sw != 0) {
        rt->ui1_backlight_cur = static_cast<uint8_t>(blmax / 5);
        rt->ui1_contrast_cur = static_cast<uint8_t>(c50);
        DBC_VERBOSE("<DBC> 1. SceneBlack = %d \n", v.b_black);
    } else if (sw == 0) {
        rt->ui1_backlight_cur = static_cast<uint8_t>(blui);
        rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
        DBC_VERBOSE("<DBC>DBC OFF, Backlight = %d\n", blui);
    } else if (sw == 3 && new_apl_curve.b_support_new_apl_curve) {
        rt->ui1_contrast_cur = static_cast<uint8_t>(cui);
        rt->ui1_backlight_cur = static_cast<uint8_t>(alg_dbc_new_apl_curve(v.ui1_pre_apl));
        DBC_VERBOSE("<DBC>HDR Mode,APL=%d,Backlight=%d, Contrast = %d\n", v.ui1_pre_apl, uint8_t(rt->ui1_backlight_cur),
                    cui);
    } else if (sw == 2) {
        legacy_dynamic(rt, blui, cui, c60);
    } else if (!legacy_dbc(rt, blui, blmin, blmax, cui)) {
        // Leaves before protection, lower limit and smoothing, so the step sizes and scene flags
        // stay those of the last complete pass.
        return;
    }
    if (alg_get_dbc_lightsensor_onoff()) {
        if (rt->ui1_backlight_cur < blmin) rt->ui1_backlight_cur = static_cast<uint8_t>(blmin);
        DBC_VERBOSE("<DBCwh> <debug> g_backlight_gain=%d,ui1_backlight_cur=%d\n", 100, uint8_t(rt->ui1_backlight_cur));
    }
    overdriver_protect(&dbc_runtime);
    if (rt->ui1_backlight_cur < blmin) rt->ui1_backlight_cur = static_cast<uint8_t>(blmin);
    DBC_VERBOSE("[DBC][L%d]ui1ContrastCur = %d, ui1BacklightCur = %d, g_ContrastDelta=%d\n", __LINE__,
                uint8_t(rt->ui1_contrast_cur), uint8_t(rt->ui1_backlight_cur), 0);
    // Must come last: it measures the distance to the targets, which the protection and the lower
    // limit may have changed just before.
    alg_dbc_scene_change_proc(&dbc_runtime);
}

// alg_dbc_calc_apl_curve_target falls back to the UI register when this fails, even if the old
// curve without the front points would have been used.
bool alg_dbc_is_apl_front_curve_valid(void) { return apl_curve.ui1_aplb > apl_curve.ui1_apla; }

struct apl_points {
    int32_t apl1, bl1, apl2, bp;
};

// Like curve_k, switch value 1 selects the low set, and a special curve takes precedence over the
// normal one.
static apl_points apl_curve_points(void) {
    bool low = gt_ctrl_flag.e_dbc_switch == 1;
    const alg_dbc_special_curve &s = dbc_special_curve;
    if (s.b_special) {
        DBC_VERBOSE(low ? "<DBC> special country dbc_low enable. \n" : "<DBC> special country dbc_high enable. \n");
        return low ? apl_points{s.ui1_low_a1, s.ui1_low_a1_bl, s.ui1_low_a2, s.ui1_low_bp}
                   : apl_points{s.ui1_high_a1, s.ui1_high_a1_bl, s.ui1_high_a2, s.ui1_high_bp};
    }
    const alg_dbc_curve &d = dbc_curve;
    return low ? apl_points{d.ui1_low_a1, d.ui1_low_a1_bl, d.ui1_low_a2, d.ui1_low_bp}
               : apl_points{d.ui1_high_a1, d.ui1_high_a1_bl, d.ui1_high_a2, d.ui1_high_bp};
}

// Curve value v in UI percent by APL; false when a flat curve gives no value (two equal APLs).
static bool apl_curve_value(int32_t a, int32_t r, int32_t r100, const apl_points &p, int32_t *v, int32_t *direct) {
    const alg_apl_curve &c = apl_curve;
    int32_t apla = c.ui1_apla, bla = c.ui1_apla_bl, aplb = c.ui1_aplb, blb = c.ui1_aplb_bl;
    // Strictly rising points keep the divisors of this branch above zero. On a falling segment the
    // end value acts as a percentage of the start: from 80 with an end value of 50 the curve comes
    // down to 40. A rising one goes from 40 to 60 in a straight line, reaching 50 halfway.
    if (apla < aplb && aplb < p.apl1 && p.apl1 < p.apl2 && c.b_support_apl_curve) {
        DBC_VERBOSE("<DBC> APL arrange correct\n");
        if (a <= apla) {
            *v = bla;
        } else if (a <= aplb) {
            *v = bla <= blb ? bla + (blb - bla) * (a - apla) / (aplb - apla)
                            : bla - bla * (100 - blb) * (a - apla) / (aplb - apla) / 100;
        } else if (a <= p.apl1) {
            *v = p.bl1 < blb ? blb - blb * (100 - p.bl1) / 100 : blb;
        } else if (a <= p.apl2) {
            *v = p.bl1 <= p.bp ? p.bl1 + (p.bp - p.bl1) * (a - p.apl1) / (p.apl2 - p.apl1)
                               : p.bl1 - ((a - p.apl1) * (p.bl1 * (100 - p.bp))) / (p.apl2 - p.apl1) / 100;
        } else {
            *v = p.bp < p.bl1 ? p.bl1 - p.bl1 * (100 - p.bp) / 100 : p.bp;
        }
        return true;
    }
    DBC_VERBOSE("<DBC1>using old APL cuve, ui1_support_apl=%d. \n", bool(c.b_support_apl_curve) ? 1 : 0);
    if (p.apl2 == p.apl1) return false;
    // The old curve has two points and is flat outside them, which the limit achieves by moving a
    // to the nearer one.
    a = limit(a, p.apl1, p.apl2);
    if (p.bl1 <= p.bp) {
        *v = p.bl1 + (p.bp - p.bl1) * (a - p.apl1) / (p.apl2 - p.apl1);
        // Compares the end of the rise, scaled by the UI level, with its start. With bp 90, r 100
        // and r100 250 it is 36, not above a bl1 of 40, so the curve stays flat at 40.
        if (p.bp * r / r100 > p.bl1) {
            // A direct value bypasses the UI scaling in the caller, so the start of the rise is
            // not dimmed a second time.
            if (a == p.apl1) *direct = p.bl1;
        } else {
            *v = p.bl1;
        }
    } else {
        *v = static_cast<int32_t>(static_cast<uint32_t>(p.bl1 * (100 - p.bp)) * static_cast<uint32_t>(a - p.apl1) /
                                  static_cast<uint32_t>(p.apl2 - p.apl1) / 100u);
        *v = p.bl1 - *v;
        // w is the end of the fall, bp percent of bl1: 80 and 50 give 40. If the scaled start is
        // already at or under bp, the whole curve is flat at w; otherwise w is used directly at
        // the last point only.
        int32_t w = p.bl1 - p.bl1 * (100 - p.bp) / 100;
        if (p.bl1 * r / r100 <= p.bp) {
            *v = w;
        } else if (a == p.apl2) {
            *direct = w;
        }
    }
    return true;
}

uint16_t alg_dbc_calc_apl_curve_target(uint8_t a) {
    int32_t ui = alg_dbc_get_backlight_ui_val();
    int32_t r = reg(ui), r100 = reg(100);
    apl_points p = apl_curve_points();
    // r100 is a divisor here and in apl_curve_value, so a maximum of 0 must be caught before
    // either.
    if (!alg_dbc_is_apl_front_curve_valid() || r100 == 0) {
        DBC_VERBOSE("<DBC> Invalid APL curve point. \n");
        return static_cast<uint16_t>(r);
    }
    // -1 marks that no direct value was chosen; 0 is a valid one.
    int32_t v = 0, direct = -1;
    if (!apl_curve_value(a, r, r100, p, &v, &direct)) return static_cast<uint16_t>(r);
    if (direct >= 0) return reg(direct);
    // Limited before reg cuts its argument to 8 bits, where 260 would turn into 4.
    if (v > REG_MAX) v = REG_MAX;
    const alg_apl_curve &c = apl_curve;
    DBC_VERBOSE("<DBC1> Calculate apla=%d bla=%d aplb=%d blb=%d apl1=%d bl1=%d apl2=%d bp=%d\n", uint8_t(c.ui1_apla),
                uint8_t(c.ui1_apla_bl), uint8_t(c.ui1_aplb), uint8_t(c.ui1_aplb_bl), p.apl1, p.bl1, p.apl2, p.bp);
    DBC_VERBOSE("<DBC1> Cur ui1_target_val=%d  by apl=%d\n", v, a);
    DBC_VERBOSE("<DBC1> ui1_backlight_osd=%d ui1_backlight_reg=%d backlight_reg_max=%d\n", ui, r, r100);
    // The curve value is scaled by the share of the UI register in the maximum: a register of 200
    // with r 125 and r100 250 gives 100.
    int32_t result = reg(v) * r / r100;
    DBC_VERBOSE("<DBC1> Calculate ui1_target_val=%d\n", result);
    return static_cast<uint16_t>(result);
}
