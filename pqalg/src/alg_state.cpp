// Every module's state back to its load values, the manager threads stopped first.
#include "alg_state.h"

// Runs one reset per module, with the two manager resets at the head: a manager thread still
// running could change a variable after its reset. A new module with a state table needs its reset
// added here, or its values carry over into the next test case.
void alg_state_reset_all(void) {
    alg_state_reset_hdr_mgr();
    alg_state_reset_dbc_mgr();
    alg_state_reset_user_timer();
    alg_state_reset_config();
    alg_state_reset_dbc_input();
    alg_state_reset_dbc_state();
    alg_state_reset_pic_curve();
    alg_state_reset_dbc_loader();
    alg_state_reset_dbc_init();
    alg_state_reset_dbc_video();
    alg_state_reset_dimming();
    alg_state_reset_dbc_step();
    alg_state_reset_dbc_target();
    alg_state_reset_overdrive();
    alg_state_reset_light_sensor();
    alg_state_reset_color_temp();
    alg_state_reset_osd_contrast();
    alg_state_reset_zhal_callback();
    alg_state_reset_test_cmd();
    alg_state_reset_startup();
    alg_state_reset_hdr_state();
    alg_state_reset_hdr_so();
    alg_state_reset_hdr_panel();
    alg_state_reset_hdr_lut();
    alg_state_reset_hdr_gamma();
}
