// The DSPs' own PCM channels: each delivers its "qvl-pcm-<dsp>-D<device>" source.
#include <vokarpc/qvl_pcm.h>

#include <cerrno>
#include <new>

#include "dsp.h"
#include "sources.h"

using namespace vokarpc::sim;

namespace {

// Serves PCM channels whose audio comes from a source named after the DSP and device. QVL_PCM_Open
// validates the request and returns a Channel as an opaque handle, QVL_PCM_Read copies from its
// source into ordinary caller memory, and QVL_PCM_Close frees it. Open and read can be made to
// fail by the scripted outcome from enter(), and both journal their result either way.
struct Channel {
    int dsp = 0;
    int device = 0;
    Source source = Source::endless("");
};

}  // namespace

extern "C" {

void* QVL_PCM_Open(int dspId, int device, int flags, const struct qvl_pcm_config* config) {
    const Outcome outcome = enter("QVL_PCM_Open");
    Channel* channel = nullptr;
    // DSPs 0 and 1 and devices 0 to 15 exist; anything else gives a null handle.
    if (!outcome.fail && (dspId == 0 || dspId == 1) && device >= 0 && device < 16 && flags == 0 &&
        config != nullptr && config->channels > 0 && config->rate > 0 && config->period_size > 0) {
        channel = new (std::nothrow) Channel;
        if (channel != nullptr) {
            channel->dsp = dspId;
            channel->device = device;
            channel->source = Source::endless("qvl-pcm-" + std::to_string(dspId) + "-D" + std::to_string(device));
        }
    }
    journal("QVL_PCM_Open dsp=" + std::to_string(dspId) + " device=" + std::to_string(device) +
            " channels=" + std::to_string(config != nullptr ? config->channels : 0) +
            " rate=" + std::to_string(config != nullptr ? config->rate : 0) +
            " period=" + std::to_string(config != nullptr ? config->period_size : 0) + " handle=" + pointerText(channel));
    return channel;
}

int QVL_PCM_Read(void* handle, void* buffer, uint32_t bytes) {
    auto* channel = static_cast<Channel*>(handle);
    const Outcome outcome = enter("QVL_PCM_Read");
    int result = 0;
    if (channel == nullptr || buffer == nullptr) {
        result = -EINVAL;
    } else if (outcome.fail) {
        result = -EIO;
    } else {
        // The scripted count is in bytes here, not in frames, and applies only when it is below
        // the request.
        const uint32_t count = outcome.shortened && uint64_t(outcome.count) < bytes ? uint32_t(outcome.count) : bytes;
        result = int(channel->source.read(buffer, count));
    }
    // A null handle is journalled as dsp=-1, which no real channel has.
    journal("QVL_PCM_Read dsp=" + std::to_string(channel != nullptr ? channel->dsp : -1) +
            " bytes=" + std::to_string(bytes) + " result=" + std::to_string(result));
    return result;
}

int QVL_PCM_Close(void* handle) {
    // Deleting null does nothing, so the null case needs no branch of its own and just returns
    // -EINVAL.
    delete static_cast<Channel*>(handle);
    return handle != nullptr ? 0 : -EINVAL;
}

}  // extern "C"
