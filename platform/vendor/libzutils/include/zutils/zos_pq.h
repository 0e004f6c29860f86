// Client of the platform's picture-quality service (libzutils).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Runs on the service's callback thread; one event is finished before the next is delivered.
typedef void (*zos_pq_callback)(int32_t event, void *payload, uint32_t length, void *user);

// 0 when registered.
int32_t zos_pq_add_callback(zos_pq_callback callback, void *user);
// 0 on success.
int32_t zos_pq_set_property(int32_t id, const void *data, uint32_t size);
// 0 when `out` was filled.
int32_t zos_pq_get_property(int32_t id, void *out, uint32_t size);

#ifdef __cplusplus
}
#endif
