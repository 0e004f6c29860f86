// The one WAV header reader and writer of the tool. Reading walks the chunks of a RIFF/WAVE file
// up to its "data" chunk; writing makes the 44-byte header of a capture.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr uint32_t kWavHeaderBytes = 44;

struct WavFormat {
    uint16_t audio_format = 0;
    uint16_t num_channels = 0;
    uint32_t sample_rate = 0;
    uint32_t byte_rate = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
};

enum class WavRead {
    ok,               // at the first sample of the data chunk
    noRiffHeader,     // fewer than 12 bytes
    notRiffWave,
    noChunkHeader,    // the file ended before a data chunk
    noFormat,         // a fmt chunk shorter than its 16 bytes of fields
    seekFailed,       // skipping a chunk failed
};

struct WavInfo {
    WavFormat format;
    bool haveFormat = false;  // a fmt chunk came before the data chunk
    uint32_t dataBytes = 0;
    bool formatSkipFailed = false;  // the rest of a long fmt chunk could not be skipped
};

// Chunks are skipped by their size plus the pad byte of an odd size.
WavRead wav_read_header(FILE* file, WavInfo* info);

// The 44-byte header of `frames` frames of PCM.
void wav_make_header(uint8_t header[kWavHeaderBytes], uint32_t channels, uint32_t rate, uint32_t bits, uint32_t frames);
// Writes the header at the start of the file; false when it cannot.
bool wav_write_header(FILE* file, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t frames);
