// TV-HAL event intake: signal connect and disconnect and HDR changes from the tvinput source;
// window id, mute and suspend-to-RAM from the display source.
#define LOG_TAG "zeppqalg"

#include "alg_zhal_callback.h"

#include <log/log.h>
#include <zhal/zhal_display.h>
#include <zhal/zhal_tvinput.h>

#include <string.h>

#include "alg_bytes.h"
#include "alg_dbc_input.h"
#include "alg_dbc_state.h"
#include "alg_hdr.h"
#include "alg_state.h"

// Registers one callback with each of two TV-HAL sources and turns their events into calls on the
// DBC and HDR code. Registration can be repeated until both succeed, with one flag per source
// remembering what is done. The callbacks keep no state here; they check the payload where one is
// read and ignore unlisted event types. Event numbers belong to their source, so 0 is a connect
// from tvinput but a window id from display.
#define TVINPUT_EVENT_CONNECT 0
#define TVINPUT_EVENT_DISCONNECT 1
#define EN_ZHAL_TVINPUT_EVENT_HDR_CHANGE 8
#define DISPLAY_EVENT_WINDOW_ID 0
#define DISPLAY_EVENT_MUTE 5
#define DISPLAY_EVENT_SUSPEND 7

// Registration runs on the main thread only.
#define ZHAL_CALLBACK_STATE(X)                          \
    X(static, bool, g_zhal_tvinput_registered, false) \
    X(static, bool, g_zhal_display_registered, false)
ZHAL_CALLBACK_STATE(ALG_STATE_DEFINE)

void alg_state_reset_zhal_callback(void) { ZHAL_CALLBACK_STATE(ALG_STATE_RESET) }

int32_t alg_add_zhal_callback(void) {
    ALOGI("zhal callback_init");
    // Starts at 0 so that a source registered on an earlier pass counts as a success in the
    // result.
    int32_t tvinput = 0;
    if (!g_zhal_tvinput_registered) {
        tvinput = zhal_tvinput_add_callback(alg_zhal_tvinput_callback_process, 0, 0);
        if (tvinput != 0) ALOGE("zhal_tvinput_add_callback failed,  ret =%d", tvinput);
        // If tvinput gives 0 and display fails, this flag stays set and the next pass tries
        // display alone.
        g_zhal_tvinput_registered = tvinput == 0;
    }
    int32_t display = 0;
    if (!g_zhal_display_registered) {
        display = zhal_display_add_callback(alg_zhal_display_callback_process, 0);
        if (display != 0) ALOGE("zhal_display_add_callback failed,  ret =%d", display);
        g_zhal_display_registered = display == 0;
    }
    ALOGI("zhal callback_init end");
    // When both fail, the tvinput error is the one returned; the display error appears only in the
    // log.
    return tvinput != 0 ? tvinput : display;
}

void alg_zhal_tvinput_callback_process(uint32_t device_id, uint32_t event_type, void *event_param, uint32_t size,
                                       void *unused) {
    (void)unused;
    ALOGI("alg_zhal_tvinput_callback_process device_id = %d,event_type = %d", device_id, event_type);
    switch (event_type) {
        case TVINPUT_EVENT_CONNECT:
        case TVINPUT_EVENT_DISCONNECT:
            // Connect and disconnect differ only in the 1 or 0 passed here. Neither reads the
            // payload, so a null one is fine for them, and both hand the HDR side a 0.
            alg_dbc_signal_status_update(device_id, event_type == TVINPUT_EVENT_CONNECT ? 1 : 0);
            alg_hdr_status_update(device_id, 0);
            break;
        case EN_ZHAL_TVINPUT_EVENT_HDR_CHANGE:
            // The check sits inside this case because only an HDR change reads a payload byte.
            if (event_param == NULL || size < 1) {
                ALOGE("EN_ZHAL_TVINPUT_EVENT_HDR_CHANGE event_param is NULL");
                break;
            }
            alg_hdr_status_update(device_id, *static_cast<const uint8_t *>(event_param));
            break;
        default:
            break;
    }
}

void alg_zhal_display_callback_process(uint32_t window_id, uint32_t event_type, void *event_param, uint32_t size,
                                       void *unused) {
    (void)unused;
    // Unlike tvinput, each display event handled below reads at least one byte, so the check comes
    // before the switch.
    if (event_param == NULL || size < 1) {
        ALOGE("zhal callback event_param is NULL,event_type is %d", event_type);
        return;
    }
    ALOGI("alg_zhal_display_callback_process window_id = %d,event_type = %d", window_id, event_type);
    const uint8_t *p = static_cast<const uint8_t *>(event_param);
    switch (event_type) {
        case DISPLAY_EVENT_WINDOW_ID:
            // The check above guarantees one byte, while the window id takes four.
            if (size < 4) {
                ALOGW("display event 0: payload of %u bytes, 4 needed: dropped", size);
                break;
            }
            alg_dbc_window_id_update(window_id, alg_read_le32(p));
            break;
        case DISPLAY_EVENT_MUTE:
            // The byte is taken as signed, so 0xFF arrives as -1.
            alg_dbc_mute_status_update(window_id, static_cast<int8_t>(p[0]));
            break;
        case DISPLAY_EVENT_SUSPEND:
            ALOGI("alg_zhal_display_callback_process event 7 event_param = %d", p[0]);
            // Event 13 of the PQ service sets the same value, so the later of the two events
            // decides.
            alg_set_dbc_str_onoff(p[0] != 0);
            break;
        default:
            break;
    }
}
