// RGB sensor and colour temperature: the ambient light's colour temperature from the RGB sensor,
// the colour-temperature state walked towards it, content adaption, reset and white balance.
#pragma once

#include <stdint.h>

#define CT_STATE_COUNT 11
#define CT_STATE_FAIL 13

extern "C" {

extern const int32_t CTState[CT_STATE_COUNT];

int32_t fpi_light_sensor_get_adc_rgb_value(uint16_t *r, uint16_t *g, uint16_t *b);
// The filtered correlated colour temperature in kelvin; 1 for a failed reading. The light-sensor,
// DBC and PQ-event threads ask; one filter serves them in turn.
int32_t alg_light_sensor_get_t_value(uint32_t *out);
int32_t alg_get_light_sensor_t_value(uint32_t *out);
int32_t alg_light_sensor_autocolortemp_proc(void);
// Walks the applied state one step per 100 ms (through the pipeline's sleep hook).
int32_t alg_dbc_ColorTempUpdating(int32_t current, int32_t target, int32_t delta);
int32_t alg_dbc_update_white_balance(void);
void alg_dynamic_proc(void);
void alg_dbc_reset_color_temp(void);
bool alg_rgb_sensor_is_supported(void);
bool alg_rgb_sensor_is_active(void);
int32_t alg_get_dbc_color_temp(void);

}  // extern "C"
