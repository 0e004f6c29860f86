// WAV headers: little-endian fields of the RIFF/WAVE layout.
#include "wav_header.h"

#include <cstring>

namespace {

// Reads and writes WAV headers byte by byte, so the result does not depend on the byte order of
// the machine. The reader checks the RIFF/WAVE start, then walks chunk by chunk, keeping the
// format fields on the way, until it stands at the audio data. The writer fills a fixed 44-byte
// layout in memory and puts it at the start of the file.
uint32_t le32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint16_t le16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

void put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
    // put16 keeps just the low 16 bits, so the value needs no mask: 44100 (0xAC44) becomes 44 AC
    // 00 00.
    put16(at, value);
    put16(at + 2, value >> 16);
}

bool skip(FILE* file, uint64_t bytes) { return bytes == 0 || fseek(file, long(bytes), SEEK_CUR) == 0; }

}  // namespace

WavRead wav_read_header(FILE* file, WavInfo* info) {
    *info = WavInfo{};
    uint8_t riff[12];
    if (fread(riff, 1, sizeof riff, file) != sizeof riff) return WavRead::noRiffHeader;
    // The RIFF size in bytes 4 to 7 is not looked at.
    if (memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0) return WavRead::notRiffWave;
    for (;;) {
        uint8_t chunk[8];
        if (fread(chunk, 1, sizeof chunk, file) != sizeof chunk) return WavRead::noChunkHeader;
        const uint32_t size = le32(chunk + 4);
        // Chunks start at even offsets: one of 5 bytes is followed by a pad byte, so 6 are
        // skipped.
        const uint32_t pad = size & 1;
        if (memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fields[16];
            if (fread(fields, 1, sizeof fields, file) != sizeof fields) return WavRead::noFormat;
            info->format.audio_format = le16(fields);
            info->format.num_channels = le16(fields + 2);
            info->format.sample_rate = le32(fields + 4);
            info->format.byte_rate = le32(fields + 8);
            info->format.block_align = le16(fields + 12);
            info->format.bits_per_sample = le16(fields + 14);
            info->haveFormat = true;
            // A size of 18 leaves 2 bytes to skip. A failure is noted in the info and the walk
            // goes on.
            if (size > sizeof fields && !skip(file, uint64_t(size) - sizeof fields + pad)) info->formatSkipFailed = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            info->dataBytes = size;
            // A data chunk may come before any fmt chunk, so ok alone does not mean the format is
            // filled; haveFormat tells.
            return WavRead::ok;
        } else if (!skip(file, uint64_t(size) + pad)) {
            return WavRead::seekFailed;
        }
    }
}

void wav_make_header(uint8_t header[kWavHeaderBytes], uint32_t channels, uint32_t rate, uint32_t bits, uint32_t frames) {
    const uint32_t block = channels * (bits / 8);
    // For 48000 frames of 16-bit stereo, block is 4 and data 192000; the RIFF size below is then
    // 192036, as it leaves out its own first 8 bytes.
    const uint32_t data = frames * block;
    memcpy(header, "RIFF", 4);
    put32(header + 4, data + kWavHeaderBytes - 8);
    memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);
    put16(header + 22, channels);
    put32(header + 24, rate);
    put32(header + 28, rate * block);
    put16(header + 32, block);
    put16(header + 34, bits);
    memcpy(header + 36, "data", 4);
    put32(header + 40, data);
}

bool wav_write_header(FILE* file, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t frames) {
    uint8_t header[kWavHeaderBytes];
    wav_make_header(header, channels, rate, bits, frames);
    // On success the file position is just behind the header, not at the end of the file.
    return fseek(file, 0, SEEK_SET) == 0 && fwrite(header, 1, sizeof header, file) == sizeof header;
}
