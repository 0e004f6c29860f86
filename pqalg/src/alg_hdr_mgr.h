// The HDR manager thread: every DBC period, between the DBC semaphore's wait and post, it
// serves a hot reload and a pending VAC parameter and runs the LUT path that applies.
#pragma once

#include <stdint.h>

#include "alg_dbc_mgr.h"

// The state word follows the scheme of the DBC threads.
#define HDR_MGR_STOP DBC_STATE_STOP
#define HDR_MGR_IDLE DBC_STATE_IDLE
#define HDR_MGR_RUN DBC_STATE_RUN
#define HDR_MGR_EXITED DBC_STATE_EXITED

extern "C" {

// Creates "hdr_mgr_mutex" when missing and starts "hdr_mgr_main"; false when the thread failed.
bool alg_hdr_mgr_start(void);
// Asks the thread to stop, waits for it, deletes it and the mutex; 1.
int32_t alg_hdr_mgr_destory(void);
// One pass of the thread (without its stop check), for the thread and for tests.
void alg_hdr_mgr_pass(void);
int32_t alg_hdr_mgr_state(void);

}  // extern "C"
