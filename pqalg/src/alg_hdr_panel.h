// HDR panel data: the panel's values read from the ini files and handed to the mapping library
// and the TV HAL, the VAC gamma tables, the yq5730 value block and the HAL's metadata probe.
#pragma once

#include <stdint.h>

#define ALG_HDR_FULL_WHITE_VALUES 11
#define ALG_HDR_VAC_SETS 3
#define ALG_HDR_VAC_CHANNELS 3
#define ALG_HDR_VAC_ENTRIES 256
#define ALG_HDR_VAC_TABLE_VALUES (ALG_HDR_VAC_SETS * ALG_HDR_VAC_CHANNELS * ALG_HDR_VAC_ENTRIES)
#define ALG_YQ5730_TABLES 10
#define ALG_YQ5730_TABLE_VALUES 256

extern "C" {

extern bool g_hdr_full_white_read;
extern int32_t g_yq5730_block[ALG_YQ5730_TABLES][ALG_YQ5730_TABLE_VALUES];

void alg_hdr_metadata_ini(void);
void alg_hdr_hot_load_ini(void);
int32_t alg_hdr_get_basic_panel_data(const char *config_name, uint16_t *values);
int32_t alg_hdr_get_panel_ext_info(const char *config_name, int32_t *values, int32_t *count);
int32_t alg_hdr_get_panel_luminance_info(const char *config_name, uint16_t *values);
int32_t alg_hdr_get_panel_luminance_ctrl_data(const char *config_name, uint16_t *values);
int32_t alg_hdr_init_vac_gamma_table(void);
int32_t alg_hdr_parse_vac_gamma_data(const char *config_name, uint16_t *table);
const uint16_t *alg_hdr_get_vac_gamma_table(void);
void alg_hdr_support_get_metadata(void);
int32_t alg_video_init_panel_yq5730_data(void);
bool alg_video_get_panel_yq5730_data(const char *path);
int32_t alg_video_set_hdr_panel_data(const uint16_t *panel);

}  // extern "C"
