// Little-endian fields of the controllers' frames.
#pragma once

#include <cstdint>

namespace android::zstreaming {

// Bits above 15 are dropped: 0x12345 is stored as 45 23.
inline void putLe16(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}
// Written bytewise, so `out` needs no alignment.
inline void putLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(value >> (8 * i));
}
// Each byte is widened before its shift, since 0x80 << 24 would overflow a signed int.
inline uint32_t le32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

}  // namespace android::zstreaming
