// The HDR manager thread "hdr_mgr_main".
#define LOG_TAG "zeppqalg"

#include "alg_hdr_mgr.h"

#include <log/log.h>
#include <zutils/zos_os.h>

#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_hdr_gamma.h"
#include "alg_hdr_lut.h"
#include "alg_hdr_panel.h"
#include "alg_hdr_param.h"
#include "alg_hdr_so.h"
#include "alg_hdr_state.h"
#include "alg_state.h"

// Runs the HDR manager thread, which repeats one pass until its state word is changed. A pass
// serves pending reload and refresh requests, sleeps, then takes the DBC semaphore and follows one
// of three branches: smart-Q mapping, HDR mapping, or neither. The path number, mapping flag and
// last EOTF mode are globals that outlive the pass, so tables are rebuilt on a change of path or
// mode. Start and destroy own the thread and the mapping mutex.
#define HDR_MGR_STACK 0x20000
#define HDR_MGR_PRIORITY 40
#define HDR_PATH_SMART_Q 1
#define HDR_EOTF_PICMODE 36

// One list feeds both the definitions and the reset, so a field added here gets its initial value
// in both.
#define HDR_MGR_STATE(X)                                          \
    X(static, alg_shared<int32_t>, g_hdr_mgr_state, HDR_MGR_EXITED) \
    X(static, int32_t, g_hdr_mgr_thread, -1)                      \
    X(static, bool, g_hdr_eotf_lut_done, false)

HDR_MGR_STATE(ALG_STATE_DEFINE)

void alg_state_reset_hdr_mgr(void) {
    // The thread must end first: resetting the handle to -1 earlier would leave nothing to join.
    alg_hdr_mgr_destory();
    HDR_MGR_STATE(ALG_STATE_RESET)
}

int32_t alg_hdr_mgr_state(void) { return g_hdr_mgr_state; }

void alg_hdr_mgr_pass(void) {
    uint32_t window = alg_dbc_get_window_id();
    if (g_hdr_input_param.hot_load_status) {
        alg_hdr_hot_load_ini();
        g_hdr_input_param.hot_load_status = false;
    }
    // Cleared first: a VAC parameter that arrives during the refresh is served by the next pass.
    if (g_hdr_vac_pending) {
        g_hdr_vac_pending = false;
        alg_dark_enhance_refresh();
    }
    uint32_t picmode = alg_get_dbc_picmode();
    // Sleeping before the wait keeps the semaphore free for the whole period.
    os_msleep(alg_get_dbc_mgr_sleep_time());
    // Only a pass that took the semaphore gives it back.
    if (!alg_dbc_semaphore_wait()) return;
    if (alg_hdr_auto_mapping_smart_q_enable()) {
        if (g_hdr_lut_path != HDR_PATH_SMART_Q) {
            g_hdr_lut_path = HDR_PATH_SMART_Q;
            alg_hdr_reset_brightness_lut_para();
        }
        g_hdr_auto_mapping_on = true;
        if (g_hdr_input_param.brightness_lut) {
            alg_hdr_set_metadata_plus(window, false);
            if (g_is_4d_demo) alg_hdr_mapping_set_demo_data();
        }
    } else if (alg_hdr_is_mapping_hdr()) {
        if (g_hdr_input_param.brightness_lut) alg_hdr_select_hdr_lut(window, false);
    } else {
        alg_hdr_set_dim_step(0);
        g_hdr_auto_mapping_on = false;
        // With picmode 36 the path number stays nonzero; the straight line is loaded on the first
        // later pass here with another picmode.
        if (g_hdr_lut_path != 0 && picmode != HDR_EOTF_PICMODE) {
            alg_hdr_reset_brightness_lut_para();
            alg_hdr_set_brightness_straight_line_lut(window);
            g_hdr_lut_path = 0;
        }
        if (picmode == HDR_EOTF_PICMODE) {
            int32_t mode = g_hdr_input_param.eotf_mode;
            // In picmode 36, going from mode 1 to 2 clears the flag and loads once; further passes
            // with 2 skip the load.
            if (mode != g_hdr_last_eotf_mode) g_hdr_eotf_lut_done = false;
            g_hdr_last_eotf_mode = mode;
            if (!g_hdr_eotf_lut_done) {
                alg_hdr_set_picmode_eotf_lut(window, HDR_EOTF_PICMODE, mode);
                g_hdr_eotf_lut_done = true;
            }
        } else {
            g_hdr_eotf_lut_done = false;
        }
    }
    alg_dbc_set_short_sleep_flag(g_hdr_auto_mapping_on);
    alg_dbc_semaphore_post();
}

static void hdr_mgr_main_task(void *arg) { alg_run_manager(g_hdr_mgr_state, alg_hdr_mgr_pass); }

bool alg_hdr_mgr_start(void) {
    // Set before creation so the new thread does not start on the exited state.
    g_hdr_mgr_state = HDR_MGR_RUN;
    if (!alg_hdr_mapping_mutex_create()) {
        ALOGE("alg_hdr_mgr_initialize create g_alg_hdr_auto_mapping_mutex failed!\n");
    }
    g_hdr_mgr_thread = os_thread_create(hdr_mgr_main_task, nullptr, HDR_MGR_STACK, HDR_MGR_PRIORITY, "hdr_mgr_main");
    if (g_hdr_mgr_thread == -1) {
        g_hdr_mgr_state = HDR_MGR_EXITED;
        ALOGE("alg_hdr_mgr_initialize create hdr_mgr_main_task failed!\n");
        return false;
    }
    return true;
}

// The thread is joined by the delete, which waits for it to end.
int32_t alg_hdr_mgr_destory(void) {
    if (g_hdr_mgr_state != HDR_MGR_EXITED) g_hdr_mgr_state = HDR_MGR_STOP;
    if (g_hdr_mgr_thread != -1) {
        os_thread_delete(g_hdr_mgr_thread);
        g_hdr_mgr_thread = -1;
    }
    g_hdr_mgr_state = HDR_MGR_EXITED;
    // Deleted after the join, when the thread can no longer be using it.
    alg_hdr_mapping_mutex_delete();
    return 1;
}
