// Playback through the DSP's PCM service: the built-in clip, raw PCM files and WAV files (the DSP
// way and tinyplay's way). Audio goes through one shared block: filled at the tool's address,
// cleaned, written by its DSP address.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vokarpc/pcm_client.h>
#include <vokarpc/qvl_mem.h>

#include "builtin_clip.h"
#include "client_stream.h"
#include "conventions.h"
#include "flows.h"
#include "wav_header.h"

namespace {

// Counted in frames: 1728 at 48 kHz last 36 ms, and stereo S32 makes them 13824 bytes.
constexpr uint32_t kBuildinPeriod = 1728;
constexpr uint32_t kFilePeriod = 1024;

// This type can be written from a signal handler while playFromFile polls it. tinyplay_wav clears
// it and installs the handlers; the other players just read it.
volatile sig_atomic_t gPlaybackStopped = 0;

// Adds the input file to the stream's own resources. The file is closed first, as a derived
// destructor runs before its base's.
struct Playback : ClientStream {
    FILE* file = nullptr;
    ~Playback() {
        if (file != nullptr) fclose(file);
    }
};

// Plays from the file's position: up to `blockBytes` at a time, at most `limit` bytes in all,
// until the end of the file or the stop flag. 0, or -1 when the file cannot be read.
int playFromFile(Playback* p, uint32_t blockBytes, uint64_t limit, bool stopOnWriteError) {
    const uint32_t address = p->dspAddress();
    while (limit > 0 && !gPlaybackStopped) {
        // The last read is cut to what remains: a limit of 10000 with 4096-byte blocks reads 4096,
        // 4096 and 1808 bytes.
        const size_t want = limit < blockBytes ? size_t(limit) : blockBytes;
        const size_t got = fread(p->address, 1, want, p->file);
        // Tested before the empty read, because fread returns a short or zero count both for an
        // error and for the end of the file.
        if (ferror(p->file)) {
            VK_FAIL("fread failed");
            return -1;
        }
        if (got == 0) break;
        // Has to come after fread and before the write: the DSP reads the block through its own
        // address, so the bytes must have left the CPU's cache by then.
        QVL_MEM_Clean(p->block, uint32_t(got));
        const int written = pcm_client_writei(p->stream, address, pcm_client_bytes_to_frame(p->stream, uint32_t(got)));
        // play_sample asks to stop on a write error; the other callers go on with the next block.
        // Stopping this way still returns 0, since -1 is kept for read errors.
        if (written < 0 && stopOnWriteError) {
            puts("message err, write failed!");
            break;
        }
        limit -= got;
    }
    return 0;
}

}  // namespace

int pcm_play_buildin() {
    Playback p;
    // The order matters and || keeps it, ending at the first step that fails: configure supplies
    // the settings, open the stream, and the byte conversions below need that stream.
    if (!p.configure({2, 48000, kBuildinPeriod, 8, PCM_CLIENT_FORMAT_S32_LE, 6912, 3456, 3456}, __func__, __LINE__) ||
        !p.open(1, PCM_CLIENT_OUT, __func__, __LINE__) || !p.allocateBlock(kBuildinPeriod, __func__, __LINE__)) {
        return -1;
    }
    const BuiltinClip& clip = builtin_clip();
    const uint32_t frames = pcm_client_bytes_to_frame(p.stream, clip.length);
    const uint32_t periodBytes = pcm_client_frame_to_bytes(p.stream, kBuildinPeriod);
    const uint32_t address = p.dspAddress();
    // Whole periods only: a last partial period is not played.
    for (uint32_t first = 0; first + kBuildinPeriod <= frames; first += kBuildinPeriod) {
        memcpy(p.address, clip.bytes.data() + pcm_client_frame_to_bytes(p.stream, first), periodBytes);
        QVL_MEM_Clean(p.block, periodBytes);
        const int written = pcm_client_writei(p.stream, address, kBuildinPeriod);
        // Anything but a full period, whether an error or a short write, ends the clip after one
        // diagnostic line, and the function still returns 0.
        if (written != int(kBuildinPeriod)) {
            printf("%dms pcm_write i=%d pcm=%p buf=%p in_fr=%d -> fr=%d\n", int(kBuildinPeriod / 48), int(first),
                   static_cast<void*>(p.stream), p.address, int(kBuildinPeriod), written);
            break;
        }
    }
    return 0;
}

int pcm_play_test(int n, char** args) {
    if (n != 4) {
        puts("Wrong number of arguments!");
        return -1;
    }
    Playback p;
    const int index = atoi(args[3]);
    if (!p.configure({uint32_t(atoi(args[1])), uint32_t(atoi(args[2])), kFilePeriod, 8, 0, 4096, 2048, 2048}, __func__,
                     __LINE__)) {
        return -1;
    }
    // Checked before the index is used on kFormatOfIndex, so a word outside 0 to 2 ends the flow
    // instead of reading beyond the formats.
    if (index < 0 || index > 2) {
        puts("wrong third parameter!");
        return -1;
    }
    // configure was given 0 as a placeholder format, so the real one must be in place before open.
    p.config->format = kFormatOfIndex[index];
    if (!p.open(1, PCM_CLIENT_OUT, __func__, __LINE__)) return -1;
    p.file = fopen(args[0], "rb");
    if (p.file == nullptr) {
        VK_FAIL("fopen failed");
        return -1;
    }
    if (!p.allocateBlock(kFilePeriod, __func__, __LINE__)) return -1;
    // Raw PCM has no header to state its length, so the limit is effectively infinite and the end
    // of the file stops playback.
    return playFromFile(&p, pcm_client_frame_to_bytes(p.stream, kFilePeriod), UINT64_MAX, false);
}

int play_wav(int n, char** args) {
    if (n < 1 || n > 2) {
        puts("Wrong number of arguments!");
        return 1;
    }
    Playback p;
    // Channels, rate and format are placeholders until the header has been read; they are filled
    // in just before open.
    if (!p.configure({0, 0, kFilePeriod, 8, 0, 4096, 2048, 2048}, __func__, __LINE__)) return 1;
    const unsigned int device = n == 2 ? unsigned(atoi(args[1])) : 1;
    p.file = fopen(args[0], "rb");
    if (p.file == nullptr) {
        fprintf(stderr, "Unable to open file '%s'\n", args[0]);
        return 1;
    }
    WavInfo wav;
    switch (wav_read_header(p.file, &wav)) {
        case WavRead::ok: break;
        case WavRead::noRiffHeader: puts("failed to read riff_wave_header."); return 1;
        case WavRead::notRiffWave: fprintf(stderr, "Error: '%s' is not a riff/wave file\n", args[0]); return 1;
        case WavRead::noChunkHeader: puts("failed to read chunk_header."); return 1;
        case WavRead::noFormat: puts("failed to read chunk_fmt."); return 1;
        case WavRead::seekFailed: puts("failed to seek file."); return 1;
    }
    // A failed skip over extra format bytes is reported but does not stop playback.
    if (wav.formatSkipFailed) fprintf(stderr, "stream pointer error\n");
    const WavFormat& f = wav.format;
    printf("audio_format:%d\n", f.audio_format);
    printf("num_channels:%d\n", f.num_channels);
    printf("sample_rate:%d\n", f.sample_rate);
    printf("byte_rate:%d\n", f.byte_rate);
    printf("block_align:%d\n", f.block_align);
    printf("bits_per_sample:%d\n", f.bits_per_sample);
    uint32_t code = 0;
    if (f.bits_per_sample == 16) {
        code = PCM_CLIENT_FORMAT_S16_LE;
    } else if (f.bits_per_sample == 32) {
        code = PCM_CLIENT_FORMAT_S32_LE;
    } else if (f.bits_per_sample == 24) {
        // Guards the division below against a header that states no channels.
        if (f.num_channels == 0) {
            puts("chunk_fmt.num_channels = 0");
            return 1;
        }
        // Tells packed samples from padded ones by the bytes per sample: a stereo block_align of 6
        // gives 3, packed, while 8 gives 4, a 24-bit sample in a 32-bit slot.
        if (f.block_align / f.num_channels == 3) {
            code = PCM_CLIENT_FORMAT_S24_3LE;
            puts("format:PCM_FORMAT_S24_3LE");
        } else {
            code = PCM_CLIENT_FORMAT_S24_LE;
            puts("format:PCM_FORMAT_S24_LE");
        }
    } else {
        puts("chunk_fmt.bits_per_sample is error");
        return 1;
    }
    p.config->channels = f.num_channels;
    p.config->rate = f.sample_rate;
    p.config->format = code;
    if (!p.open(device, PCM_CLIENT_OUT, __func__, __LINE__) || !p.allocateBlock(kFilePeriod, __func__, __LINE__)) return 1;
    // The data chunk ends the audio: what follows it (LIST, id3 ...) is not played.
    return playFromFile(&p, pcm_client_frame_to_bytes(p.stream, kFilePeriod), wav.dataBytes, false) == 0 ? 0 : 1;
}

// Does no more than set the flag. The block being written is finished first, because the loop
// looks at the flag before each read.
void playback_signal_handler(int) { gPlaybackStopped = 1; }

// Borrows `file`, already positioned at the audio data, and leaves closing it to the caller on
// every path.
int play_sample(FILE* file, unsigned int device, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t periodSize,
                uint32_t periodCount, uint32_t dataBytes) {
    uint32_t code = 0;
    if (bits == 16) {
        code = PCM_CLIENT_FORMAT_S16_LE;
    } else if (bits == 32) {
        code = PCM_CLIENT_FORMAT_S32_LE;
    } else if (bits == 24) {
        code = PCM_CLIENT_FORMAT_S24_3LE;
    } else {
        printf("%u bits is not supported.\n", bits);
        return -1;
    }
    Playback p;
    if (!p.configure({channels, rate, periodSize, periodCount, code, periodSize, 0, 0}, __func__, __LINE__) ||
        !p.open(device, PCM_CLIENT_OUT, __func__, __LINE__) ||
        !p.allocateBlock(periodSize * periodCount, __func__, __LINE__)) {
        return -1;
    }
    // Handed over only after the setup has succeeded, so the early returns above cannot close the
    // caller's file.
    p.file = file;
    // One block spans the whole ring: the defaults give 1024 * 4 = 4096 frames, or 16384 bytes for
    // 16-bit stereo.
    const int result = playFromFile(&p, pcm_client_frame_to_bytes(p.stream, periodSize * periodCount), dataBytes, true);
    // Without this, ~Playback would close the file and tinyplay_wav would then close it a second
    // time.
    p.file = nullptr;  // the caller's
    return result;
}

int tinyplay_wav(int n, char** args) {
    // n includes the option word in args[0], so 2 means that a file name is present.
    if (n < 2) {
        fprintf(stderr, "Usage: %s file.wav [-D card] [-d device] [-p period_size] [-n n_periods] \n", args[0]);
        return 1;
    }
    printf("argv[0]:%s\n", args[0]);
    // Cleared before the handlers are installed, so a signal arriving from then on is not wiped
    // out.
    gPlaybackStopped = 0;
    signal(SIGINT, playback_signal_handler);
    signal(SIGHUP, playback_signal_handler);
    FILE* file = fopen(args[1], "rb");
    if (file == nullptr) {
        fprintf(stderr, "Unable to open file '%s'\n", args[1]);
        return 1;
    }
    WavInfo wav;
    const WavRead read = wav_read_header(file, &wav);
    const char* failure = nullptr;
    switch (read) {
        case WavRead::ok: break;
        case WavRead::noRiffHeader: failure = "failed to read riff_wave_header"; break;
        case WavRead::notRiffWave: fprintf(stderr, "Error: '%s' is not a riff/wave file\n", args[1]); break;
        case WavRead::noFormat: failure = "failed to read chunk_fmt"; break;
        case WavRead::noChunkHeader:
        case WavRead::seekFailed: failure = "failed to read chunk_header"; break;
    }
    if (read != WavRead::ok) {
        // The notRiffWave case has already printed its own message with the file name and leaves
        // `failure` null.
        if (failure != nullptr) puts(failure);
        fclose(file);
        return 1;
    }
    unsigned int device = 0;
    uint32_t periodSize = 1024;
    uint32_t periodCount = 4;
    // Starts after the option word and the file name. Words that match no option are skipped, and
    // a repeated option keeps its last value.
    for (int i = 2; i < n; ++i) {
        uint32_t* value = nullptr;
        if (strcmp(args[i], "-d") == 0) value = &device;
        if (strcmp(args[i], "-p") == 0) value = &periodSize;
        if (strcmp(args[i], "-n") == 0) value = &periodCount;
        uint32_t card = 0;  // read and not used: card 0 is the DSP's
        if (strcmp(args[i], "-D") == 0) value = &card;
        if (value == nullptr) continue;
        // An option at the very end has no value to read; without this check atoi would receive
        // the closing null.
        if (i + 1 >= n) {
            printf("A parameter is required after %s.\n", args[i]);
            fclose(file);
            return 1;
        }
        *value = uint32_t(atoi(args[++i]));
    }
    // The header reader can report ok without having met a format chunk, so its fields are not
    // used until this has been checked.
    if (!wav.haveFormat) {
        puts("there is no header");
        fclose(file);
        return 1;
    }
    const int result = play_sample(file, device, wav.format.num_channels, wav.format.sample_rate,
                                   wav.format.bits_per_sample, periodSize, periodCount, wav.dataBytes);
    fclose(file);
    return result == 0 ? 0 : 1;
}
