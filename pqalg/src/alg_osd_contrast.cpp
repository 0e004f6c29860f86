// OSD contrast, halo and suspend: the OSD-contrast thread walks the OSD layer's contrast towards
// its UI value on the contrast cadence; on QX5B sets the DBC thread tells the PQ service whether
// the OSD covers much of the screen; and each DBC cycle applies a pending suspend or resume.
#define LOG_TAG "zeppqalg"

#include "alg_osd_contrast.h"

#include <log/log.h>
#include <zhal/zhal_pq.h>
#include <zutils/zos_pq.h>

#include <stddef.h>
#include <string.h>

#include "alg_config.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dbc_step.h"
#include "alg_dimming.h"
#include "alg_state.h"

// Turns the UI's OSD contrast into a register target through a five-point curve and moves the
// register towards it; the target and the last value written live in dbc_runtime as
// ui1_osd_contrast_cur and ui1_osd_contrast_pre. alg_dbc_osd_contrast_proc refreshes the target
// and then calls alg_dbc_osd_contrast_step, which writes at once or in steps, depending on
// g_osd_contrast_mode. The halo check and the suspend monitor use none of that contrast state: one
// remembers the last OSD share it reported, the other consumes suspend_flag_for_dbc.
#define OSD_UI_DEFAULT 50
#define OSD_UI_MAX 100
#define OSD_CORRECT_MIN 11
#define OSD_CORRECT_MAX 49
#define HALO_CHECK_EVERY 50     // cycles counted before the cycle that checks
#define HALO_SHARE_PERCENT 35u  // of the full-screen OSD pixels
#define PQ_SET_OSD_SHARE 14
#define RESUME_BACKLIGHT 77
#define DOLBY_BACKLIGHT_HOLD 255

// One list feeds both the definitions and the reset, so a variable added here is also put back to
// its initial value by alg_state_reset_osd_contrast.
#define OSD_CONTRAST_STATE(X)                                    \
    X(, alg_shared<int32_t>, g_osd_contrast_mode, 0)             \
    X(, alg_shared<int32_t>, g_osd_contrast_step, 4)             \
    X(static, alg_shared<bool>, g_osd_contrast_inited, false)    \
    X(static, alg_shared<bool>, g_osd_same_written, true)        \
    X(static, uint8_t, u_timecout, 0)                            \
    X(static, bool, bOsdShow, false)                             \
    X(static, bool, b_osd_percent_pre_state, false)
OSD_CONTRAST_STATE(ALG_STATE_DEFINE)

void alg_state_reset_osd_contrast(void) { OSD_CONTRAST_STATE(ALG_STATE_RESET) }

static const uint8_t k_osd_contrast_curve[ALG_CURVE_POINTS] = {0, 64, 128, 192, 255};

// Mode 1 makes the next step write the target directly, mode 2 makes alg_dbc_set_osd_contrast_reg
// skip the write, and other modes ramp by `step`.
void alg_osd_contrast_realtime(int32_t mode, int32_t step, int32_t period) {
    g_osd_contrast_mode = mode;
    g_osd_contrast_step = step;
    g_osd_contrast_period = period;
}

// A configured OSD contrast of 11..49 applies to HDR and Dolby video; everything else gets 50.
void alg_osd_contrast_handle(void) {
    int32_t configured = alg_config_get_osd_contrast();
    ALOGI("%s: osd_contrast=%d\n", __func__, configured);
    // Outside 11..49 nothing is set at all, so the contrast chosen earlier stays in force.
    if (configured < OSD_CORRECT_MIN || configured > OSD_CORRECT_MAX) return;
    // With 40 configured, running HDR or Dolby video gets 40; SDR video, or no video, goes back to
    // 50.
    bool hdr_video = alg_get_dbc_video_status() == 1 && (gt_ctrl_flag.b_dolby || gt_ctrl_flag.b_hdr);
    alg_set_osd_contrast(hdr_video ? configured : OSD_UI_DEFAULT);
}

// Clamps before narrowing to 8 bits: 130 gives 100 and -5 gives 0, where a bare cast would wrap.
uint8_t alg_get_ui_osd_contrast(void) {
    int32_t ui = g_dbc_input_param.osd_contrast;
    if (ui > OSD_UI_MAX) return OSD_UI_MAX;
    return ui < 0 ? 0 : static_cast<uint8_t>(ui);
}

// UI 50 gives 128, UI 60 gives 128 + 64 * 10 / 25 = 153, and UI 100 gives 255.
uint8_t alg_dbc_get_osd_contrast_reg(uint8_t ui) {
    alg_curve_query query;
    query.value = ui;
    memcpy(query.points, k_osd_contrast_curve, sizeof(query.points));
    return alg_pic_curve_interpolate(&query);
}

void alg_dbc_osd_contrast_step(alg_dbc_runtime *rt) {
    if (rt == NULL) return;
    int32_t cur = rt->ui1_osd_contrast_cur, pre = rt->ui1_osd_contrast_pre;
    int32_t s = g_osd_contrast_step;
    // A step of 0 could not bring the register any closer to its target.
    if (s == 0) s = 1;
    if (g_osd_contrast_mode == OSD_CONTRAST_MODE_REALTIME) {
        // Realtime mode jumps straight to the target, writes only on a change and leaves before
        // the cadence is consulted.
        if (pre != cur) {
            alg_dbc_set_osd_contrast_reg(static_cast<uint8_t>(cur));
            rt->ui1_osd_contrast_pre = static_cast<uint8_t>(cur);
            DBC_VERBOSE("<DBC>alg_dbc_set_osd_contrast_reg,value=%d \n", cur);
        }
        return;
    }
    // The DBC thread's contrast step counts the same frames (no lock: each counts both).
    if (!alg_dbc_cadence_steps(DBC_CADENCE_CONTRAST)) return;
    // The helper works on a plain bool, so the shared flag is copied out and stored back, also
    // when no write turns out to be due.
    bool same_written = g_osd_same_written;
    bool write = alg_dbc_step_register(&pre, cur, s, &same_written, false, "OSDContrast");
    g_osd_same_written = same_written;
    if (!write) return;
    // `pre` now holds the stepped value, not the target; it is recorded and written so that the
    // next step continues from there.
    rt->ui1_osd_contrast_pre = static_cast<uint8_t>(pre);
    alg_dbc_set_osd_contrast_reg(static_cast<uint8_t>(pre));
}

int32_t alg_dbc_osd_contrast_proc(void) {
    alg_dbc_runtime *rt = &dbc_runtime;
    // The first call after a reset seeds both ends with 128, the value of UI 50, without writing
    // it, so the ramp has a defined start.
    if (!g_osd_contrast_inited) {
        g_osd_contrast_inited = true;
        uint8_t start = alg_dbc_get_osd_contrast_reg(OSD_UI_DEFAULT);
        rt->ui1_osd_contrast_cur = start;
        rt->ui1_osd_contrast_pre = start;
        DBC_VERBOSE("DBC1  111,ui1_osd_contrast_cur=%d\n", start);
    }
    rt->ui1_osd_contrast_cur = alg_dbc_get_osd_contrast_reg(alg_get_ui_osd_contrast());
    alg_dbc_osd_contrast_step(rt);
    return 0;
}

// True only from a call that ran the check and found a large OSD; the counting calls in between
// return false whatever is on screen.
bool alg_dbc_set_ldm_halo_adjust(void) {
    if (!alg_config_get_kestrin_qx5b_support()) {
        DBC_VERBOSE("[alg_dbc_set_ldm_halo_adjust] Kestrin QX5B support not available, exiting function.\n");
        return false;
    }
    // Fifty calls count up and the 51st queries the driver, then counting starts again from 0.
    if (u_timecout < HALO_CHECK_EVERY) {
        u_timecout++;
        DBC_VERBOSE("alg_dbc_set_ldm_halo_adjust u_timecout = %d\n", u_timecout);
        return false;
    }
    u_timecout = 0;
    uint32_t full = 0, shown = 0;
    if (zhal_video_get_osd_pixel_info(&full, &shown) != 0) {
        ALOGE("zhal_video_get_osd_pixel_info not success!!\n");
        // A failed query counts as no OSD, so a share reported earlier is withdrawn below.
        bOsdShow = false;
    } else {
        // Cross-multiplying in 64 bits avoids both rounding and overflow: of 8294400 pixels,
        // 2903040 or more must be shown. Without the zero tests, 0 of 0 would pass as covered.
        bOsdShow = full != 0 && shown != 0 && uint64_t(shown) * 100u >= uint64_t(full) * HALO_SHARE_PERCENT;
        DBC_VERBOSE("new zhal_video_get_osd_pixel_info bOsdShow = %d, FullScreenOsdPixNum = %d, CurShowOsdPixNum = %d \n",
                    bOsdShow ? 1 : 0, full, shown);
    }
    // The PQ service hears only about changes; the remembered state starts as false, so the first
    // message is a 1.
    if (bOsdShow != b_osd_percent_pre_state) {
        b_osd_percent_pre_state = bOsdShow;
        uint8_t flag = bOsdShow ? 1 : 0;
        zos_pq_set_property(PQ_SET_OSD_SHARE, &flag, sizeof(flag));
        DBC_VERBOSE("alg_dbc_set_ldm_halo_adjust b_osd_percent_pre_state = %d\n", flag);
    }
    return bOsdShow;
}

bool alg_dbc_is_osd_shown(void) {
    uint32_t full = 0, shown = 0;
    if (zhal_video_get_osd_pixel_info(&full, &shown) != 0) {
        ALOGE("zhal_video_get_osd_pixel_info not success!!\n");
        return false;
    }
    ALOGI("zhal_video_get_osd_pixel_info FullScreenOsdPixNum = %d,CurShowOsdPixNum = %d\n", full, shown);
    // One shown pixel is enough here; the 35 % share does not apply.
    return full != 0 && shown != 0;
}

// Both channels start from `value` and may move.
static void suspend_reset_dimming(uint8_t value) {
    b_pdim_turn = true;
    b_adim_turn = true;
    gt_mix_dimming.ui1_pdim_pre = value;
    gt_mix_dimming.ui1_adim_pre = value;
}

// The dimming start values are set before the backlight is switched on, then one of three paths
// writes the level: Dolby hold uses 255 on both channels, the other two use 77.
static void resume_backlight(const char *fn) {
    suspend_reset_dimming(RESUME_BACKLIGHT);
    alg_dbc_set_backlight_state(true);
    if (alg_dbc_is_dolby_backlight_hold()) {
        alg_dimming_apply_both(DOLBY_BACKLIGHT_HOLD);
        ALOGI("%s : resume by dolby constant\n", fn);
    } else if (alg_dimming_is_mix_adjust_enable() && !gt_ctrl_flag.b_dolby) {
        alg_dbc_power_up_dimming_init();
        alg_dimming_set_adim(RESUME_BACKLIGHT);
        alg_dbc_set_backlight_pdim(RESUME_BACKLIGHT);
        ALOGI("%s :resume by mixdimming\n", fn);
    } else {
        alg_dbc_set_backlight_pdim(RESUME_BACKLIGHT);
        // Recorded as the previous level, replacing the 0 that suspend_backlight left there.
        dbc_runtime.ui1_backlight_pre = RESUME_BACKLIGHT;
        ALOGI("%s :resume by normal dimming\n", fn);
    }
}

// Unlike the resume, mix dimming alone picks the path here, with no Dolby exception.
static void suspend_backlight(const char *fn) {
    suspend_reset_dimming(0);
    g_dolby_exit_pending = 0;
    alg_dbc_set_backlight_state(false);
    if (alg_dimming_is_mix_adjust_enable()) {
        alg_dimming_set_adim(0);
        alg_dbc_set_backlight_pdim(0);
        ALOGI("%s :suspend in mixdimming\n", fn);
    } else {
        alg_dbc_set_backlight_pdim(0);
        dbc_runtime.ui1_backlight_pre = 0;
        ALOGI("%s :suspend in normal dimming\n", fn);
    }
}

// The request is taken in one exchange, so one written while the last is applied stays pending.
void alg_dbc_suspend_monitor(void) {
    const char *fn = "alg_dbc_suspend_monitor";
    // This read keeps idle cycles from exchanging, which would turn SUSPEND_NONE into
    // SUSPEND_HANDLED. Note that 0 is a suspend request, not an idle value.
    int32_t pending = suspend_flag_for_dbc;
    if (pending != SUSPEND_REQUESTED && pending != RESUME_REQUESTED) return;
    int32_t request = suspend_flag_for_dbc.exchange(SUSPEND_HANDLED);
    ALOGI("%s suspend_flag_for_dbc:%d\n", fn, request);
    // Decided on the exchanged value, since a newer request may have replaced `pending` in
    // between.
    if (request == RESUME_REQUESTED) {
        resume_backlight(fn);
    } else if (request == SUSPEND_REQUESTED) {
        suspend_backlight(fn);
    }
}
