// The DSP's PCM service. Playback appends every frame it is given to played-D<device>.pcm in the
// runtime directory; capture delivers the "capture-D<device>" source, in whole requests unless the
// script shortens a read. Audio moves through the DSP side of shared blocks.
#include <vokarpc/pcm_client.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include <tvhost/runtime.h>
#include <vokarpc/sim.h>

#include "dsp.h"
#include "memory.h"
#include "sample_formats.h"
#include "sources.h"

using namespace vokarpc::sim;

// Simulates PCM streams with files and generated sources. pcm_client_open checks the request and
// fixes the direction and frame size that later calls rely on; writei then appends shared memory
// to the playback file, and readi fills shared memory from the capture source. Open, write and
// read first ask enter() for a scripted outcome, and each call that opens, moves audio or closes a
// valid stream adds a journal line, also when it fails. The caller owns the stream until
// pcm_client_close deletes it.
struct pcm_client {
    unsigned int device = 0;
    unsigned int flags = 0;
    pcm_client_config config{};
    unsigned int frameBytes = 0;
    int playback = -1;
    Source capture = Source::endless("");
};

namespace {

constexpr unsigned int kDevices = 16;

// Tests the one bit, so a non-blocking capture stream counts as capturing too.
bool capturing(const pcm_client& stream) { return (stream.flags & PCM_CLIENT_IN) != 0; }

std::string describe(unsigned int card, unsigned int device, unsigned int flags, const pcm_client_config* c) {
    char text[200];
    if (c == nullptr) {
        snprintf(text, sizeof text, "card=%u device=%u flags=0x%x config=null", card, device, flags);
    } else {
        snprintf(text, sizeof text,
                 "card=%u device=%u flags=0x%x channels=%u rate=%u period=%u count=%u format=%u start=%u stop=%u silence=%u",
                 card, device, flags, c->channels, c->rate, c->period_size, c->period_count, c->format,
                 c->start_threshold, c->stop_threshold, c->silence_threshold);
    }
    return text;
}

bool served(unsigned int card, unsigned int device, unsigned int flags, const pcm_client_config* c) {
    // Flags are compared whole, so an extra bit is refused, and PCM_CLIENT_NONBLOCK is accepted
    // only together with PCM_CLIENT_IN.
    const bool knownFlags = flags == PCM_CLIENT_OUT || flags == PCM_CLIENT_IN || flags == (PCM_CLIENT_IN | PCM_CLIENT_NONBLOCK);
    // The null test must stay ahead of the field reads. At least one channel and a known format
    // also guarantee a frame size above zero, which pcm_client_bytes_to_frame divides by.
    return card == 0 && device < kDevices && knownFlags && c != nullptr && c->channels >= 1 && c->channels <= 16 &&
           c->rate >= 1 && c->rate <= 384000 && c->period_size > 0 && c->period_count > 0 &&
           formatBytes(c->format) != 0;
}

}  // namespace

extern "C" {

struct pcm_client* pcm_client_open(unsigned int card, unsigned int device, unsigned int flags,
                                   const struct pcm_client_config* config) {
    const Outcome outcome = enter("pcm_client_open");
    pcm_client* stream = nullptr;
    // A scripted failure, an unsupported request and a failed allocation all end in a null stream,
    // which is still journalled below.
    if (!outcome.fail && served(card, device, flags, config)) {
        stream = new (std::nothrow) pcm_client;
    }
    if (stream != nullptr) {
        stream->device = device;
        stream->flags = flags;
        // Copied, so the caller's config need not outlive this call.
        stream->config = *config;
        // Two channels of format 0, at 2 bytes a sample, make frames of 4 bytes.
        stream->frameBytes = config->channels * formatBytes(config->format);
        if (capturing(*stream)) {
            stream->capture = Source::endless("capture-D" + std::to_string(device));
        } else {
            const std::string path = playbackPath(device);
            tvhost::makeDirs(path.substr(0, path.rfind('/')));
            // O_APPEND keeps what earlier streams on this device played. If the open fails, the
            // stream is still returned with playback at -1, and writes that carry frames then give
            // -EIO.
            stream->playback = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        }
    }
    journal("pcm_client_open " + describe(card, device, flags, config) + " stream=" + pointerText(stream));
    return stream;
}

int pcm_client_writei(struct pcm_client* stream, uint32_t dspAddress, unsigned int frames) {
    const Outcome outcome = enter("pcm_client_writei");
    int result = int(frames);
    std::string why;
    // One request may not exceed the whole buffer: with periods of 480 frames and a count of 4 the
    // limit is 1920. Misuse is tested before the scripted failure, so it gives -EINVAL even when
    // the script asks for an error.
    if (stream == nullptr || capturing(*stream) ||
        frames > stream->config.period_size * stream->config.period_count) {
        result = -EINVAL;
    } else if (outcome.fail) {
        // Zero frames pass every branch: nothing is mapped or written, and the result is 0.
        result = -EIO;
    } else if (frames > 0) {
        const size_t bytes = size_t(frames) * stream->frameBytes;
        const uint8_t* audio = dspView(dspAddress, bytes, true, &why);
        if (audio == nullptr) {
            // A null view becomes -EFAULT, and `why` carries its reason into the journal line. A
            // write that takes only part of the bytes counts as a failure, not as a shorter
            // result.
            result = -EFAULT;
        } else if (stream->playback < 0 || ::write(stream->playback, audio, bytes) != ssize_t(bytes)) {
            result = -EIO;
        }
    }
    journal("pcm_client_writei device=" + std::to_string(stream != nullptr ? stream->device : 0) +
            " frames=" + std::to_string(frames) + " result=" + std::to_string(result) +
            (why.empty() ? "" : " (" + why + ")"));
    return result;
}

int pcm_client_readi(struct pcm_client* stream, uint32_t dspAddress, unsigned int frames) {
    const Outcome outcome = enter("pcm_client_readi");
    int result = 0;
    std::string why;
    if (stream == nullptr || !capturing(*stream) ||
        frames > stream->config.period_size * stream->config.period_count) {
        result = -EINVAL;
    } else if (outcome.fail) {
        result = -EIO;
    } else {
        // The script can only shorten a read: for 480 frames a count of 100 delivers 100, while a
        // count of 600 leaves it at 480.
        const unsigned int count =
            outcome.shortened && (unsigned long)outcome.count < frames ? unsigned(outcome.count) : frames;
        // Sized from the shortened count, so the block beyond the delivered frames is not written.
        const size_t bytes = size_t(count) * stream->frameBytes;
        uint8_t* audio = dspView(dspAddress, bytes, false, &why);
        if (audio == nullptr) {
            result = -EFAULT;
        } else {
            stream->capture.read(audio, bytes);
            result = int(count);
        }
    }
    journal("pcm_client_readi device=" + std::to_string(stream != nullptr ? stream->device : 0) +
            " frames=" + std::to_string(frames) + " result=" + std::to_string(result) +
            (why.empty() ? "" : " (" + why + ")"));
    return result;
}

unsigned int pcm_client_frame_to_bytes(const struct pcm_client* stream, unsigned int frames) {
    return stream != nullptr ? frames * stream->frameBytes : 0;
}

unsigned int pcm_client_bytes_to_frame(const struct pcm_client* stream, unsigned int bytes) {
    // Rounds down: 10 bytes of 4-byte frames are 2 frames.
    return stream != nullptr ? bytes / stream->frameBytes : 0;
}

int pcm_client_close(struct pcm_client* stream) {
    if (stream == nullptr) return -EINVAL;
    // Capture streams keep playback at -1 and have no descriptor to close.
    if (stream->playback >= 0) ::close(stream->playback);
    journal("pcm_client_close device=" + std::to_string(stream->device));
    delete stream;
    return 0;
}

}  // extern "C"
