// Light-sensor backlight: one working step of the ambient-light adaptation.
#pragma once

extern "C" {

void alg_light_sensor_update_backlight(void);

}  // extern "C"
