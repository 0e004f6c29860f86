// HDR parameters: the setters the PQ-service events call, the reads of the DBC engine, the
// yq5730 push, the smart-Q decision and the one-time initialisation.
#define LOG_TAG "zeppqalg"

#include "alg_hdr_param.h"

#include <log/log.h>
#include <stdlib.h>
#include <string.h>
#include <zhal/zhal_pq.h>
#include <zhal/zhal_tvinput.h>

#include "alg_dbc_input.h"
#include "alg_dbc_state.h"
#include "alg_dimming.h"
#include "alg_hdr.h"
#include "alg_hdr_gamma.h"
#include "alg_hdr_mgr.h"
#include "alg_hdr_panel.h"
#include "alg_hdr_so.h"
#include "alg_hdr_state.h"

// Holds the HDR settings that events change and the decisions drawn from them. The setters mostly
// just store into g_hdr_input_param, from where the library callbacks pick the values up later; a
// few call the library directly. Initialisation loads the libraries first, then the panel data, as
// the second step needs the pointers of the first. A change of dynamic range is recorded and
// turned into state requests for the DBC engine.
#define YQ5730_SWITCH_EFFECT 8
#define YQ5730_DATA_EFFECT 9
// Number of 64-bit values in the buffer that the library fills for one type.
#define YQ5730_VALUES 528
#define YQ5730_TYPES 3
#define HDR_HW_SMARTQ_DEMO 1

void alg_hdr_set_localdimming_level(int32_t level) {
    ALOGI("alg_hdr_set_localdimming_level g_hdr_input_param.localdimming_level = %d, ld_level = %d",
          int32_t(g_hdr_input_param.localdimming_level), level);
    g_hdr_input_param.localdimming_level = level;
}
int32_t alg_hdr_get_localdimming_level(void) { return g_hdr_input_param.localdimming_level; }

// Only the lowest bit counts, as in the other on/off setters here: 1 and 3 switch on, 0 and 2
// switch off.
void alg_hdr_set_sdr_enhance(uint8_t on) {
    ALOGI("alg_hdr_set_sdr_enhance g_hdr_input_param.sdr_enhance = %d, on_off = %d",
          int(g_hdr_input_param.sdr_enhance), on & 1);
    g_hdr_input_param.sdr_enhance = (on & 1) != 0;
}

// Answers the bit that was stored, not the value passed in.
uint8_t alg_hdr_set_dynamic_tone_mapping(uint8_t on) {
    g_hdr_input_param.dynamic_tone_mapping = (on & 1) != 0;
    return on & 1;
}

void alg_hdr_set_brightness_lut_onoff(uint8_t on) {
    ALOGI("alg_hdr_set_brightness_lut g_hdr_input_param.brightness_lut = %d, on_off = %d",
          int(g_hdr_input_param.brightness_lut), on & 1);
    g_hdr_input_param.brightness_lut = (on & 1) != 0;
}

void alg_hdr_set_tone_mapping_adjust(uint32_t value) {
    g_hdr_input_param.tone_mapping_adjust = value;
    ALOGI("alg_hdr_set_tone_mapping_adjust tone_mapping_adjust = %d", value);
}

void alg_hdr_set_eotf_mode(int32_t mode) { g_hdr_input_param.eotf_mode = mode; }

void alg_hdr_set_eotf_peak(int32_t peak) {
    ALOGI("alg_hdr_set_eotf_peak g_hdr_input_param.eotf_peak = %d, new peak = %d",
          int32_t(g_hdr_input_param.eotf_peak), peak);
    // Raised on each call, even when the new peak equals the old one.
    g_hdr_eotf_peak_changed = true;
    g_hdr_input_param.eotf_peak = peak;
}

void alg_hdr_set_hot_load_status(uint8_t on) { g_hdr_input_param.hot_load_status = (on & 1) != 0; }

uint8_t alg_hdr_get_dim_step(void) { return g_hdr_plus_dimming_step; }

// The record is stored before the pending flag is raised, so whoever acts on the flag finds the
// new record in place. The result is always 1.
int32_t alg_vac_set_param(const void *record) {
    alg_hdr_vac_store(record);
    g_hdr_vac_pending = true;
    return 1;
}

// Reaches the library only when the dynamic range is 1 and the function was found at load time;
// otherwise the request is just logged and not kept for later.
void alg_hdr_set_dynamic_contrast(uint8_t dlc_level) {
    if (g_dynamic_range == 1 && g_is_support_dynamic_contrast_alg && g_hdr_library.set_dynamic_contrast != nullptr) {
        // Level 11 becomes 1 and 12 becomes 3; any other level becomes 0.
        int32_t level = dlc_level == 11 ? 1 : dlc_level == 12 ? 3 : 0;
        uint32_t picmode = alg_get_dbc_picmode();
        g_hdr_library.set_dynamic_contrast(int32_t(picmode), level);
        ALOGI("alg_hdr_set_dynamic_contrast enPicMode = %d,dlc_level=%d,alg_level=%d", picmode, dlc_level, level);
    } else {
        ALOGI("alg_hdr_set_dynamic_contrast signal = %d,g_is_support_dynamic_contrast_alg =%d,dlc_level=%d",
              int32_t(g_dynamic_range), int(g_is_support_dynamic_contrast_alg), dlc_level);
    }
}

void alg_hdr_mapping_set_4d_demo_mode(int32_t value) {
    g_is_4d_demo = value != 0;
    ALOGI("%s:value=%d, g_is_4d_demo=%d \n", __func__, value, int(g_is_4d_demo));
}

// The library reports success as 1, which is turned round here: 0 means it accepted, 1 means it
// refused or the function is missing.
int32_t alg_hdr_mapping_set_smartq_demo_status(uint8_t value) {
    int32_t ret = 1;
    if (g_hdr_library.set_hardward_info != nullptr &&
        g_hdr_library.set_hardward_info(HDR_HW_SMARTQ_DEMO, value & 1) == 1) {
        ret = 0;
    }
    ALOGI("exit %s  ret =%d, value=%d, demo_set=%d \n", __func__, ret, value & 1, int32_t(hdr_feature_flags.demo_set));
    return ret;
}

bool alg_video_is_support_yq5730(void) { return g_yq5730_support; }

// The request the library fills: type, the data buffer's address (a native pointer) and the
// size it wrote. It goes to the HAL whole.
struct alg_yq5730_request {
    uint8_t type;
    // Spelled-out padding behind the one-byte type, so that these bytes are named and get zeroed
    // with the rest.
    uint8_t reserved[3];
    uint64_t *data;
    uint32_t size;
};

// Answers 3 if the buffer cannot be allocated, 1 if no type had anything to send, the first
// failure if there was one, and otherwise 0.
int32_t alg_video_pq_set_yq5730_data(void) {
    int32_t result = 1;
    int32_t failure = 0;
    alg_yq5730_request request;
    // The record goes to the HAL by its full size, so the padding is cleared too and no stack
    // remains travel with it.
    memset(&request, 0, sizeof(request));
    // One buffer serves all the types in turn. It is not cleared in between, so a type's data has
    // to be sent before the next type is asked for.
    request.data = static_cast<uint64_t *>(calloc(YQ5730_VALUES, sizeof(uint64_t)));
    if (request.data == nullptr) {
        ALOGE("%s NULL pointer!\n", __func__);
        return 3;
    }
    uint32_t picmode = alg_get_dbc_picmode();
    for (uint8_t type = 0; type < YQ5730_TYPES; ++type) {
        request.type = type;
        int32_t answer = g_hdr_library.get_yq5730_data != nullptr
                             ? g_hdr_library.get_yq5730_data(int32_t(picmode), g_yq5730_block, &request)
                             : 0;
        ALOGI("enter %s,type = %d picmode = %d,size = %d\n", __func__, type, picmode, request.size);
        // An answer of 0 means nothing to send for this type. A missing library function gives the
        // same 0, so then each type is skipped.
        if (answer == 0) {
            ALOGI("%s type[%d] is not need to handle,return!\n", __func__, type);
            continue;
        }
        for (int i = 0; g_yq5730_print_flag && i < YQ5730_VALUES; ++i) {
            ALOGI("%s, data[%d] is %llu\n", __func__, i, static_cast<unsigned long long>(request.data[i]));
        }
        // In a movie picture mode the effect is only switched off. In other modes it is switched
        // on first and the data follows.
        if (alg_dbc_is_movie_picmode(int32_t(picmode))) {
            int32_t off = 0;
            result = zhal_video_set_effect(YQ5730_SWITCH_EFFECT, 0, &off, sizeof(off));
        } else {
            int32_t on = 1;
            result = zhal_video_set_effect(YQ5730_SWITCH_EFFECT, 0, &on, sizeof(on));
            // The two codes are combined by OR, so a failure of either call leaves the result
            // non-zero.
            result |= zhal_video_set_effect(YQ5730_DATA_EFFECT, 0, &request, sizeof(request));
        }
        // A later type's success does not hide an earlier type's failure.
        if (result != 0 && failure == 0) failure = result;
    }
    free(request.data);
    // If type 0 fails with 5 and type 2 then succeeds with 0, the caller still gets 5.
    if (failure != 0) result = failure;
    ALOGI("%s, ret = %d\n", __func__, result);
    return result;
}

bool alg_hdr_auto_mapping_smart_q_enable(void) {
    if (alg_dimming_is_backlight_turn_on() || alg_dbc_is_backlight_off() || !g_hdr_input_param.sdr_enhance) {
        return false;
    }
    // Each of these flags has to be 0. They are cleared in different places: by the panel read,
    // the metadata probe, the library's symbols and the full-white test. One missing piece is
    // enough to keep smart-Q off.
    bool ready = hdr_feature_flags.panel_data_en == 0 && hdr_feature_flags.fpp_support_en == 0 &&
                 hdr_feature_flags.mapping_sdr_en == 0 && hdr_feature_flags.panel_data_info_en == 0 &&
                 hdr_feature_flags.panel_osd_en == 0 && g_hdr_full_white_read;
    bool signal = alg_dbc_is_source_has_signal();
    bool scan = alg_dbc_is_scan_channel();
    if (ready && signal && !scan) {
        int32_t status = alg_get_dbc_video_status();
        // Even when everything is ready, only dynamic range 0 with video status 1 gives true.
        bool answer = g_dynamic_range == 0 && status == 1;
        if (g_hdr_print_flag) {
            ALOGI("smart_q_enable: signal_info=%d ,video_status = %d ,ret = %d \n", int32_t(g_dynamic_range), status,
                  answer);
        }
        return answer;
    }
    if (g_hdr_print_flag) {
        ALOGI("smart_q_enable: chanel_scaning_flag=%d,signal_info=%d, mapping_flag=%d, \n", scan, signal, ready);
    }
    return false;
}

// The order matters. The flags go back to their defaults before loading clears some of them, and
// the libraries are loaded before the panel data is handed over. The HAL gets the panel record
// last, once it has been read.
int32_t alg_hdr_init(void) {
    hdr_feature_flags = alg_hdr_feature_flags();
    alg_hdr_map_so();
    alg_hdr_metadata_ini();
    alg_hdr_init_vac_gamma_table();
    alg_hdr_support_get_metadata();
    uint16_t panel[ALG_HDR_PANEL_VALUES];
    for (int i = 0; i < ALG_HDR_PANEL_VALUES; ++i) panel[i] = hdr_panel_data[i];
    alg_video_set_hdr_panel_data(panel);
    return 0;
}

bool alg_hdr_mgr_initialize(void) { return alg_hdr_mgr_start(); }

// The dynamic range of the signal on `device`, `fallback` when the HAL cannot tell.
void alg_hdr_status_update(uint32_t device, uint8_t fallback) {
    alg_dbc_set_device_id(device);
    uint32_t info = 0;
    int32_t ret = zhal_tvinput_get_info(device, 11, &info, sizeof(info));
    if (ret != 0) {
        info = fallback;
        ALOGE("alg_hdr_status_update error, ret = %d", ret);
    }
    ALOGI("%s %d alg_hdr_status_update, mode = %d, g_dynamic_range = %d\n", __func__, 2913, info,
          int32_t(g_dynamic_range));
    // The fallback passes this check too. Since the value is unsigned, a negative number from the
    // HAL appears as a large one and is rejected; the stored range stays as it was.
    if (info > 8) {
        ALOGE("alg_hdr_status_update dynamic range error, info = %d", info);
        return;
    }
    if (int32_t(info) == g_dynamic_range) {
        ALOGI("%s %d video status no change\n", __func__, 2923);
        // An unchanged range normally requests nothing, but range 5 asks for state 15 again on
        // each update.
        if (info == 5) alg_dbc_ctrl_state(15);
        return;
    }
    g_dynamic_range = int32_t(info);
    alg_set_dynamic_range_changed(1);
    // Ranges 0 and 8 share one sequence, 5 has its own, 7 requests no state, and 1 to 4 and 6 take
    // the default. The order of the two calls differs between cases.
    switch (info) {
        case 0:
        case 8:
            alg_dbc_ctrl_state(3);
            alg_dbc_ctrl_state(16);
            break;
        case 5:
            alg_dbc_ctrl_state(15);
            alg_dbc_ctrl_state(3);
            break;
        case 7:
            break;
        default:
            alg_dbc_ctrl_state(16);
            alg_dbc_ctrl_state(2);
            break;
    }
}
