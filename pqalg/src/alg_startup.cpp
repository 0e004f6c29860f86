// Daemon start-up and alive watch.
#define LOG_TAG "zeppqalg"

#include "alg_startup.h"

#include <log/log.h>

#include "alg_dbc_mgr.h"
#include "alg_shared.h"
#include "alg_state.h"

// Written by the main thread (1, ping sent) and the PQ-service thread (0, answered).
#define STARTUP_STATE(X) X(static, alg_shared<uint32_t>, g_alive_test, 0)
STARTUP_STATE(ALG_STATE_DEFINE)

void alg_state_reset_startup(void) { STARTUP_STATE(ALG_STATE_RESET) }

void alg_set_alive_test(uint32_t value) {
    g_alive_test = value;
    DBC_VERBOSE("alg_set_alive_test g_alive_test = %d\n", value);
}

uint32_t alg_get_alive_test(void) { return g_alive_test; }
