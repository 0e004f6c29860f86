// The HDR side of the daemon until the HDR manager is built in: every entry point the rest of
// the daemon calls exists, logs that the HDR manager is missing and changes nothing, and the
// engine's reads answer "no HDR feature" (no smart-Q mapping, no local dimming level, no HDR
// dimming step, no yq5730). Only the mapping libraries are loaded; no HDR thread is started.
// The HDR manager replaces this file.
#define LOG_TAG "zeppqalg"

#include <log/log.h>

#include "alg_hdr.h"
#include "alg_hdr_param.h"
#include "alg_hdr_so.h"

#define HDR_PENDING(function, format, ...) \
    ALOGD("%s(" format "): HDR manager not built in, ignored", function, ##__VA_ARGS__)

// The mapping libraries are loaded, so the test commands reach them; nothing else is set up.
int32_t alg_hdr_init(void) {
    ALOGI("alg_hdr_init: HDR manager not built in, HDR events are ignored");
    return alg_hdr_map_so();
}

bool alg_hdr_mgr_initialize(void) {
    ALOGI("alg_hdr_mgr_initialize: HDR manager not built in, no HDR thread");
    return true;
}

void alg_hdr_set_localdimming_level(int32_t level) { HDR_PENDING(__func__, "%d", level); }
void alg_hdr_set_sdr_enhance(uint8_t on) { HDR_PENDING(__func__, "%u", on); }
uint8_t alg_hdr_set_dynamic_tone_mapping(uint8_t on) {
    HDR_PENDING(__func__, "%u", on);
    return 0;
}
void alg_hdr_set_brightness_lut_onoff(uint8_t on) { HDR_PENDING(__func__, "%u", on); }
void alg_hdr_set_tone_mapping_adjust(uint32_t value) { HDR_PENDING(__func__, "%u", value); }
void alg_hdr_set_eotf_mode(int32_t mode) { HDR_PENDING(__func__, "%d", mode); }
void alg_hdr_set_eotf_peak(int32_t peak) { HDR_PENDING(__func__, "%d", peak); }
void alg_hdr_set_hot_load_status(uint8_t on) { HDR_PENDING(__func__, "%u", on); }
int32_t alg_vac_set_param(const void *record) {
    HDR_PENDING(__func__, "%p", record);
    return 0;
}
void alg_hdr_set_dynamic_contrast(uint8_t dlc_level) { HDR_PENDING(__func__, "%u", dlc_level); }
int32_t alg_hdr_mapping_set_smartq_demo_status(uint8_t value) {
    HDR_PENDING(__func__, "%u", value);
    return 1;
}
void alg_hdr_mapping_set_4d_demo_mode(int32_t value) { HDR_PENDING(__func__, "%d", value); }
void alg_hdr_status_update(uint32_t device, uint8_t fallback) { HDR_PENDING(__func__, "%u,%u", device, fallback); }
bool alg_hdr_auto_mapping_smart_q_enable(void) { return false; }
int32_t alg_hdr_get_localdimming_level(void) { return 0; }
uint8_t alg_hdr_get_dim_step(void) { return 0; }
bool alg_video_is_support_yq5730(void) { return false; }
int32_t alg_video_pq_set_yq5730_data(void) { return 1; }
