// DBC manager threads: the light-sensor, DBC and OSD-contrast threads, their state words and the
// locks the DBC thread shares with the HDR thread and the UI setters.
#define LOG_TAG "zeppqalg"

#include "alg_dbc_mgr.h"

#include <log/log.h>
#include <zutils/zos_os.h>

#include "alg_color_temp.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_state.h"
#include "alg_dbc_step.h"
#include "alg_hdr_param.h"
#include "alg_light_sensor.h"
#include "alg_osd_contrast.h"
#include "alg_state.h"

// Runs three threads on one shared loop, alg_run_manager, each steered by its own state word. The
// light-sensor cycle leaves a colour-temperature target in rgb_sensor_target; the DBC cycle picks
// it up, and runs the DBC step under a semaphore. The OSD-contrast cycle keeps its own period.
// Locks are created before the thread that needs them starts, and a stop waits for the loop to
// report exited before the handle and locks are deleted.
#define MGR_STACK_BYTES 0x20000
#define MGR_PRIORITY 40
#define LS_CYCLE_MS 100
#define LS_WORK_EVERY 10
#define OSD_PERIOD_UNIT_MS 10
#define STOP_POLL_MS 1

// Columns are storage class, type, name and initial value. The same list serves definition and
// reset, so a variable added here gets both. State words begin as exited, which lets a stop before
// the first start return without waiting.
#define DBC_MGR_STATE(X)                                                \
    X(, alg_shared<bool>, g_dbc_print_flag, false)                      \
    X(, alg_shared<int32_t>, g_dbc_run_state, DBC_STATE_EXITED)         \
    X(, alg_shared<int32_t>, g_ls_mgr_state, DBC_STATE_EXITED)          \
    X(, alg_shared<int32_t>, g_oc_mgr_state, DBC_STATE_EXITED)          \
    X(, alg_shared<uint8_t>, g_ls_sleep_step, 0)                        \
    X(, alg_shared<bool>, g_dbc_short_sleep_flag, false)                \
    X(, alg_shared<int32_t>, g_osd_contrast_period, 1)                  \
    X(, alg_shared<int32_t>, rgb_sensor_target, 1)                      \
    X(, alg_shared<int32_t>, pre_rgb_sensor_target, 1)                  \
    X(, alg_shared<int32_t>, cur_color_temp, 1)                         \
    X(, alg_shared<int32_t>, pre_CT_Delta, 0)                           \
    X(static, alg_shared<os_mutex_t>, g_dbc_ls_mutex, NULL)             \
    X(static, alg_shared<os_mutex_t>, g_dbc_mgr_mutex, NULL)            \
    X(static, alg_shared<os_semaphore_t>, g_dbc_mgr_semaphore, NULL)    \
    X(static, int32_t, g_ls_thread, -1)                                 \
    X(static, int32_t, g_dbc_thread, -1)                                \
    X(static, int32_t, g_oc_thread, -1)
DBC_MGR_STATE(ALG_STATE_DEFINE)

bool alg_dbc_print_enable(int32_t value) {
    g_dbc_print_flag = value != 0;
    return g_dbc_print_flag;
}

// Each handle is tested on its own, so after a partial failure another call retries just the
// missing ones. The starters ignore the combined answer and test the handles they need.
bool alg_dbc_mgr_create_locks(void) {
    if (g_dbc_ls_mutex == NULL) g_dbc_ls_mutex = os_mutex_create("dbc_ls_mutex");
    if (g_dbc_mgr_mutex == NULL) g_dbc_mgr_mutex = os_mutex_create("dbc_mgr_mutex");
    if (g_dbc_mgr_semaphore == NULL) g_dbc_mgr_semaphore = os_semaphore_create(1, "dbc_mgr_semaphore");
    return g_dbc_ls_mutex != NULL && g_dbc_mgr_mutex != NULL && g_dbc_mgr_semaphore != NULL;
}

os_mutex_t alg_dbc_ls_mutex(void) { return g_dbc_ls_mutex; }

// The wait's answer is not looked at: it returns once the semaphore is obtained.
bool alg_dbc_semaphore_wait(void) {
    // The local copy makes the null test and the wait use the same handle even if the global is
    // cleared in between.
    os_semaphore_t semaphore = g_dbc_mgr_semaphore;
    if (semaphore == NULL) return false;
    os_semaphore_wait(semaphore, OS_WAIT_FOREVER);
    return true;
}

void alg_dbc_semaphore_post(void) {
    os_semaphore_t semaphore = g_dbc_mgr_semaphore;
    if (semaphore != NULL) os_semaphore_post(semaphore);
}

void alg_dbc_set_short_sleep_flag(bool flag) { g_dbc_short_sleep_flag = flag; }

// Steps 1 to 9 only sleep 100 ms each and step 10 does the work, so the sensor is handled about
// once a second. A backlight UI or dynamic-range change makes the next cycle a working one,
// whatever the step.
void dbc_ls_main_cycle(void) {
    g_ls_sleep_step = static_cast<uint8_t>(g_ls_sleep_step + 1);
    if (g_ls_sleep_step < LS_WORK_EVERY && !g_bl_ui_changed && !g_dynamic_range_changed) {
        os_msleep(LS_CYCLE_MS);
        return;
    }
    DBC_VERBOSE("dbc_ls_main_task_process sleep g_ls_sleep_step = %d,g_bl_ui_changed = %d\n", uint8_t(g_ls_sleep_step),
                bool(g_bl_ui_changed) ? 1 : 0);
    // With the backlight off or no sensor the old target stays, yet the counter and both change
    // flags are still cleared below; a flag left set would make every cycle a working one.
    if (!alg_dbc_is_backlight_off() && alg_light_sensor_is_supported()) {
        alg_light_sensor_update_backlight();
        rgb_sensor_target = alg_rgb_sensor_is_active() ? alg_light_sensor_autocolortemp_proc() : alg_get_dbc_color_temp();
    }
    g_ls_sleep_step = 0;
    g_bl_ui_changed = false;
    alg_set_dynamic_range_changed(0);
    os_msleep(LS_CYCLE_MS);
}

static void dbc_color_temperature_step(void) {
    // Target and delta are read once, because the light-sensor thread may write a new target
    // during the walk; recording these copies keeps such a change visible to the next cycle's
    // comparison.
    int32_t target = rgb_sensor_target;
    int32_t delta = CT_Delta;
    bool source_on = alg_rgb_sensor_is_active() || alg_get_dbc_rgbcontentadpt_onoff() != 0;
    if (source_on && (target != pre_rgb_sensor_target || delta != pre_CT_Delta)) {
        DBC_VERBOSE("%s (Pre Color Temperature): %d pre_rgb_sensor_target: %d CT_Delta: %d\n",
                    "dbc_mgr_main_task_process", int32_t(cur_color_temp), int32_t(pre_rgb_sensor_target), delta);
        // 13 refuses the target: the state stays where the last walk left it, and the target
        // counts as handled so it is not tried again every cycle.
        int32_t reached = alg_dbc_ColorTempUpdating(cur_color_temp, target, delta);
        if (reached != CT_STATE_FAIL) cur_color_temp = reached;
        pre_rgb_sensor_target = target;
        pre_CT_Delta = delta;
        DBC_VERBOSE("%s (Current Color Temperature): %d rgb_sensor_target: %d CT_Delta: %d\n",
                    "dbc_mgr_main_task_process", int32_t(cur_color_temp), target, delta);
    } else if (g_color_temp_reset_request) {
        // Reached only when no walk was due, so a reset requested while a target change is pending
        // waits for a later cycle.
        alg_dbc_reset_color_temp();
        g_color_temp_reset_request = false;
    }
}

void dbc_mgr_main_cycle(void) {
    if (alg_get_pq_hot_load_status()) {
        alg_dbc_reload_config();
        alg_set_pq_hot_load_status(0);
    }
    os_msleep(dbc_constant.ui1_sleep_time);
    bool held = alg_dbc_semaphore_wait();
    alg_dbc_suspend_monitor();
    // The short-sleep flag holds back just this step; the suspend monitor before it and the calls
    // after it still run.
    if (!g_dbc_short_sleep_flag) alg_dbc_step();
    // Posted before the remaining calls, so a waiter is not held up by them.
    if (held) alg_dbc_semaphore_post();
    alg_dbc_set_ldm_halo_adjust();
    if (bl_wb_conf.b_wb_en != 0 && alg_dbc_update_white_balance() != 0) {
        ALOGE("WB %s: alg_dbc_update_white_balance fail!\n", "dbc_mgr_main_task_process");
    }
    // The pending flag stays set while support is missing, so the data goes out in the first cycle
    // that reports support.
    if (g_yq5730_data_pending && alg_video_is_support_yq5730()) {
        alg_video_pq_set_yq5730_data();
        g_yq5730_data_pending = false;
    }
    dbc_color_temperature_step();
}

// Periods count in units of 10 ms: 5 gives 50 ms, while 0 and 1 both give 10 ms. Without the zero
// case the thread would ask for a sleep of 0 ms.
uint32_t dbc_osd_contrast_period_ms(void) {
    int32_t period = g_osd_contrast_period;
    return period == 0 ? OSD_PERIOD_UNIT_MS : static_cast<uint32_t>(period) * OSD_PERIOD_UNIT_MS;
}

void dbc_osd_contrast_main_cycle(void) {
    alg_dbc_osd_contrast_proc();
    os_msleep(dbc_osd_contrast_period_ms());
}

void alg_run_manager(alg_shared<int32_t> &state, void (*cycle)(void)) {
    for (;;) {
        // One read per pass, so both comparisons judge the same value. A stop is seen only between
        // cycles, so a running cycle finishes first, its sleep included.
        int32_t s = state;
        if (s == DBC_STATE_RUN) {
            cycle();
        } else if (s == DBC_STATE_IDLE) {
            os_msleep(STOP_POLL_MS);
        } else {
            break;
        }
    }
    // Written last, because stop_manager takes it as the sign that no further cycle will run.
    state = DBC_STATE_EXITED;
}

static void dbc_ls_main_task_process(void *arg) { alg_run_manager(g_ls_mgr_state, dbc_ls_main_cycle); }
static void dbc_mgr_main_task_process(void *arg) { alg_run_manager(g_dbc_run_state, dbc_mgr_main_cycle); }
static void dbc_osd_contrast_main_task_process(void *arg) {
    alg_run_manager(g_oc_mgr_state, dbc_osd_contrast_main_cycle);
}

// Starts one manager thread; a failure leaves the state at exited so a stop returns at once.
static bool start_manager(alg_shared<int32_t> &state, int32_t *handle, os_thread_entry entry, const char *name) {
    // Set before the thread exists: its loop reads the state at once and would leave if it still
    // found exited.
    state = DBC_STATE_RUN;
    *handle = os_thread_create(entry, NULL, MGR_STACK_BYTES, MGR_PRIORITY, name);
    if (*handle == -1) {
        state = DBC_STATE_EXITED;
        return false;
    }
    return true;
}

bool alg_ls_mgr_initialize(void) {
    g_ls_mgr_state = DBC_STATE_RUN;
    alg_dbc_mgr_create_locks();
    if (g_dbc_ls_mutex == NULL) {
        ALOGE("dbc_ls_mutex_id failed\n");
        // No thread is there to answer a stop, so a state left at run would make stop_manager wait
        // forever.
        g_ls_mgr_state = DBC_STATE_EXITED;
        return false;
    }
    if (!start_manager(g_ls_mgr_state, &g_ls_thread, dbc_ls_main_task_process, "dbc_ls_main")) {
        ALOGE("dbc_set_main_task failed\n");
        return false;
    }
    return true;
}

bool alg_dbc_mgr_initialize(void) {
    g_dbc_run_state = DBC_STATE_RUN;
    alg_dbc_mgr_create_locks();
    if (g_dbc_mgr_mutex == NULL) {
        ALOGE("function = %s,line = %d,Error in creating dbc_mgr_mutex\n", "alg_dbc_mgr_initialize", __LINE__);
        g_dbc_run_state = DBC_STATE_EXITED;
        return false;
    }
    if (g_dbc_mgr_semaphore == NULL) {
        ALOGE("function = %s,line = %d,Error in creating dbc_mgr_semaphore\n", "alg_dbc_mgr_initialize", __LINE__);
        g_dbc_run_state = DBC_STATE_EXITED;
        return false;
    }
    if (!start_manager(g_dbc_run_state, &g_dbc_thread, dbc_mgr_main_task_process, "dbc_mgr_main")) {
        ALOGE("function = %s,line = %d,Error in creating dbc_mgr_main\n", "alg_dbc_mgr_initialize", __LINE__);
        return false;
    }
    return true;
}

bool alg_oc_mgr_initialize(void) {
    if (!start_manager(g_oc_mgr_state, &g_oc_thread, dbc_osd_contrast_main_task_process, "dbc_osd_contr_main")) {
        ALOGE("dbc_osd_contrast_main_task_process failed\n");
        return false;
    }
    return true;
}

static void stop_manager(alg_shared<int32_t> &state, int32_t *handle) {
    // The loop answers stop with exited, after up to one full cycle when running. Called from the
    // manager's own thread, this would wait forever.
    if (state != DBC_STATE_EXITED) {
        state = DBC_STATE_STOP;
        while (state != DBC_STATE_EXITED) os_msleep(STOP_POLL_MS);
    }
    // A handle of -1 means no thread was created or it is already deleted, so a second stop does
    // nothing.
    if (*handle != -1) {
        os_thread_delete(*handle);
        *handle = -1;
    }
}

bool alg_ls_mgr_destory(void) {
    stop_manager(g_ls_mgr_state, &g_ls_thread);
    os_mutex_t mutex = g_dbc_ls_mutex;
    // Cleared before deletion, so alg_dbc_ls_mutex stops handing the handle out and a later start
    // creates a new one.
    g_dbc_ls_mutex = NULL;
    if (mutex != NULL) os_mutex_delete(mutex);
    return true;
}

bool alg_dbc_mgr_destory(void) {
    stop_manager(g_dbc_run_state, &g_dbc_thread);
    os_mutex_t mutex = g_dbc_mgr_mutex;
    g_dbc_mgr_mutex = NULL;
    if (mutex != NULL) os_mutex_delete(mutex);
    os_semaphore_t semaphore = g_dbc_mgr_semaphore;
    g_dbc_mgr_semaphore = NULL;
    if (semaphore != NULL) os_semaphore_delete(semaphore);
    return true;
}

bool alg_oc_mgr_destory(void) {
    stop_manager(g_oc_mgr_state, &g_oc_thread);
    return true;
}

// The threads stop first; their locks go with them.
void alg_state_reset_dbc_mgr(void) {
    alg_ls_mgr_destory();
    alg_dbc_mgr_destory();
    alg_oc_mgr_destory();
    // Puts thread handles back to -1 and locks to NULL; done before the stops, it would lose the
    // handles they need.
    DBC_MGR_STATE(ALG_STATE_RESET)
}
