// Decoded samples of the simulated decoders: a pseudo-random sequence seeded by the frame's bytes,
// so that equal frames always decode alike and different frames differently.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vokarpc::sim {

inline void decodeFrameSamples(const uint8_t* frame, size_t bytes, int16_t* out, size_t samples) {
    uint64_t state = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < bytes; ++i) state = (state ^ frame[i]) * 0x100000001b3ull;
    for (size_t i = 0; i < samples; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        out[i] = int16_t(state >> 48);
    }
}

}  // namespace vokarpc::sim
