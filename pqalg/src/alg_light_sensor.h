// Light-sensor backlight: one working step of the ambient-light adaptation.
#pragma once

extern "C" {

void alg_light_sensor_update_backlight(void);
bool alg_light_sensor_is_supported(void);
// The Dolby picture modes, in which the light sensor waits.
bool alg_dbc_is_special_picmode(void);

}  // extern "C"
