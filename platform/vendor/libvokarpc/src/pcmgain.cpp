// PCM gain service: every sample times an integer gain, saturating at the sample's range.
#include <vokarpc/qvl_pcmgain.h>

#include <cstring>

#include "dsp.h"

namespace {

using namespace vokarpc::sim;

// Multiplies little-endian signed PCM samples of 16, 24 or 32 bits by an integer gain and clamps
// the result to the sample's range. A handle is created, given channels, rate and bit depth
// through SetParam, and then opened, which fails until all three are set. Process works on an open
// handle and takes its layout from those settings. They cannot change while the handle is open,
// but the gain can.
constexpr int32_t kRates[] = {8000, 16000, 32000, 44100, 48000};
constexpr int32_t kBits[] = {16, 24, 32};

// Zero in channels, rate or bits means not set yet, which Open tests for; the gain starts at 1 and
// leaves samples unchanged.
struct Gain {
    int32_t channels = 0;
    int32_t rate = 0;
    int32_t bits = 0;
    int32_t gain = 1;
    bool open = false;
};

template <size_t N>
bool listed(const int32_t (&values)[N], int32_t value) {
    for (int32_t v : values) {
        if (v == value) return true;
    }
    return false;
}

template <size_t N>
void fillList(const int32_t (&values)[N], void* out) {
    auto* list = static_cast<QVL_PARAM_LIST*>(out);
    // Clears the whole list, so entries past count read as 0.
    memset(list, 0, sizeof *list);
    list->count = int32_t(N);
    for (size_t i = 0; i < N; ++i) list->values[i] = values[i];
}

// Builds the value from the low byte up, then moves the sample's top bit to bit 31 and back to
// spread the sign. The 24-bit bytes 00 00 80 give 0x800000, shifted by 8 to 0x80000000 and back to
// -8388608.
int64_t readSample(const uint8_t* at, int bytes) {
    uint32_t raw = 0;
    for (int i = 0; i < bytes; ++i) raw |= uint32_t(at[i]) << (8 * i);
    const int shift = 32 - 8 * bytes;  // sign-extend from the sample's top bit
    return int64_t(int32_t(raw << shift) >> shift);
}

// Clamps before storing the low bytes. For 2 bytes the range is -32768 to 32767, so 20000 with a
// gain of 2 is stored as 32767 instead of wrapping.
void writeSample(uint8_t* at, int bytes, int64_t value) {
    const int64_t high = (int64_t(1) << (8 * bytes - 1)) - 1;
    const int64_t low = -high - 1;
    const auto clamped = uint32_t(int32_t(value > high ? high : value < low ? low : value));
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(clamped >> (8 * i));
}

}  // namespace

extern "C" {

int QVL_PCMGAIN_Create(void** handle) {
    const Outcome outcome = enter("QVL_PCMGAIN_Create");
    if (handle == nullptr || outcome.fail) return -1;
    *handle = new Gain;
    journal("QVL_PCMGAIN_Create handle=" + pointerText(*handle));
    return 0;
}

int QVL_PCMGAIN_GetParam(void* handle, int id, void* value) {
    if (handle == nullptr || value == nullptr) return -1;
    if (id == QVL_PCMGAIN_PARAM_SUPPORTED_RATES) {
        fillList(kRates, value);
    } else if (id == QVL_PCMGAIN_PARAM_SUPPORTED_BITS) {
        fillList(kBits, value);
    } else {
        return -1;
    }
    return 0;
}

int QVL_PCMGAIN_SetParam(void* handle, int id, const void* value) {
    auto* g = static_cast<Gain*>(handle);
    if (g == nullptr || value == nullptr) return -1;
    int32_t v = 0;
    // Copies four bytes, so value must point to an int32_t's worth of data but needs no alignment.
    memcpy(&v, value, sizeof v);
    int result = 0;
    switch (id) {
        // The comma expression stores the value and yields 0; a refused value leaves the old
        // setting in place.
        case QVL_PCMGAIN_PARAM_CHANNELS: result = v > 0 && !g->open ? (g->channels = v, 0) : -1; break;
        case QVL_PCMGAIN_PARAM_SAMPLE_RATE: result = listed(kRates, v) && !g->open ? (g->rate = v, 0) : -1; break;
        case QVL_PCMGAIN_PARAM_BIT_DEPTH: result = listed(kBits, v) && !g->open ? (g->bits = v, 0) : -1; break;
        // Takes effect at the next Process, even on an open handle; zero mutes and a negative gain
        // inverts.
        case QVL_PCMGAIN_PARAM_GAIN: g->gain = v; break;
        default: result = -1;
    }
    journal("QVL_PCMGAIN_SetParam id=" + std::to_string(id) + " value=" + std::to_string(v) +
            " result=" + std::to_string(result));
    return result;
}

int QVL_PCMGAIN_Open(void* handle) {
    auto* g = static_cast<Gain*>(handle);
    const Outcome outcome = enter("QVL_PCMGAIN_Open");
    if (g == nullptr || outcome.fail || g->channels == 0 || g->rate == 0 || g->bits == 0) return -1;
    g->open = true;
    return 0;
}

int QVL_PCMGAIN_Process(void* handle, const void* input, void* output, uint32_t frames) {
    auto* g = static_cast<Gain*>(handle);
    const Outcome outcome = enter("QVL_PCMGAIN_Process");
    int result = 0;
    if (g == nullptr || !g->open || input == nullptr || output == nullptr || outcome.fail) {
        result = -1;
    } else {
        const int bytes = g->bits / 8;
        const auto* in = static_cast<const uint8_t*>(input);
        auto* out = static_cast<uint8_t*>(output);
        // Widened before multiplying, so a large frame count cannot wrap at 32 bits.
        const uint64_t samples = uint64_t(frames) * uint64_t(g->channels);
        for (uint64_t i = 0; i < samples; ++i) {
            // Each sample is read before its place is written, so input and output may be the same
            // buffer. The 64-bit product of two 32-bit values cannot overflow.
            writeSample(out + i * bytes, bytes, readSample(in + i * bytes, bytes) * g->gain);
        }
    }
    journal("QVL_PCMGAIN_Process frames=" + std::to_string(frames) + " result=" + std::to_string(result));
    return result;
}

int QVL_PCMGAIN_Close(void* handle) {
    auto* g = static_cast<Gain*>(handle);
    if (g == nullptr) return -1;
    // The settings survive, so the handle can be changed and opened again.
    g->open = false;
    return 0;
}

int QVL_PCMGAIN_Destroy(void* handle) {
    delete static_cast<Gain*>(handle);
    return handle != nullptr ? 0 : -1;
}

}  // extern "C"
