// DBC per-frame processing: the enable rule, the pipeline of one step, the contrast stepping,
// the no-signal backlight, the scene-change smoothing and the curves the targets use.
#pragma once

#include <stdint.h>

#include "alg_dbc_runtime.h"
#include "alg_dbc_video.h"

extern "C" {

// Pipeline state; the step runs on the DBC thread inside "dbc_mgr_semaphore".
extern bool g_is_backlight_on;
extern uint16_t g_dbc_start_cnt;
extern bool g_dbc_contrast_inited;
extern uint16_t g_no_signal_cnt;
extern uint8_t g_dbc_legacy_cnt;
extern bool g_contrast_same_written;
extern bool g_scene_change_NtoB, g_scene_change_BtoN, g_scene_change_NtoL, g_scene_change_LtoN;
extern uint8_t g_scene_btoN_cnt, g_scene_ltoN_cnt;
extern uint8_t step_gain;
extern uint8_t pre_scene;
extern bool g_contrast_fast_down;

void alg_dbc_step(void);
void alg_dbc_main_process(void);
bool alg_dbc_is_enabled(void);
void alg_dbc_contrast_step(alg_dbc_runtime *runtime);
int32_t alg_dbc_no_signal_proc(alg_dbc_runtime *runtime);
int32_t alg_dbc_get_video_info(alg_dbc_video_info *info);
int32_t alg_dbc_scene_change_proc(alg_dbc_runtime *runtime);
// A black or logo frame, or a scene change still settling: the backlight steps by the gain.
bool alg_dbc_scene_boosts_step(void);
uint8_t alg_dbc_get_ui_contrast(void);
uint8_t alg_dbc_get_ui_brightness(void);
uint8_t alg_dbc_get_brightness_reg(uint8_t ui);
uint16_t alg_dbc_new_apl_curve(uint8_t apl);
uint16_t alg_dbc_calc_backlight_cn(uint8_t apl);
bool alg_dbc_is_apl_curve_valid(void);
uint8_t alg_dbc_get_curve_a1(void);
uint8_t alg_dbc_get_curve_a1_bl(void);
uint8_t alg_dbc_get_curve_a2(void);
uint8_t alg_dbc_get_curve_bp(void);

// One frame of a step period (run stepping frames, then pause frames): answers false for a
// pause frame, in which nothing is written.
enum alg_dbc_cadence_kind { DBC_CADENCE_CONTRAST, DBC_CADENCE_DIM };
bool alg_dbc_cadence_steps(alg_dbc_cadence_kind kind);

// One stepping frame of a contrast register: *pre moves toward cur by at most step; once there
// it is written one more time (each frame while rewrite holds), then no more. Answers whether
// *pre is to be written; `what` names the register in the log.
bool alg_dbc_step_register(int32_t *pre, int32_t cur, int32_t step, bool *same_written, bool rewrite,
                           const char *what);

// Sleeps of the pipeline go through this hook so tests and the benchmark need not wait.
typedef void (*alg_dbc_sleep_fn)(uint32_t ms);
void alg_dbc_set_sleep_hook(alg_dbc_sleep_fn sleep);
void alg_dbc_sleep(uint32_t ms);

}  // extern "C"
