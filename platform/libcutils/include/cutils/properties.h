// System properties: values shared by every process of the host run.
#pragma once

#include <stdint.h>
#include <sys/cdefs.h>

#ifdef __cplusplus
extern "C" {
#endif

// Capacity of a value buffer, including the terminating NUL.
#define PROPERTY_VALUE_MAX 92
#define PROPERTY_KEY_MAX 32

// Copies the value (or, when unset or empty, the default; or "") into `value`, which must hold
// PROPERTY_VALUE_MAX bytes. Returns the length copied.
int property_get(const char* key, char* value, const char* default_value);

// 0 on success; -1 when the key is invalid, the value is longer than PROPERTY_VALUE_MAX - 1, or
// the key starts with "ro." and is already set.
int property_set(const char* key, const char* value);

// "1", "y", "yes", "on", "true" are true; "0", "n", "no", "off", "false" are false; anything
// else gives the default.
int8_t property_get_bool(const char* key, int8_t default_value);

// Decimal, or hexadecimal with 0x; the default when unset, malformed or out of range.
int64_t property_get_int64(const char* key, int64_t default_value);
int32_t property_get_int32(const char* key, int32_t default_value);

// Calls `propfn` for every set property, in name order.
int property_list(void (*propfn)(const char* key, const char* value, void* cookie), void* cookie);

#ifdef __cplusplus
}
#endif
