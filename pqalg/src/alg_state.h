// Module state from one table per module, X(linkage, type, name, load value): the table defines
// every variable at its load value, and the module's state reset puts each back to it. Start-up
// runs on the load values; tests reset the modules between cases so each begins as a fresh
// daemon would.
#pragma once

#define ALG_STATE_DEFINE(linkage, type, name, ...) linkage type name = __VA_ARGS__;
#define ALG_STATE_RESET(linkage, type, name, ...) name = __VA_ARGS__;

extern "C" {

// Every module back to its load values. The manager threads are stopped first (their locks go
// with them); the user-timer thread keeps running with an empty list.
void alg_state_reset_all(void);

void alg_state_reset_config(void);
void alg_state_reset_user_timer(void);
void alg_state_reset_dbc_input(void);
void alg_state_reset_dbc_state(void);
void alg_state_reset_pic_curve(void);
void alg_state_reset_dbc_loader(void);
void alg_state_reset_dbc_init(void);
void alg_state_reset_dbc_video(void);
void alg_state_reset_dimming(void);
void alg_state_reset_dbc_step(void);
void alg_state_reset_dbc_target(void);
void alg_state_reset_dbc_mgr(void);
void alg_state_reset_overdrive(void);
void alg_state_reset_light_sensor(void);
void alg_state_reset_color_temp(void);
void alg_state_reset_osd_contrast(void);
void alg_state_reset_zhal_callback(void);
void alg_state_reset_test_cmd(void);
void alg_state_reset_startup(void);
void alg_state_reset_hdr_state(void);
void alg_state_reset_hdr_so(void);
void alg_state_reset_hdr_panel(void);
void alg_state_reset_hdr_lut(void);
void alg_state_reset_hdr_gamma(void);
void alg_state_reset_hdr_mgr(void);

}  // extern "C"
