// DBC manager threads: the light-sensor, DBC and OSD-contrast threads, their state words, the
// verbose-log switch and the locks they share with the HDR thread.
#pragma once

#include <stdint.h>

#include <log/log.h>
#include <zutils/zos_os.h>

#include "alg_shared.h"

// State words of the manager threads.
#define DBC_STATE_STOP 0
#define DBC_STATE_IDLE 1
#define DBC_STATE_RUN 2
#define DBC_STATE_EXITED 3

extern "C" {

extern alg_shared<bool> g_dbc_print_flag;
extern alg_shared<int32_t> g_dbc_run_state;
extern alg_shared<int32_t> g_ls_mgr_state;
extern alg_shared<int32_t> g_oc_mgr_state;
extern alg_shared<uint8_t> g_ls_sleep_step;
extern alg_shared<bool> g_dbc_short_sleep_flag;
extern alg_shared<int32_t> g_osd_contrast_period;
extern alg_shared<int32_t> rgb_sensor_target;
extern alg_shared<int32_t> pre_rgb_sensor_target;
extern alg_shared<int32_t> cur_color_temp;
extern alg_shared<int32_t> pre_CT_Delta;

bool alg_dbc_print_enable(int32_t value);

// Creates "dbc_ls_mutex", "dbc_mgr_mutex" and "dbc_mgr_semaphore" once; start-up calls it before
// any thread or callback that takes them, and the starters call it again (no effect then).
bool alg_dbc_mgr_create_locks(void);
os_mutex_t alg_dbc_ls_mutex(void);

bool alg_ls_mgr_initialize(void);
bool alg_dbc_mgr_initialize(void);
bool alg_oc_mgr_initialize(void);
bool alg_ls_mgr_destory(void);
bool alg_dbc_mgr_destory(void);
bool alg_oc_mgr_destory(void);

// Waits on "dbc_mgr_semaphore" when it exists and answers whether it did; the caller posts exactly
// then, so a semaphore created meanwhile never gets a post that no wait took.
bool alg_dbc_semaphore_wait(void);
void alg_dbc_semaphore_post(void);
void alg_dbc_set_short_sleep_flag(bool flag);

// One cycle of each thread body, as the thread runs it in the run state.
void dbc_ls_main_cycle(void);
void dbc_mgr_main_cycle(void);
void dbc_osd_contrast_main_cycle(void);
// Sleep of the OSD-contrast thread between cycles.
uint32_t dbc_osd_contrast_period_ms(void);

}  // extern "C"

// One body for the manager threads (the HDR thread's too): runs `cycle` while `state` is run,
// polls while it is idle, and sets it to exited at a stop request.
void alg_run_manager(alg_shared<int32_t> &state, void (*cycle)(void));

// Lines that are written only while the DBC verbose-log switch is on.
#define DBC_VERBOSE(...) ALOGI_IF(g_dbc_print_flag, __VA_ARGS__)
