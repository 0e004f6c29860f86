// HDR manager: the entry points the event intake, the test commands and start-up call. The
// engine's own reads of the HDR side are in alg_hdr_param.h.
#pragma once

#include <stdint.h>

extern "C" {

// Start-up: the one-time initialisation, then the HDR thread.
int32_t alg_hdr_init(void);
bool alg_hdr_mgr_initialize(void);

// PQ-service events.
void alg_hdr_set_localdimming_level(int32_t level);
void alg_hdr_set_sdr_enhance(uint8_t on);
uint8_t alg_hdr_set_dynamic_tone_mapping(uint8_t on);
void alg_hdr_set_brightness_lut_onoff(uint8_t on);
void alg_hdr_set_tone_mapping_adjust(uint32_t value);
void alg_hdr_set_eotf_mode(int32_t mode);
void alg_hdr_set_eotf_peak(int32_t peak);
void alg_hdr_set_hot_load_status(uint8_t on);
// `record` holds ALG_HDR_VAC_PARAM_BYTES bytes.
int32_t alg_vac_set_param(const void *record);
void alg_hdr_set_dynamic_contrast(uint8_t dlc_level);
int32_t alg_hdr_mapping_set_smartq_demo_status(uint8_t value);
void alg_hdr_mapping_set_4d_demo_mode(int32_t value);

// TV-HAL events: refreshes the dynamic range of `device`, `fallback` when the HAL cannot tell.
void alg_hdr_status_update(uint32_t device, uint8_t fallback);

// Test commands.
int32_t alg_hdr_print_enable(int32_t value);
void alg_yq5730_print_enable(int32_t value);
void alg_yq5730_switch(int32_t value);
int32_t alg_demura_test(const char *text1, const char *text2, const char *text3, int32_t number);

}  // extern "C"

#define ALG_HDR_VAC_PARAM_BYTES 1544
