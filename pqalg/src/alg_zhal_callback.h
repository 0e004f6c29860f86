// TV-HAL event intake: the tvinput and display callbacks and their registration.
#pragma once

#include <stdint.h>

extern "C" {

// 0 when both callbacks are registered. Each pass registers only those still missing.
int32_t alg_add_zhal_callback(void);
void alg_zhal_tvinput_callback_process(uint32_t device_id, uint32_t event_type, void *event_param, uint32_t size,
                                       void *unused);
void alg_zhal_display_callback_process(uint32_t window_id, uint32_t event_type, void *event_param, uint32_t size,
                                       void *unused);

}  // extern "C"
