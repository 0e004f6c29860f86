// libzhal_tvinput: input-source events and information of the TV HAL C API.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Runs on a HAL thread: device id, event type, payload, payload size and the registration's user word.
typedef void (*zhal_tvinput_callback)(uint32_t device, uint32_t event, void *payload, uint32_t size,
                                      void *user);

int32_t zhal_tvinput_add_callback(zhal_tvinput_callback callback, void *user, uint32_t flags);
int32_t zhal_tvinput_get_info(uint32_t device, uint32_t item, void *value, uint32_t size);

#ifdef __cplusplus
}
#endif
