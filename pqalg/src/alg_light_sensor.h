// Light-sensor backlight: the UI backlight follows the ambient light through a configured curve,
// a hysteresis and a user gain kept in "/userdata/pq_alg.bin".
#pragma once

#include <stdint.h>

extern "C" {

// One working step; the light-sensor thread and control mode 19 run it, one at a time.
void alg_light_sensor_update_backlight(void);
bool alg_light_sensor_is_supported(void);
bool alg_light_sensor_is_active(void);
void alg_light_sensor_calc_backlight(uint8_t *out, int32_t ui_backlight);
// The filtered ADC value, read from the PQ service at most once per second. Any thread may ask
// (the RGB sensor and the HDR side too); it never waits for a step.
int32_t alg_light_sensor_get_adc_value(uint16_t *out, uint32_t unused);
int32_t alg_light_sensor_get_data(uint16_t *out);
int32_t alg_light_sensor_get_uibacklight(void);
int32_t alg_light_sensor_update_ui_backlight(int32_t value);
int32_t alg_light_sensor_read_gain(uint32_t *out);
int32_t alg_light_sensor_write_gain(uint32_t gain);
bool alg_dbc_is_dolby_backlight_active(void);
bool alg_get_green_energy_saving_onoff(void);
uint8_t alg_get_green_energy_saving_backlight(void);
// The Dolby picture modes, in which the light sensor waits.
bool alg_dbc_is_special_picmode(void);

}  // extern "C"
