// Configuration reader: the ini chain from the system index file down to the small-PQ ini, and
// the two-name lookup through which every tunable value of the daemon is read.
#pragma once

#include <stdint.h>

#include <array>

#include "alg_shared.h"

#define ALG_CONFIG_MAX_HARDWARE_SUPPORT 256
#define ALG_CONFIG_PIC_CURVE_VALUES 10

#define CONFIG_PQ_ALG_JSON "config_pq_alg_json"
#define CONFIG_PQ_ALG_HID "config_pq_alg_hid"
#define CONFIG_PQ_ALG_SMALL "config_pq_alg_small"
#define CONFIG_PQ_ALG_PICCURVE "config_pq_alg_piccurve"
#define CONFIG_PQ_ALG_BACKLIGHT "config_pq_alg_backlight"
#define CONFIG_PQ_ALG_PANEL "config_pq_alg_panel"
#define CONFIG_PQ_ALG_PANEL_DATA "config_pq_alg_panel_data"
#define CONFIG_PQ_ALG_YQ5730 "config_pq_alg_yq5730"
#define CONFIG_PQ_ALG_IMPDATA_PANEL_DATA "config_pq_alg_impdata_panel_data"
#define CONFIG_PQ_ALG_EXPATH "config_pq_alg_expath"

struct alg_config_ini {
    const char *hardware_support[ALG_CONFIG_MAX_HARDWARE_SUPPORT];
    bool colour_volume_support;
    int32_t contrast_gain;
    int32_t saturation_gain;
    int32_t osd_contrast;
    const char *hid_ini_path;
    // Replaced by the hot reload on the PQ-event thread while the workers read it.
    alg_shared<const char *> small_pq_path;
    const char *pic_curve_path;
    const char *backlight_path;
    const char *panel_path;
    const char *panel_extend_path;
    const char *yq5730_path;
    bool kestrin_qx5b;
};

// The five MIX_ON points, then the five MIX_OFF points.
typedef std::array<int32_t, ALG_CONFIG_PIC_CURVE_VALUES> alg_pic_curve_ini;

extern "C" {

extern alg_config_ini g_config_ini;
extern alg_pic_curve_ini g_pic_curve_ini;

const char *get_config_str_data(const char *path, const char *first_name, const char *second_name,
                                const char *key);
int32_t get_config_int_data(const char *path, const char *first_name, const char *second_name,
                            const char *key, int32_t default_value);
void get_config_strs_data(const char *path, const char *first_name, const char *second_name,
                          const char *key, const char **out, int32_t max, int32_t *count);
void get_config_ints_data(const char *path, const char *first_name, const char *second_name,
                          const char *key, int32_t *out, int32_t max, int32_t *count);

int32_t alg_config_init(void);
int32_t alg_config_init_hot(void);
uint32_t get_hid_by_project_id(uint32_t pid);

void alg_config_get_piccurve_data(int32_t *out);
const char *alg_config_get_small_pq_path(void);
const char *alg_config_get_panel_data_path(void);
const char *alg_config_get_yq5730_path(void);
bool alg_config_get_colour_volume_support(void);
int32_t alg_config_get_contrast_gain(void);
int32_t alg_config_get_saturation_gain(void);
int32_t alg_config_get_osd_contrast(void);
bool alg_config_get_kestrin_qx5b_support(void);

}  // extern "C"
