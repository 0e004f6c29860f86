// Capture from the DSP's PCM service: to a raw file ("dspcap") and tinycap's way to WAV files,
// optionally a few seconds out of every interval. Audio comes through one shared block: read by
// its DSP address, invalidated, taken at the tool's address.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <tvhost/runtime.h>
#include <vokarpc/pcm_client.h>
#include <vokarpc/qvl_mem.h>

#include "client_stream.h"
#include "conventions.h"
#include "flows.h"
#include "optparse.h"
#include "wav_header.h"

namespace {

// Records PCM from the DSP in two ways. pcm_capture_test takes positional arguments and writes raw
// frames; capture_wav parses options, leaves room for a WAV header and hands the open file to
// capture_sample, which reads until gCapturing is cleared or a read or file step fails. Both need
// the stream configured, opened and given its block before the first read. A WAV header is written
// last, once the frame count is known. With -m set, capture_sample takes over the file and nulls
// the caller's pointer, which tells capture_wav that nothing is left to close.
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 192000;
constexpr int kMaxDevice = 10;
const char kIntervalFileName[] = "/data/loopback%d.wav";

// Shared by the signal handler and the capture loop, hence volatile sig_atomic_t. capture_wav sets
// it; the handler or the -t limit clears it.
volatile sig_atomic_t gCapturing = 0;

// Used as a format string whose one %s is the program name, so a literal percent sign added here
// must be doubled.
const char kTinycapUsage[] =
    "Usage: %s {file.wav | --} [-d device] [-c channels] [-r rate] [-b bits] [-p period_size] [-n n_periods] "
    "[-t time_in_seconds] [-f flag 0 block, 1 nonblock]\n\n[-i capture time interval] [-m capture data time]"
    "vokarpc_client_test --tinycap /data/loopback.wav -d 11 -c 11 -r 48000 -t 30 -i 10 -m 5run 30s, and record 5s "
    "every 10sUse -- for filename to send raw PCM to stdout\n";

}  // namespace

// An unknown code is printed and gives 0, which is not a valid width.
int pcm_format_to_bits(int code) {
    switch (code) {
        case 0:
        case 2: return 16;
        case 3:
        case 4:
        case 7:
        case 8: return 32;
        case 5:
        case 6: return 24;
        default: printf("unknown format=%d\n", code); return 0;
    }
}

// Arguments in order: seconds, period in ms, channels, rate, format index, device, file and
// optionally block or nonblock. The numbers are checked before the file is opened, so a bad one
// does not truncate an existing recording.
int pcm_capture_test(int n, char** args) {
    if (n != 7 && n != 8) {
        printf("Invalid param number:%d\n", n);
        return -1;
    }
    const int seconds = atoi(args[0]);
    const int chunkMs = atoi(args[1]);
    const int channels = atoi(args[2]);
    const int rate = atoi(args[3]);
    const int format = atoi(args[4]);
    const int device = atoi(args[5]);
    if (channels < 1 || channels > kMaxChannels) {
        printf("Not supported channel:%d\n", channels);
        return -1;
    }
    if (rate < 1 || rate > kMaxRate) {
        printf("Not supported rate:%d\n", rate);
        return -1;
    }
    // The value indexes kFormatOfIndex further down, so this check must stay ahead of configure.
    if (format < 0 || format > 2) {
        printf("Not supported format:%d\n", format);
        return -1;
    }
    if (device < 0 || device > kMaxDevice) {
        printf("Not supported device:%d\n", device);
        return -1;
    }
    // A period of chunkMs * (rate / 1000) frames: empty below 1 kHz or with 0 ms.
    const uint32_t period = uint32_t(chunkMs > 0 ? chunkMs : 0) * uint32_t(rate / 1000);
    // The rate is cut to whole kHz first: 20 ms at 44100 Hz is 20 * 44 = 880 frames, not 882. A
    // period of 0 must stop here, since the read loop would then make no progress and not end.
    if (period == 0) {
        printf("Empty capture period: chunkMs=%d rate=%d\n", chunkMs, rate);
        return -1;
    }
    FILE* file = fopen(args[6], "wb");
    if (file == nullptr) {
        puts("failed to open captured pcm file");
        return -1;
    }
    unsigned int flags = PCM_CLIENT_IN;
    if (n == 8) {
        if (strcasecmp(args[7], "nonblock") == 0) {
            flags = PCM_CLIENT_IN | PCM_CLIENT_NONBLOCK;
        } else if (strcasecmp(args[7], "block") != 0) {
            puts("fail to parse option: [block,nonblock]");
            fclose(file);
            return -1;
        }
    }
    ClientStream c;
    if (!c.configure({uint32_t(channels), uint32_t(rate), period, 4, kFormatOfIndex[format], 1024, 2048, 2048}, __func__,
                     __LINE__) ||
        !c.open(unsigned(device), flags, __func__, __LINE__) || !c.allocateBlock(period, __func__, __LINE__)) {
        fclose(file);
        return -1;
    }
    const uint32_t address = c.dspAddress();
    // A negative duration counts as 0 and records nothing. The product needs 64 bits: 30000 s at
    // 192000 Hz is 5,760,000,000 frames.
    const uint64_t total = uint64_t(seconds > 0 ? seconds : 0) * uint64_t(rate);
    uint64_t captured = 0;
    int failed = 0;
    int result = 0;
    // Reading stops when less than a full period is left: 1 s at 44100 Hz with 880-frame periods
    // ends at 44000 frames.
    while (captured + period <= total) {
        const int frames = pcm_client_readi(c.stream, address, period);
        if (frames < 0) {
            // Failures count only in a row, as a good read sets the counter back to 0. A failed
            // read adds nothing to captured.
            if (++failed >= kMaxFailedReads) {
                VK_FAIL_ARGS("pcm_client_readi failed %d times in a row: %d", failed, frames);
                result = -1;
                break;
            }
            continue;
        }
        failed = 0;
        // A short read (non-blocking) brings fewer frames: only those are written.
        const uint32_t bytes = pcm_client_frame_to_bytes(c.stream, uint32_t(frames));
        QVL_MEM_Invalidate(c.block, bytes);
        fwrite(c.address, 1, bytes, file);
        captured += uint64_t(frames);
    }
    fclose(file);
    return result;
}

// Only clears the flag, so the loop ends after the read in progress and the header can still be
// written.
void capture_signal_handler(int) { gCapturing = 0; }

namespace {

struct TinycapOptions {
    unsigned int device = 0;
    unsigned int channels = 2;
    unsigned int rate = 48000;
    unsigned int bits = 16;
    unsigned int periodSize = 1024;
    unsigned int periodCount = 4;
    // About 194 days, so without -t a capture in practice runs until a signal or a failed read.
    unsigned int seconds = 16777215;
    unsigned int flag = 0;
    unsigned int fileSeconds = 0;      // -m: 0 keeps one file
    unsigned int intervalSeconds = 0;  // -i
};

// The file being recorded in interval mode; its header is written when it is closed.
struct IntervalFile {
    FILE* file = nullptr;
    uint64_t frames = 0;
};

void finishFile(IntervalFile* f, const TinycapOptions& o, unsigned int bits) {
    // During a pause no file is open, so the call after the loop may find nothing to finish.
    if (f->file == nullptr) return;
    if (f->file != stdout) {
        wav_write_header(f->file, o.channels, o.rate, bits, uint32_t(f->frames));
        fclose(f->file);
    }
    f->file = nullptr;
    f->frames = 0;
}

}  // namespace

// Returns the frames captured. In interval mode the named file becomes the first of the files
// and is closed here (*out then null).
uint64_t capture_sample(FILE** out, const TinycapOptions& o, uint32_t code) {
    // The loop divides by the rate. Returning here, or below when stream setup fails, leaves *out
    // untouched, so the caller still has to close the file, even in interval mode.
    if (o.rate == 0) return 0;
    printf("open device:%d\n", o.device);
    printf("channel:%d\n", o.channels);
    printf("rate:%d\n", o.rate);
    printf("format:%d\n", code);
    printf("period_size:%d\n", o.periodSize);
    printf("period_count:%d\n", o.periodCount);
    const unsigned int bits = unsigned(pcm_format_to_bits(int(code)));
    // The failure lines name this function, as tinycap's own did.
    ClientStream c;
    const unsigned int flags = o.flag == 1 ? PCM_CLIENT_IN | PCM_CLIENT_NONBLOCK : PCM_CLIENT_IN;
    if (!c.configure({o.channels, o.rate, o.periodSize, o.periodCount, code, o.periodSize * o.periodCount / 2, 0, 0},
                     __func__, __LINE__) ||
        !c.open(o.device, flags, __func__, __LINE__) || !c.allocateBlock(o.periodSize, __func__, __LINE__)) {
        return 0;
    }
    const uint32_t address = c.dspAddress();
    const bool intervals = o.fileSeconds != 0;
    IntervalFile current{*out, 0};
    if (intervals) *out = nullptr;
    bool recording = true;
    int nextFile = 1;
    uint64_t total = 0;
    uint64_t intervalFrames = 0;
    while (gCapturing) {
        const int frames = pcm_client_readi(c.stream, address, o.periodSize);
        if (frames < 0) break;
        total += uint64_t(frames);
        // Clearing the flag instead of breaking lets this last read still be written. With -t 1 at
        // 48000 Hz and 1024-frame periods, read 47 brings the total to 48128 and ends the run.
        // Frames read during pauses count too.
        if (total / o.rate >= o.seconds) gCapturing = 0;
        const uint32_t bytes = pcm_client_frame_to_bytes(c.stream, uint32_t(frames));
        QVL_MEM_Invalidate(c.block, bytes);
        if (recording && current.file != nullptr) {
            // The block holds one period, so a larger count must not reach fwrite.
            if (uint32_t(frames) > o.periodSize || fwrite(c.address, 1, bytes, current.file) != bytes) {
                fprintf(stderr, "Error capturing sample\n");
            }
            current.frames += uint64_t(frames);
        }
        if (!intervals) continue;
        // With -m 5 at 48000 Hz and 1024-frame periods, the limit of 240000 is first passed by
        // read 235, so the file holds 240640 frames.
        if (current.file != nullptr && current.frames > uint64_t(o.fileSeconds) * o.rate) {
            finishFile(&current, o, bits);
            recording = false;
        }
        // Counts while recording and while paused, so -i is the distance between the starts of two
        // files, not the length of the pause. With -i 10 in the same example, the next file opens
        // after read 469. If -i is shorter than -m, the file is still open at that point and
        // simply goes on.
        intervalFrames += uint64_t(frames);
        if (intervalFrames > uint64_t(o.intervalSeconds) * o.rate) {
            intervalFrames = 0;
            recording = true;
            // The next file is opened when recording resumes, so a run that ends during a
            // pause leaves no empty file behind.
            if (current.file == nullptr && gCapturing) {
                // The name fits: 18 fixed characters, up to 10 digits and the terminator make 29.
                char name[30];
                snprintf(name, sizeof name, kIntervalFileName, nextFile++);
                current = IntervalFile{fopen(tvhost::mapPath(name).c_str(), "wb"), 0};
                if (current.file == nullptr) {
                    VK_FAIL("fopen failed");
                    break;
                }
                // Frames start behind the space kept for the header. After a failed seek,
                // finishFile below still closes the file.
                if (fseek(current.file, kWavHeaderBytes, SEEK_SET) != 0) {
                    VK_FAIL("fseek failed");
                    break;
                }
                printf("save file name:%s\n", name);
            }
        }
    }
    if (intervals) finishFile(&current, o, bits);
    return total;
}

int capture_wav(int n, char** args) {
    if (n < 2) {
        fprintf(stderr, kTinycapUsage, "vokarpc_client_test --tinycap");
        return -1;
    }
    FILE* file = stdout;
    if (strcmp(args[1], "--") != 0) {
        file = fopen(args[1], "wb");
        if (file == nullptr) {
            fprintf(stderr, "Unable to create file '%s'\n", args[1]);
            return -1;
        }
    }
    auto closeFile = [&] {
        if (file != stdout) fclose(file);
    };
    printf("argv[0]:%s\n", args[0]);
    TinycapOptions o;
    struct optparse parser;
    // No count is passed, so args must end with a null pointer.
    optparse_init(&parser, args);
    for (int letter; (letter = optparse(&parser, "c:r:b:p:d:n:t:f:m:i:")) != -1;) {
        // Text that is not a number becomes 0; a rate of 0 is then refused by capture_sample.
        const unsigned int value = parser.optarg != nullptr ? unsigned(atoi(parser.optarg)) : 0;
        switch (letter) {
            case 'c': o.channels = value; break;
            case 'r': o.rate = value; break;
            case 'b': o.bits = value; break;
            case 'p': o.periodSize = value; break;
            case 'd':
                o.device = value;
                printf("device1:%d\n", o.device);
                break;
            case 'n': o.periodCount = value; break;
            case 't': o.seconds = value; break;
            case 'f': o.flag = value; break;
            case 'm': o.fileSeconds = value; break;
            case 'i': o.intervalSeconds = value; break;
            default:
                fprintf(stderr, "%s\n", parser.errmsg);
                closeFile();
                return 1;
        }
    }
    uint32_t code = 0;
    if (o.bits == 16) {
        code = PCM_CLIENT_FORMAT_S16_LE;
    } else if (o.bits == 32) {
        code = PCM_CLIENT_FORMAT_S32_LE;
    } else if (o.bits == 24) {
        code = PCM_CLIENT_FORMAT_S24_3LE;
    } else {
        printf("%u bits is not supported.\n", o.bits);
        closeFile();
        return -1;
    }
    if (file != stdout && fseek(file, kWavHeaderBytes, SEEK_SET) != 0) fprintf(stderr, "stream pointer error\n");
    // Set before the handlers are installed; the other way round, an early signal's 0 would be
    // overwritten and the stop lost.
    gCapturing = 1;
    signal(SIGINT, capture_signal_handler);
    signal(SIGHUP, capture_signal_handler);
    // Noted now because file may be null after the call.
    const bool toStdout = file == stdout;
    const uint64_t frames = capture_sample(&file, o, code);
    if (!toStdout) printf("Captured %u frames\n", unsigned(frames));
    // With -m set, file is non-null here for a named file only if setup failed; it is then closed
    // without a header.
    if (file != nullptr && file != stdout) {
        // One file: its header now holds every frame captured.
        const bool written =
            o.fileSeconds != 0 || wav_write_header(file, o.channels, o.rate, unsigned(pcm_format_to_bits(int(code))), unsigned(frames));
        fclose(file);
        if (!written) return -1;
    }
    return 0;
}
