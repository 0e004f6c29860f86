// What a tinyalsa stream reads from: a sound card through alsa-lib, or a simulated source.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <tinyalsa/asoundlib.h>

namespace tinyalsa {

class Stream {
public:
    virtual ~Stream() = default;
    // Fills `bytes` bytes (whole frames); 0, or a negative errno with the reason in `error`.
    virtual int read(void* data, size_t bytes, std::string* error) = 0;
};

// Null with the reason in `error` when the device cannot be opened as configured.
std::unique_ptr<Stream> openAlsaCapture(unsigned int card, unsigned int device,
                                        const pcm_config& config, std::string* error);
// Null when there is no simulated source for the device (then `error` stays empty) or it
// cannot be read (then `error` says why).
std::unique_ptr<Stream> openSimCapture(unsigned int card, unsigned int device, std::string* error);

// Bytes of one sample of the format, 0 for an unknown one.
unsigned int formatBytes(pcm_format format);

}  // namespace tinyalsa
