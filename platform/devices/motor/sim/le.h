// Little-endian fields and the CRC-32 the simulated controllers check frames with.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tvhost::devices::sim {

inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

inline void putLe32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

inline uint32_t crc(const uint8_t* data, size_t length) {
    return uint32_t(crc32(0, data, uInt(length)));
}

// True when the 4 bytes after `length` bytes at `data` are their CRC-32.
inline bool crcFollows(const uint8_t* data, size_t length) {
    return le32(data + length) == crc(data, length);
}

}  // namespace tvhost::devices::sim
