// A capture stream on a sound card, "hw:CARD,DEVICE", through alsa-lib. alsa-lib's own messages
// are kept for the stream's error text rather than printed.
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "stream.h"

namespace tinyalsa {
namespace {

// Opens a card's capture device through alsa-lib, sets its parameters and reads whole frames from
// it. Opening runs in a fixed order: install the message handler, open the handle, configure it,
// then hand it to an AlsaCapture, which closes it when destroyed. The handler stores alsa-lib's
// latest message in this per-thread string, and describe() adds it to the error text and empties
// it. Threads working on different streams thus do not mix their messages.
thread_local std::string tLastAlsaMessage;

void keepAlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    // Each message replaces the one before, and text beyond 255 characters is cut off.
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    tLastAlsaMessage = text;
}

snd_pcm_format_t alsaFormat(pcm_format format) {
    switch (format) {
        case PCM_FORMAT_S16_LE: return SND_PCM_FORMAT_S16_LE;
        case PCM_FORMAT_S32_LE: return SND_PCM_FORMAT_S32_LE;
        case PCM_FORMAT_S8: return SND_PCM_FORMAT_S8;
        case PCM_FORMAT_S24_LE: return SND_PCM_FORMAT_S24_LE;
        case PCM_FORMAT_S24_3LE: return SND_PCM_FORMAT_S24_3LE;
        default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

std::string describe(const std::string& what, int err) {
    std::string text = what + ": " + snd_strerror(err);
    if (!tLastAlsaMessage.empty()) text += " (" + tLastAlsaMessage + ")";
    // Cleared so that a later failure without a message of its own does not repeat this one.
    tLastAlsaMessage.clear();
    return text;
}

class AlsaCapture : public Stream {
public:
    // Takes over the open handle. frameBytes must not be zero, as read() divides by it.
    AlsaCapture(snd_pcm_t* handle, unsigned int frameBytes) : handle_(handle), frameBytes_(frameBytes) {}
    ~AlsaCapture() override { snd_pcm_close(handle_); }

    // Blocks until the whole buffer is filled or an error remains. On failure the result is the
    // negative error code, and the start of the buffer may already hold new samples.
    int read(void* data, size_t bytes, std::string* error) override {
        auto* cursor = static_cast<unsigned char*>(data);
        // alsa-lib counts in frames here: 4096 bytes at 4 bytes a frame are 1024 frames. If the
        // first call delivers 600, cursor moves on 2400 bytes and 424 frames are left.
        snd_pcm_uframes_t left = bytes / frameBytes_;
        while (left > 0) {
            snd_pcm_sframes_t got = snd_pcm_readi(handle_, cursor, left);
            if (got == -EPIPE || got == -ESTRPIPE || got == -EINTR) {
                // An overrun or a resume: recover once and go on reading.
                int err = snd_pcm_recover(handle_, static_cast<int>(got), 1);
                // The position is unchanged after a recovery, so the buffer still fills up;
                // samples lost in an overrun leave no mark in the data or the result.
                if (err == 0) continue;
                got = err;
            }
            if (got < 0) {
                *error = describe("cannot read from the capture stream", static_cast<int>(got));
                return static_cast<int>(got);
            }
            cursor += static_cast<size_t>(got) * frameBytes_;
            left -= static_cast<snd_pcm_uframes_t>(got);
        }
        return 0;
    }

private:
    snd_pcm_t* handle_;
    unsigned int frameBytes_;
};

// Each step runs if the ones before it succeeded, so err holds the first failure. The handle stays
// open on failure and the caller has to close it.
int configure(snd_pcm_t* handle, const pcm_config& config, std::string* error) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // Starts from everything the device can do; each call below narrows that, and
    // snd_pcm_hw_params() installs what remains.
    int err = snd_pcm_hw_params_any(handle, hw);
    if (err >= 0) err = snd_pcm_hw_params_set_access(handle, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0) err = snd_pcm_hw_params_set_format(handle, hw, alsaFormat(config.format));
    if (err >= 0) err = snd_pcm_hw_params_set_channels(handle, hw, config.channels);
    // The last 0 asks for exactly this value, here and for the periods. A device that cannot do it
    // gives an error instead of a nearby rate the caller would not know of.
    if (err >= 0) err = snd_pcm_hw_params_set_rate(handle, hw, config.rate, 0);
    if (err >= 0) err = snd_pcm_hw_params_set_period_size(handle, hw, config.period_size, 0);
    if (err >= 0) err = snd_pcm_hw_params_set_periods(handle, hw, config.period_count, 0);
    if (err >= 0) err = snd_pcm_hw_params(handle, hw);
    if (err < 0) {
        *error = describe("cannot set the stream's hardware parameters", err);
        return err;
    }
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    // Read after the hardware parameters are installed, since the defaults depend on them.
    // Thresholds of 0 in the config keep these defaults.
    err = snd_pcm_sw_params_current(handle, sw);
    if (err >= 0 && config.start_threshold != 0) {
        err = snd_pcm_sw_params_set_start_threshold(handle, sw, config.start_threshold);
    }
    if (err >= 0 && config.stop_threshold != 0) {
        err = snd_pcm_sw_params_set_stop_threshold(handle, sw, config.stop_threshold);
    }
    if (err >= 0 && config.silence_threshold != 0) {
        err = snd_pcm_sw_params_set_silence_threshold(handle, sw, config.silence_threshold);
    }
    if (err >= 0) err = snd_pcm_sw_params(handle, sw);
    if (err >= 0) err = snd_pcm_prepare(handle);
    if (err < 0) *error = describe("cannot set the stream's software parameters", err);
    return err;
}

}  // namespace

std::unique_ptr<Stream> openAlsaCapture(unsigned int card, unsigned int device,
                                        const pcm_config& config, std::string* error) {
    static std::once_flag quiet;
    // The handler applies to the whole process, so one installation serves all streams, also when
    // several threads open at once.
    std::call_once(quiet, [] { snd_lib_error_set_handler(keepAlsaMessage); });
    const std::string name = "hw:" + std::to_string(card) + "," + std::to_string(device);
    snd_pcm_t* handle = nullptr;
    // Drops a message left by earlier calls on this thread, which would otherwise be attached to a
    // failure here.
    tLastAlsaMessage.clear();
    int err = snd_pcm_open(&handle, name.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (err < 0) {
        *error = describe("cannot open " + name + " for capture", err);
        return nullptr;
    }
    if (configure(handle, config, error) < 0) {
        // No AlsaCapture owns the handle yet, so it must be closed by hand.
        snd_pcm_close(handle);
        return nullptr;
    }
    return std::make_unique<AlsaCapture>(handle, config.channels * formatBytes(config.format));
}

}  // namespace tinyalsa
