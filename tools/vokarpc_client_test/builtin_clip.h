// The built-in clip: 10 s of 2-channel 32-bit little-endian samples at 48000 Hz whose content is
// 24 bits deep (the low byte of each sample is 0).
#pragma once

#include <cstdint>
#include <vector>

struct BuiltinClip {
    std::vector<uint8_t> bytes;
    uint32_t length;  // 3,840,000
};

const BuiltinClip& builtin_clip();
