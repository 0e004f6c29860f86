// Both resamplers run one linear-interpolation core for any pair of rates. Output sample j lies
// at input position j * inRate / outRate, counted in units of 1/outRate of an input sample; each
// output interpolates between the input samples on either side, the one before the block being
// the last sample of the previous call.
#include <vokarpc/qvl_resampler.h>

#include <vector>

#include "dsp.h"

namespace {

struct Resampler {
    int64_t inRate = 0;
    int64_t outRate = 0;
    int channels = 0;
    int64_t position = 0;          // of the next output, from the sample before this block
    std::vector<int16_t> previous;  // last frame of the previous block, per channel
};

// Resamples `inFrames` frames; writes at most `capacity` frames and drops the rest of what this
// block gives. Returns the frames written.
int run(Resampler& r, int16_t* out, int64_t capacity, const int16_t* in, int64_t inFrames) {
    const int64_t span = inFrames * r.outRate;
    int64_t written = 0;
    for (; r.position < span; r.position += r.inRate) {
        if (written == capacity) continue;
        const int64_t index = r.position / r.outRate;  // 0: between the previous block and in[0]
        const int64_t fraction = r.position % r.outRate;
        for (int c = 0; c < r.channels; ++c) {
            const int64_t before = index == 0 ? r.previous[size_t(c)] : in[(index - 1) * r.channels + c];
            const int64_t after = in[index * r.channels + c];
            out[written * r.channels + c] = int16_t(before + (after - before) * fraction / r.outRate);
        }
        ++written;
    }
    r.position -= span;
    if (inFrames > 0) {
        for (int c = 0; c < r.channels; ++c) r.previous[size_t(c)] = in[(inFrames - 1) * r.channels + c];
    }
    return int(written);
}

Resampler* make(int inRate, int outRate, int channels) {
    if (inRate <= 0 || outRate <= 0 || channels <= 0) return nullptr;
    auto* r = new Resampler;
    r->inRate = inRate;
    r->outRate = outRate;
    r->channels = channels;
    r->previous.assign(size_t(channels), 0);
    return r;
}

}  // namespace

using namespace vokarpc::sim;

extern "C" {

QVL_SRC_HANDLE QVL_SRCS16LE_Init(int inRate, int outRate, int channels) {
    const Outcome outcome = enter("QVL_SRCS16LE_Init");
    Resampler* r = outcome.fail ? nullptr : make(inRate, outRate, channels);
    journal("QVL_SRCS16LE_Init in=" + std::to_string(inRate) + " out=" + std::to_string(outRate) +
            " channels=" + std::to_string(channels) + " handle=" + pointerText(r));
    return r;
}

int QVL_SRCS16LE_Exec(QVL_SRC_HANDLE handle, int16_t* out, int outSamples, const int16_t* in, int inSamples) {
    if (handle == nullptr || out == nullptr || in == nullptr || outSamples < 0 || inSamples < 0) return -1;
    return run(*static_cast<Resampler*>(handle), out, outSamples, in, inSamples);
}

void QVL_SRCS16LE_DeInit(QVL_SRC_HANDLE handle) { delete static_cast<Resampler*>(handle); }

void* qvl_resampler_init(int inRate, int outRate) {
    const Outcome outcome = enter("qvl_resampler_init");
    Resampler* r = outcome.fail ? nullptr : make(inRate, outRate, 1);
    journal("qvl_resampler_init in=" + std::to_string(inRate) + " out=" + std::to_string(outRate) +
            " handle=" + pointerText(r));
    return r;
}

int qvl_resampler(void* handle, void* out, const void* in, uint32_t inBytes) {
    const Outcome outcome = enter("qvl_resampler");
    if (handle == nullptr || out == nullptr || in == nullptr || inBytes % 2 != 0 || outcome.fail) {
        return QVL_RESAMPLER_ERR_ARGS;
    }
    Resampler& r = *static_cast<Resampler*>(handle);
    const int64_t inFrames = inBytes / 2;
    if ((inFrames * r.outRate) % r.inRate != 0 || r.position != 0) return QVL_RESAMPLER_ERR_RATIO;
    run(r, static_cast<int16_t*>(out), inFrames * r.outRate / r.inRate, static_cast<const int16_t*>(in), inFrames);
    return 0;
}

void qvl_resampler_destroy(void* handle) { delete static_cast<Resampler*>(handle); }

}  // extern "C"
