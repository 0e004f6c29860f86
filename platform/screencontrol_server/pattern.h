// The picture the simulated capture server returns: one byte per pixel, rows one after another,
// byte (x, y) = (x + 2y + source) mod 256.
#pragma once

#include <cstddef>
#include <cstdint>

namespace screencontrol_sim {

constexpr int32_t kMaxWidth = 3840;
constexpr int32_t kMaxHeight = 2160;

inline uint8_t patternByte(uint32_t x, uint32_t y, uint32_t source) {
    return static_cast<uint8_t>((x + 2 * y + source) % 256);
}

// Fills `width` x `height` bytes at `out`.
inline void drawPattern(uint8_t* out, uint32_t width, uint32_t height, uint32_t source) {
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) out[size_t(y) * width + x] = patternByte(x, y, source);
    }
}

}  // namespace screencontrol_sim
