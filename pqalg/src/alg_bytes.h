// Little-endian words in byte payloads (PQ-service events, HAL events, the gain file).
#pragma once

#include <stdint.h>

inline uint32_t alg_read_le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
