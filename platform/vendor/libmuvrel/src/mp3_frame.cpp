// Layer III frame header fields and the frame length they give.
#include <muvrel/mp3_frame.h>

namespace muvrel {
namespace {

// kbit/s by bitrate index 1..14; index 0 is free format and 15 is invalid.
constexpr uint32_t kBitrateMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr uint32_t kBitrateMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr uint32_t kRateMpeg1[3] = {44100, 48000, 32000};

}  // namespace

bool parseMp3FrameHeader(const uint8_t bytes[4], Mp3FrameHeader* header) {
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
    const unsigned versionBits = (bytes[1] >> 3) & 3;
    const unsigned layerBits = (bytes[1] >> 1) & 3;
    const unsigned bitrateIndex = bytes[2] >> 4;
    const unsigned rateIndex = (bytes[2] >> 2) & 3;
    const unsigned padding = (bytes[2] >> 1) & 1;
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return false;
    }
    Mp3FrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them.
    const uint32_t divisor = h.version == 1 ? 1 : h.version == 2 ? 2 : 4;
    h.sampleRate = kRateMpeg1[rateIndex] / divisor;
    h.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
    h.bitrateKbps = h.version == 1 ? kBitrateMpeg1[bitrateIndex] : kBitrateMpeg2[bitrateIndex];
    h.samplesPerFrame = h.version == 1 ? 1152 : 576;
    // Bytes per frame: samples per frame / 8 bits * bitrate / rate, plus the padding byte.
    h.frameBytes = (h.samplesPerFrame / 8) * h.bitrateKbps * 1000 / h.sampleRate + padding;
    *header = h;
    return true;
}

}  // namespace muvrel
