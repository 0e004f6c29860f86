// The mapping libraries and the demura library the HDR manager loads at run time: their
// functions, the callbacks the daemon hands them and the library's control information.
#pragma once

#include <stdint.h>

#define ALG_HDR_CONTROL_INFO_ENTRIES 9
#define ALG_HDR_CONFIG_MAX 32

typedef int32_t (*fpi_mataData_mapping_fn)(int32_t mode_class, const uint16_t *panel, const void *metadata,
                                           float **table, int32_t *ui_backlight, int32_t signal);
typedef int32_t (*fpi_get_straight_line_fn)(int32_t signal, float *table);
typedef int32_t (*fpi_register_callback_fn)(int32_t id, void *function);
typedef int32_t (*fpi_map_plus_fn)(const void *metadata, const void *input, float *table, uint8_t *result);
typedef int32_t (*fpi_set_panel_info_fn)(const uint16_t *panel, const uint16_t *white);
typedef int32_t (*fpi_set_hardward_info_fn)(int32_t item, int32_t value);
typedef int32_t (*fpi_get_demo_data_fn)(uint8_t *buffer);
typedef int32_t (*fpi_get_hdr_control_info_fn)(int32_t index, uint32_t *value);
typedef int32_t (*fpi_engine_gamma_offset_fn)(const uint16_t *in, const void *vac, uint16_t *out, int16_t angle,
                                              int8_t level);
typedef const char *(*fpi_get_version_info_fn)(void);
typedef int32_t (*fpi_get_yq5730_data_fn)(int32_t mode, const void *block, void *request);
typedef int32_t (*fpi_set_dynamic_contrast_fn)(int32_t mode, int32_t level);
typedef int32_t (*fpi_get_static_support_info_fn)(void);
typedef int32_t (*fpi_set_int_values_fn)(const int32_t *values, int32_t count);
typedef int32_t (*demura_process_fn)(const char *text1, const char *text2, const char *text3, int32_t number);

// The functions found, null when missing.
struct alg_hdr_library {
    fpi_mataData_mapping_fn mapping;
    fpi_get_straight_line_fn get_straight_line;
    fpi_map_plus_fn map_plus;
    fpi_map_plus_fn sdr_enhance;
    fpi_set_panel_info_fn set_panel_info;
    fpi_set_hardward_info_fn set_hardward_info;
    fpi_get_demo_data_fn get_demo_data;
    fpi_engine_gamma_offset_fn gamma_offset;
    fpi_get_yq5730_data_fn get_yq5730_data;
    fpi_set_dynamic_contrast_fn set_dynamic_contrast;
    fpi_set_int_values_fn set_hdr_config_plus;
    fpi_set_int_values_fn set_panel_ext_info;
    demura_process_fn demura_process;
};

struct alg_hdr_control_info {
    uint32_t mode;
    uint32_t value;
};

extern "C" {

extern alg_hdr_library g_hdr_library;
extern alg_hdr_control_info g_hdr_control_info[ALG_HDR_CONTROL_INFO_ENTRIES];
extern bool g_hdr_control_info_filled;
extern int32_t g_hdr_mapping_static_support;
extern bool g_hdr_print_flag;
extern bool g_yq5730_print_flag;

int32_t alg_hdr_map_so(void);
bool alg_hdr_config_enable_ext_so(void);
// Reads up to *count hdr_config values of the panel-extension ini; 0 found (*count set), 1 not.
int32_t alg_hdr_get_hdr_config_plus_info(const char *config_name, int32_t *values, int32_t *count);
int32_t alg_hdr_mapping_printf(int32_t on);
// The mutex of the library calls that change its state; nothing while it does not exist.
void alg_hdr_mapping_lock(void);
void alg_hdr_mapping_unlock(void);
// Creates "hdr_mgr_mutex" unless it exists; false when that failed. The delete forgets it.
bool alg_hdr_mapping_mutex_create(void);
void alg_hdr_mapping_mutex_delete(void);
void alg_hdr_set_dim_step(uint8_t step);

// The callbacks handed to the mapping libraries, by id.
int32_t alg_hdr_get_light_sensor_callback(uint16_t *value);
int32_t alg_hdr_get_light_sensor_onoff_callback(void);
int32_t alg_hdr_get_luminance_ctrl_callback(uint16_t *values);
int32_t alg_hdr_get_localdimming_level_callback(void);
int32_t alg_hdr_set_dim_step_callback(int32_t step);
int32_t alg_hdr_get_dbc_level_callback(void);
int32_t alg_hdr_get_black_stretch_callback(void);
int32_t alg_hdr_null_callback(void);
int32_t alg_hdr_get_hdr_tonemapping_adjust_callback(uint16_t *value);
int32_t alg_hdr_get_dynamic_range_callback(uint32_t *value);
int32_t alg_hdr_get_eotf_peak_callback(uint32_t *peak);
int32_t alg_hdr_get_picmode_callback(uint32_t *mode);

}  // extern "C"
