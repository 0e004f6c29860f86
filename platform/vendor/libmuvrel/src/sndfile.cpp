// 16-bit PCM WAV writer: a 44-byte header whose sizes are filled in when the file is closed.
#include <muvrel/sndfile.h>

#include <cstdio>
#include <cstring>
#include <new>

struct SNDFILE_s {
    FILE* file;
    int rate;
    int channels;
    uint64_t dataBytes;
};

namespace {

constexpr uint32_t kHeaderBytes = 44;

void put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

void header(uint8_t out[kHeaderBytes], int rate, int channels, uint32_t dataBytes) {
    const uint32_t block = uint32_t(channels) * 2;
    memcpy(out, "RIFF", 4);
    put32(out + 4, dataBytes + kHeaderBytes - 8);
    memcpy(out + 8, "WAVEfmt ", 8);
    put32(out + 16, 16);
    put16(out + 20, 1);  // PCM
    put16(out + 22, uint32_t(channels));
    put32(out + 24, uint32_t(rate));
    put32(out + 28, uint32_t(rate) * block);
    put16(out + 32, block);
    put16(out + 34, 16);
    memcpy(out + 36, "data", 4);
    put32(out + 40, dataBytes);
}

}  // namespace

extern "C" {

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) {
    if (mode != SFM_WRITE || info == nullptr || info->format != SF_FORMAT_WAV_PCM_16 ||
        info->samplerate <= 0 || info->channels <= 0 || info->channels > 4096) {
        return nullptr;
    }
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return nullptr;
    uint8_t bytes[kHeaderBytes];
    header(bytes, info->samplerate, info->channels, 0);
    SNDFILE* out = new (std::nothrow) SNDFILE{file, info->samplerate, info->channels, 0};
    if (out == nullptr || fwrite(bytes, 1, kHeaderBytes, file) != kHeaderBytes) {
        delete out;
        fclose(file);
        return nullptr;
    }
    return out;
}

int64_t sf_writef_short(SNDFILE* file, const short* samples, int64_t frames) {
    if (file == nullptr || samples == nullptr || frames <= 0) return 0;
    const size_t channels = size_t(file->channels);
    uint8_t bytes[8192];
    const int64_t framesPerBlock = int64_t(sizeof bytes / (2 * channels));
    int64_t written = 0;
    while (written < frames && framesPerBlock > 0) {
        const int64_t count = frames - written < framesPerBlock ? frames - written : framesPerBlock;
        const size_t samplesInBlock = size_t(count) * channels;
        for (size_t i = 0; i < samplesInBlock; ++i) {
            put16(bytes + 2 * i, uint16_t(samples[size_t(written) * channels + i]));
        }
        const size_t done = fwrite(bytes, 1, samplesInBlock * 2, file->file) / (2 * channels);
        written += int64_t(done);
        file->dataBytes += done * 2 * channels;
        if (done != size_t(count)) break;
    }
    return written;
}

int sf_close(SNDFILE* file) {
    if (file == nullptr) return -1;
    int result = 0;
    // The data size field is 32 bits; a longer file keeps the largest size it can name.
    const uint64_t limit = 0xFFFFFFFFull - (kHeaderBytes - 8);
    const uint32_t dataBytes = uint32_t(file->dataBytes < limit ? file->dataBytes : limit);
    uint8_t bytes[kHeaderBytes];
    header(bytes, file->rate, file->channels, dataBytes);
    if (fseek(file->file, 0, SEEK_SET) != 0 || fwrite(bytes, 1, kHeaderBytes, file->file) != kHeaderBytes) {
        result = -1;
    }
    if (fclose(file->file) != 0) result = -1;
    delete file;
    return result;
}

}  // extern "C"
