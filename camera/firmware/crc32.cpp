// Table-driven CRC-32.
#include "firmware/crc32.h"

#include <array>

namespace android::zstreaming {
namespace {

// Computes a CRC-32 one byte at a time, lowest bit first, through a 256-entry table built at
// compile time.
constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t value = n;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? kPolynomial ^ (value >> 1) : value >> 1;
        table[n] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

uint32_t get_crc32(uint32_t crc, const uint8_t* bytes, size_t length) {
    // Undoes the final inversion of the previous call, so a buffer can be summed in pieces; a
    // length of 0 returns crc unchanged.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace android::zstreaming
