// CRC-32 of IEEE 802.3 (reflected 0xEDB88320, all-ones start and final XOR), continued from
// `crc` (0 to start): the checksum of the motor controllers' frames.
#pragma once

#include <cstddef>
#include <cstdint>

namespace android::zstreaming {

uint32_t get_crc32(uint32_t crc, const uint8_t* bytes, size_t length);

}  // namespace android::zstreaming
