// Brightness LUTs: the five producers (straight line, SDR enhance, dynamic HDR mapping, static
// HDR10 and HLG), their change detection and monotony check, the HDR path selection, the demo
// data and the dynamic range kept from the TV HAL.
#pragma once

#include <stdint.h>

#include <zhal/zhal_types.h>

#define ALG_HDR_LUT_ENTRIES 256
#define ALG_HDR_METADATA_VALUES 12
#define ALG_HDR_HISTOGRAM_BYTES 2048
#define ALG_HDR_PACE_US 16000

struct alg_hdr_mapping_input {
    uint32_t picmode;
    uint32_t ui_backlight;
    uint32_t signal_type;
    uint16_t bin_number;
    uint16_t reserved;
    uint8_t histogram[ALG_HDR_HISTOGRAM_BYTES];
};
static_assert(sizeof(alg_hdr_mapping_input) == 2064, "mapping input record");

struct alg_hdr_mapping_para {
    int32_t mode;
    uint16_t metadata[ALG_HDR_METADATA_VALUES];
    int32_t ui_backlight;
    int32_t signal_type;
    float lut[ALG_HDR_LUT_ENTRIES];
};

extern "C" {

extern alg_hdr_mapping_para g_hdr_mapping_para_buff;
extern uint8_t g_hdr_lut_path;
extern bool g_hdr_auto_mapping_on;
extern int32_t g_hdr_last_eotf_mode;

int32_t alg_hdr_reset_brightness_lut_para(void);
int32_t alg_hdr_set_metadata_plus(uint32_t window, bool pace);
int32_t alg_hdr_select_hdr_lut(uint32_t window, bool pace);
int32_t alg_hdr_set_metadata(uint32_t window);
int32_t alg_hdr_set_brightness_straight_line_lut(uint32_t window);
int32_t alg_hdr_set_lut_sdr_enhance(uint32_t window, int32_t signal);
int32_t alg_hdr_set_lut_hdr_plus(uint32_t window, int32_t signal);
int32_t alg_hdr_set_lut_hdr10(uint32_t window, int32_t signal);
int32_t alg_hdr_set_lut_hlg(uint32_t window, int32_t signal);
int32_t alg_hdr_set_picmode_eotf_lut(uint32_t window, uint32_t picmode, int32_t eotf_mode);
int32_t alg_hdr_mapping_set_demo_data(void);
bool alg_hdr_get_hlg_control_info(uint32_t picmode);
uint32_t trans_to_hlg_mode(uint32_t picmode);
int32_t alg_hdr_get_mapping_mode(void);
int32_t alg_hdr_get_signal_type(int32_t dynamic_range);
int32_t alg_hdr_get_pattern_metadata(uint32_t window, uint16_t *metadata, int32_t signal);
void alg_hdr_check_lut(float *lut);
int32_t alg_hdr_get_straight_line(int32_t signal, float *lut);

}  // extern "C"
