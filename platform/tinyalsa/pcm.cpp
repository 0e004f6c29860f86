// The tinyalsa calls: one stream object per open, whatever it reads from.
#include <tinyalsa/asoundlib.h>

#include <cerrno>
#include <new>
#include <string>

#include "stream.h"

// Implements the C calls on an object that holds one stream, its frame size and its last error
// text. pcm_open() checks the configuration, tries the simulated source and then the sound card,
// and returns the object even when this fails, so that the caller can ask for the reason. Reads go
// to whichever stream was opened. The object must be given to pcm_close() in either case.
struct pcm {
    bool ready = false;
    unsigned int frameBytes = 0;
    std::string error;
    std::unique_ptr<tinyalsa::Stream> stream;
};

namespace tinyalsa {

unsigned int formatBytes(pcm_format format) {
    switch (format) {
        case PCM_FORMAT_S16_LE: return 2;
        case PCM_FORMAT_S32_LE: return 4;
        case PCM_FORMAT_S8: return 1;
        // 24 bits held in a 32-bit word, unlike the packed three bytes of the next format.
        case PCM_FORMAT_S24_LE: return 4;
        case PCM_FORMAT_S24_3LE: return 3;
        // Zero marks an unknown format; checkConfig() relies on it to refuse the configuration.
        default: return 0;
    }
}

}  // namespace tinyalsa

namespace {

// Returns the reason for refusing, or an empty string when the stream may be opened.
std::string checkConfig(unsigned int flags, const pcm_config* config) {
    if ((flags & PCM_IN) == 0) return "only capture streams (PCM_IN) are provided";
    if (config == nullptr) return "no stream configuration";
    if (config->channels == 0 || config->rate == 0 || config->period_size == 0 ||
        config->period_count == 0) {
        return "channels, rate, period size and period count must be non-zero";
    }
    if (tinyalsa::formatBytes(config->format) == 0) {
        return "unknown sample format " + std::to_string(static_cast<int>(config->format));
    }
    return "";
}

}  // namespace

extern "C" {

struct pcm* pcm_open(unsigned int card, unsigned int device, unsigned int flags,
                     const struct pcm_config* config) {
    pcm* stream = new (std::nothrow) pcm;
    if (stream == nullptr) return nullptr;
    stream->error = checkConfig(flags, config);
    if (!stream->error.empty()) return stream;
    stream->frameBytes = config->channels * tinyalsa::formatBytes(config->format);
    stream->stream = tinyalsa::openSimCapture(card, device, &stream->error);
    // No stream and no error means there is no simulated source, so the card is tried. A simulated
    // source that reports an error ends the attempt, so the card does not hide it.
    if (stream->stream == nullptr && stream->error.empty()) {
        stream->stream = tinyalsa::openAlsaCapture(card, device, *config, &stream->error);
    }
    stream->ready = stream->stream != nullptr;
    return stream;
}

int pcm_is_ready(const struct pcm* pcm) { return pcm != nullptr && pcm->ready ? 1 : 0; }

const char* pcm_get_error(const struct pcm* pcm) { return pcm != nullptr ? pcm->error.c_str() : ""; }

int pcm_read(struct pcm* pcm, void* data, unsigned int count) {
    // Must come before the modulo: frameBytes is still 0 when the configuration was refused.
    if (pcm == nullptr || !pcm->ready) return -EBADFD;
    // With 4-byte frames, 4098 bytes leave a remainder of 2 and are refused before anything is
    // read.
    if (count % pcm->frameBytes != 0) {
        pcm->error = "a read of " + std::to_string(count) + " bytes is not whole frames of " +
                     std::to_string(pcm->frameBytes) + " bytes";
        return -EINVAL;
    }
    // A failed read leaves the stream ready, and a later success does not clear the error text.
    return pcm->stream->read(data, count, &pcm->error);
}

unsigned int pcm_frames_to_bytes(const struct pcm* pcm, unsigned int frames) {
    return pcm != nullptr ? frames * pcm->frameBytes : 0;
}

int pcm_close(struct pcm* pcm) {
    // Destroys the stream too, which closes a sound card's handle; a null pointer is accepted.
    delete pcm;
    return 0;
}

}  // extern "C"
