// libkeystash: the key-provisioning library that holds the set's device keys (DRM, HDCP, CI+
// ...). Keys are named by a 32-bit type; every function answers 0 for success or presence.
// The first two arguments of the store and the queries are 0 from every caller.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Stores a key blob of `size` bytes.
int key_provision_store(int reserved1, int reserved2, const char* blob, int size);
// Whether a key of `type` is present (0); `out` receives what the library tells of it.
int key_provision_query(int reserved1, int reserved2, uint32_t type, const char* name, void* out);
// The query of a key named by a UUID text: `out` receives the library's answer; `value` holds
// the caller's value on entry.
int key_provision_query_v2(int reserved1, int reserved2, uint32_t type, const char* uuid, int* out,
                           int* value);
// Whether `key` (a terminated text) matches the checksum of the stored key of `type` (0).
int key_provision_checksum(uint32_t type, int reserved1, int reserved2, const char* key);
// Whether the keybox of `length` bytes is valid (0); its checksum goes to `out`.
int key_provision_calc_checksum(const char* keybox, int length, char* out);

#ifdef __cplusplus
}
#endif
