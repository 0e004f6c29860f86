// Daemon start-up and alive watch. The main thread brings the daemon up in a fixed order and
// then keeps pinging the PQ service; an unanswered ping means the service forgot the callback.
#define LOG_TAG "zeppqalg"

#include "alg_startup.h"

#include <log/log.h>
#include <zutils/zos_os.h>
#include <zutils/zos_pq.h>

#include "alg_config.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dimming.h"
#include "alg_hdr.h"
#include "alg_pq_callback.h"
#include "alg_shared.h"
#include "alg_state.h"
#include "alg_zhal_callback.h"
#include "user_timer.h"

#define CONFIG_RETRIES 101
#define CONFIG_RETRY_MS 100
#define REGISTRATION_LAST_PASS 51
#define REGISTRATION_PASS_MS 100
#define PQALG_GET_DISPLAY_ALIVE 4
#define ALIVE_PING_MS 2000

// Written by the main thread (1, ping sent) and the PQ-service thread (0, answered).
#define STARTUP_STATE(X) X(static, alg_shared<uint32_t>, g_alive_test, 0)
STARTUP_STATE(ALG_STATE_DEFINE)

void alg_state_reset_startup(void) { STARTUP_STATE(ALG_STATE_RESET) }

void alg_set_alive_test(uint32_t value) {
    g_alive_test = value;
    DBC_VERBOSE("alg_set_alive_test g_alive_test = %d\n", value);
}

uint32_t alg_get_alive_test(void) { return g_alive_test; }

// Whatever the outcome, start-up goes on: without configuration every lookup takes its default.
static void startup_config(void) {
    uint32_t attempt = 0;
    while (alg_config_init() == 0 && attempt < CONFIG_RETRIES) {
        os_msleep(CONFIG_RETRY_MS);
        ++attempt;
    }
    ALOGI("%s, line=%d, loop1=%d, tag20241204\n", "main", __LINE__, attempt);
}

// A callback that registered is never registered again; the loop ends once both are registered
// and the PQ service has said it is initialised (event 26), or after the last pass anyway.
static uint32_t startup_register(void) {
    int32_t pq_pending = 1;
    int32_t zhal_pending = 1;
    uint32_t pass = 0;
    for (;; ++pass) {
        if (pq_pending != 0) pq_pending = alg_add_callback();
        if (zhal_pending != 0) zhal_pending = alg_add_zhal_callback();
        if (pq_pending == 0 && zhal_pending == 0 && alg_get_pq_init_status()) break;
        if (pass == REGISTRATION_LAST_PASS) break;
        os_msleep(REGISTRATION_PASS_MS);
    }
    return pass;
}

void alg_startup(void) {
    startup_config();
    alg_dbc_input_param_init();
    user_timer_init();
    alg_hdr_init();
    alg_dbc_init();
    // Callbacks and the HDR thread take these locks from their first event or pass on.
    alg_dbc_mgr_create_locks();
    uint32_t pass = startup_register();
    alg_dbc_lightsensor_init();
    alg_dbc_power_up_dimming_init();
    alg_dbc_boost_init();
    ALOGI("%s, line=%d, loop2=%d\n", "main", __LINE__, pass);
    alg_hdr_mgr_initialize();
    alg_ls_mgr_initialize();
    alg_dbc_mgr_initialize();
    alg_oc_mgr_initialize();
}

void alg_alive_watch(uint32_t rounds) {
    for (uint32_t round = 0; rounds == 0 || round < rounds; ++round) {
        alg_set_alive_test(1);
        zos_pq_set_property(PQALG_GET_DISPLAY_ALIVE, NULL, 0);
        os_msleep(ALIVE_PING_MS);
        if (alg_get_alive_test() != 0) {
            ALOGE("%s, line=%d, PQALG_GET_DISPLAY_ALIVE error! add callback again \n", "main", __LINE__);
            int32_t status = alg_add_callback();
            ALOGI("%s, line=%d, callback_reg_status = %d \n", "main", __LINE__, status);
        }
    }
}
