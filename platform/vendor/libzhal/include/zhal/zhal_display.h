// libzhal_display: window events and ids of the TV HAL C API.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Runs on a HAL thread: window id, event type, payload, payload size and the registration's user word.
typedef void (*zhal_display_callback)(uint32_t window, uint32_t event, void *payload, uint32_t size,
                                      void *user);

int32_t zhal_display_add_callback(zhal_display_callback callback, void *user);
int32_t zhal_display_get_window_id(uint32_t device, uint32_t *window);

#ifdef __cplusplus
}
#endif
