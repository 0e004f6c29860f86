// The built-in clip, computed when the program starts: a 1 kHz tone on the left channel and a
// 500 Hz tone on the right, at half of full scale. Both periods are whole numbers of samples.
#include "builtin_clip.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kSeconds = 10;
constexpr uint32_t kChannels = 2;
constexpr double kHalfScale24 = 4194303.0;  // (2^23 - 1) / 2
constexpr double kPi = 3.14159265358979323846;

BuiltinClip makeClip() {
    BuiltinClip clip;
    clip.length = kRate * kSeconds * kChannels * 4;
    clip.bytes.resize(clip.length);
    const uint32_t periods[kChannels] = {kRate / 1000, kRate / 500};
    for (uint32_t frame = 0; frame < kRate * kSeconds; ++frame) {
        for (uint32_t channel = 0; channel < kChannels; ++channel) {
            const double phase = 2 * kPi * double(frame % periods[channel]) / periods[channel];
            const auto sample24 = int32_t(std::lround(kHalfScale24 * std::sin(phase)));
            const uint32_t sample = uint32_t(sample24) << 8;
            uint8_t* at = &clip.bytes[(frame * kChannels + channel) * 4];
            for (int b = 0; b < 4; ++b) at[b] = uint8_t(sample >> (8 * b));
        }
    }
    return clip;
}

const BuiltinClip gBuiltinClip = makeClip();

}  // namespace

const BuiltinClip& builtin_clip() { return gBuiltinClip; }
