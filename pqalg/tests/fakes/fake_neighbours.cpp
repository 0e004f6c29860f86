// Test-only stand-ins for the manager threads, dimming, OSD contrast, light sensor and HDR
// modules, so the modules under test link and their calls can be checked.
#include "fake_neighbours.h"

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_runtime.h"
#include "alg_dimming.h"
#include "alg_hdr_param.h"
#include "alg_light_sensor.h"
#include "alg_osd_contrast.h"

alg_shared<bool> g_dbc_print_flag;
alg_shared<int32_t> g_dbc_run_state;
alg_dbc_runtime dbc_runtime;
alg_dbc_sync_arg gt_dbc_sync_arg;
alg_shared<bool> g_dbc_started;
alg_shared<uint8_t> g_no_signal_backlight(11);
alg_shared<int32_t> g_osd_contrast_mode;

namespace fake {

Neighbours &neighbours() {
    static Neighbours instance;
    return instance;
}

void resetNeighbours() { neighbours() = Neighbours(); }

}  // namespace fake

bool alg_dbc_print_enable(int32_t value) {
    g_dbc_print_flag = value != 0;
    return g_dbc_print_flag;
}

void alg_osd_contrast_handle(void) { fake::neighbours().osd_contrast_handled++; }

void alg_light_sensor_update_backlight(void) { fake::neighbours().light_sensor_steps++; }

bool alg_hdr_auto_mapping_smart_q_enable(void) { return fake::neighbours().smart_q_enable; }

bool alg_dbc_is_dolby_backlight_hold(void) { return gt_ctrl_flag.b_dolby && !b_dolby_backlight_support; }

int32_t alg_dimming_apply_both(uint8_t value) {
    fake::neighbours().applied_both.push_back(value);
    return 0;
}

bool alg_dimming_is_backlight_turn_on(void) { return fake::neighbours().backlight_turn_on; }

uint8_t alg_dbc_update_mix_dimming_target(uint8_t value) {
    fake::neighbours().mix_targets.push_back(value);
    return value;
}

void alg_dbc_mix_adjust_backlight(alg_dbc_runtime *runtime) { fake::neighbours().mix_steps++; }

void alg_dbc_ls_mutex_lock(void) {
    fake::neighbours().ls_mutex_depth++;
    fake::neighbours().ls_mutex_locks++;
}

void alg_dbc_ls_mutex_unlock(void) { fake::neighbours().ls_mutex_depth--; }
