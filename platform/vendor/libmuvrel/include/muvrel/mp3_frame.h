// MPEG-1, MPEG-2 and MPEG-2.5 Layer III frame headers: the four bytes that start every frame.
#pragma once

#include <cstdint>

namespace muvrel {

struct Mp3FrameHeader {
    int version = 0;               // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
    uint32_t sampleRate = 0;       // Hz
    uint32_t channels = 0;         // 1 for mono, else 2
    uint32_t bitrateKbps = 0;
    uint32_t frameBytes = 0;       // the whole frame, header included
    uint32_t samplesPerFrame = 0;  // per channel: 1152 for MPEG-1, 576 otherwise
};

// Longest Layer III frame of any version, bitrate and rate.
constexpr uint32_t kMaxMp3FrameBytes = 1441;

// True when `bytes` starts a Layer III frame with a defined bitrate (not free format) and rate.
bool parseMp3FrameHeader(const uint8_t bytes[4], Mp3FrameHeader* header);

}  // namespace muvrel
