// DBC state: the flags set by the PQ-service and TV-HAL events, signal, mute and window tracking,
// country names and the movie picture modes.
#define LOG_TAG "zeppqalg"

#include "alg_dbc_state.h"

#include <log/log.h>
#include <zhal/zhal_display.h>
#include <zhal/zhal_pq.h>

#include <string.h>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_runtime.h"
#include "alg_state.h"

// Keeps the latest signal, mute, backlight, channel and window state: event handlers write the
// flags and small getters answer from them. Signal and mute updates write only on a difference,
// and the window update asks the display HAL before trusting the callback's id. The rest switches
// the AISR demo mode when sharpness turns on or off, gives country names and recognises movie
// picture modes. No lock joins the flags here, so a reader can see one updated before another.
#define PQ_DEMO_MODE_AISR_ON 22
#define PQ_DEMO_MODE_AISR_OFF 23
#define INPUT_SOURCE_ALWAYS_SIGNAL_A 0
#define INPUT_SOURCE_ALWAYS_SIGNAL_B 21

// Start values that are not plain zero matter: the signal counts as muted until an event says
// otherwise, and a reset arms the channel-change skip again.
#define DBC_STATE_STATE(X)                                   \
    X(, alg_shared<bool>, b_backlight_constant_scene, false) \
    X(, alg_shared<bool>, b_scan_channel, false)             \
    X(, alg_shared<bool>, b_change_channel, false)           \
    X(, alg_shared<bool>, g_change_channel_skip, true)       \
    X(, alg_shared<uint8_t>, g_quick_adjust_contrast_flag, 0) \
    X(, alg_shared<bool>, bBacklightOff, false)              \
    X(, alg_shared<bool>, g_signal_connect, false)           \
    X(, alg_shared<bool>, g_signal_mute, true)               \
    X(, alg_shared<uint32_t>, g_dbc_device_id, 0)            \
    X(, alg_shared<uint32_t>, g_dbc_window_id, 0)
DBC_STATE_STATE(ALG_STATE_DEFINE)

void alg_state_reset_dbc_state(void) { DBC_STATE_STATE(ALG_STATE_RESET) }

uint8_t alg_dbc_get_dbc_mode(void) { return dbc_curve.ui1_dbc_m; }

bool alg_dbc_is_backlight_constant_scene(void) { return b_backlight_constant_scene; }

void alg_dbc_set_backlight_constant_scene(bool state) {
    ALOGI("%s b_state:%d\n", __func__, state ? 1 : 0);
    b_backlight_constant_scene = state;
}

bool alg_dbc_is_scan_channel(void) { return b_scan_channel; }

void alg_dbc_set_channel_scan_status(bool state) {
    ALOGI("%s b_state:%d\n", __func__, state ? 1 : 0);
    b_scan_channel = state;
}

// The first update after start is not a real channel change and is skipped.
void alg_dbc_set_change_channel_flag(bool state) {
    // The first call is dropped whether it passes true or false, so b_change_channel keeps its
    // initial false until the second call.
    if (g_change_channel_skip) {
        g_change_channel_skip = false;
        return;
    }
    b_change_channel = state;
}

bool alg_dbc_is_change_channel(void) { return b_change_channel; }

void alg_set_quick_adjust_contrast_flag(uint8_t value) {
    ALOGI("%s value:%d\n", __func__, value);
    g_quick_adjust_contrast_flag = value;
}

void alg_dbc_set_backlight_state(bool on) {
    // Stored inverted: on = false sets the flag, and dbc_ls_main_cycle then leaves the light
    // sensor alone.
    bBacklightOff = !on;
    ALOGI("<DBC>fpi_dbc_set_backlight_state bBacklightOff = %d\n", bBacklightOff ? 1 : 0);
}

bool alg_dbc_is_backlight_off(void) { return bBacklightOff; }

void alg_dbc_set_device_id(uint32_t device) { g_dbc_device_id = device; }

uint32_t alg_dbc_get_window_id(void) { return g_dbc_window_id; }

bool alg_dbc_get_ui_mix_dimming(void) { return dbc_ui_value.b_mix_dimming; }

int32_t alg_video_set_boost_status(uint8_t value) {
    ALOGI("%s,value=%d\n", __func__, value);
    return 0;
}

bool alg_dbc_is_source_has_signal(void) {
    uint32_t input = alg_get_dbc_inputsource();
    DBC_VERBOSE("alg_dbc_is_source_has_signal, cur_input = %d ,g_signal_connect = %d \n", input,
                g_signal_connect ? 1 : 0);
    // These two inputs count as having a signal whatever the last connect event said.
    if (input == INPUT_SOURCE_ALWAYS_SIGNAL_A || input == INPUT_SOURCE_ALWAYS_SIGNAL_B) return true;
    return g_signal_connect;
}

void alg_dbc_signal_status_update(uint32_t device, int8_t connect) {
    ALOGI("%s %d alg_dbc_signal_status_update, b_connect = %d, g_signal_connect = %d\n", __func__, __LINE__,
          connect, g_signal_connect ? 1 : 0);
    // The device id is taken over even when the connect state is unchanged.
    g_dbc_device_id = device;
    // The raw value is compared with 0 or 1, so a connect of 2 while connected counts as a
    // difference and simply stores true again.
    if (connect != static_cast<int8_t>(g_signal_connect)) {
        g_signal_connect = connect != 0;
    } else {
        ALOGI("%s %d signal connect status no change\n", __func__, __LINE__);
    }
}

void alg_dbc_audio_only_signal_status_update(void) {
    ALOGI("%s %d pre g_signal_connect = %d\n", __func__, __LINE__, g_signal_connect ? 1 : 0);
    // Drops the connect flag without an event value and leaves the device id as it was.
    g_signal_connect = false;
    ALOGI("%s %d new g_signal_connect = %d\n", __func__, __LINE__, g_signal_connect ? 1 : 0);
}

void alg_dbc_mute_status_update(uint32_t window, int8_t mute) {
    ALOGI("%s %d alg_dbc_mute_status_update, b_mute = %d, g_signal_mute = %d\n", __func__, __LINE__, mute,
          g_signal_mute ? 1 : 0);
    if (mute != static_cast<int8_t>(g_signal_mute)) {
        g_signal_mute = mute != 0;
    } else {
        ALOGI("%s %d signal mute status no change\n", __func__, __LINE__);
    }
}

void alg_dbc_window_id_update(uint32_t window, uint32_t device) {
    uint32_t win = 0;
    int32_t ret = zhal_display_get_window_id(device, &win);
    // When the HAL lookup fails, the id passed by the callback is the fallback; otherwise the
    // HAL's id wins even if the two differ.
    if (ret != 0) {
        g_dbc_window_id = window;
        ALOGE("zhal_display_get_window_id error,use calback winow id: %d ret = %d", window, ret);
        return;
    }
    ALOGI("%s %d alg_dbc_window_id_update, device_id = %d, windwo_id_cb = %d, win_id = %d\n", __func__, __LINE__,
          device, window, win);
    if (win != g_dbc_window_id) {
        g_dbc_window_id = win;
    } else {
        ALOGI("%s %d window id no change\n", __func__, __LINE__);
    }
}

int32_t alg_dbc_update_aisr_status(uint8_t sharpness) {
    bool on = sharpness != 0;
    bool previous = dbc_runtime.b_pre_sharpness_aisr != 0;
    ALOGI("%s b_pre_sharpness_aisr = %d, b_sharpness_aisr = %d, ui1_sharpness =%d\n", __func__, previous, on,
          sharpness);
    int32_t ret = 0;
    // The HAL is called only when sharpness crosses between zero and non-zero: going 0, 40, 60, 0
    // sends mode 22 at 40, nothing at 60 and mode 23 at the last 0.
    if (on != previous) {
        ret = zhal_video_set_pq_demo_mode(on ? PQ_DEMO_MODE_AISR_ON : PQ_DEMO_MODE_AISR_OFF);
        if (ret != 0) {
            ALOGI("%s zhal_video_set_pq_demo_mode fail, ret = %d\n", __func__, ret);
        } else {
            ALOGI("%s zhal_video_set_pq_demo_mode success!\n", __func__);
        }
    }
    // Stored whatever the HAL answered, so the same on/off state is not sent again; the caller
    // learns of a failure from the return value.
    dbc_runtime.b_pre_sharpness_aisr = on;
    return ret;
}

struct alg_country_special_name {
    uint32_t id;
    const char *name;
};

static const alg_country_special_name k_country_special_names[] = {
    {77, "ISRAEL"},
    {104, "PALEST"},
    {134, "MALA"},
};

// Returns 1 only for a null buffer. The buffer's size is not passed, so the caller must provide
// enough room; the longest special name takes 7 bytes with its terminator.
int32_t alg_dbc_get_country_code_name(uint32_t country, char *buffer) {
    if (buffer == NULL) return 1;
    // Ids above the int range have no code either; keep them out of the table's id range.
    alg_country_id_to_code(country > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(country), buffer);
    // Runs after the code lookup so that a special name replaces its result: id 77 ends as ISRAEL
    // whatever the lookup wrote.
    for (const alg_country_special_name &special : k_country_special_names) {
        if (special.id == country) strcpy(buffer, special.name);
    }
    return 0;
}

// Picture modes treated as movie modes; a value not listed is not one, so 9 answers true and 10
// false.
static const int32_t k_movie_picmodes[] = {2, 9, 14, 18, 33, 52, 70, 71, 72, 73, 74};

bool alg_dbc_is_movie_picmode(int32_t picmode) {
    for (int32_t mode : k_movie_picmodes) {
        if (mode == picmode) return true;
    }
    return false;
}
