// Capture sources, the file-writing reader of a flat buffer and file sizes.
#include "stream_io.h"

#include <tinyalsa/asoundlib.h>

#include <cstdlib>

#include "conventions.h"

namespace {

// Reads audio from a file or a tinyalsa stream, and drains a flat buffer into a file. The caller
// owns the stream, the files and the byte counters; receive_to_file lowers the caller's counter as
// data arrives, so after a failure it still shows what is missing.
constexpr unsigned int kCaptureCard = 0;
constexpr unsigned int kCaptureDevice = 8;
// A frame is 16 samples of 4 bytes, so a period of 128 frames is 8192 bytes and the four periods
// hold 32768.
const pcm_config kCaptureConfig{16, 48000, 128, 4, PCM_FORMAT_S32_LE, 0, 0, 0};

}  // namespace

int capture_source_read(CaptureSource* source, void* buffer, size_t* length) {
    if (source->kind == kCapturePcm) {
        // pcm_read reports 0 or an error, not a byte count, so success leaves length at the full
        // request.
        const int error = pcm_read(source->pcm, buffer, unsigned(*length));
        if (error != 0) {
            printf("/n Errors appears in hw");
            *length = 0;
            return error;
        }
        return 0;
    }
    const size_t got = fread(buffer, 1, *length, source->file);
    // The bytes before the end are valid although the result is -1, so the caller has to use
    // length before it acts on the result.
    if (got < *length) {
        printf("Capture thread reach EOF:%zu\n", got);
        *length = got;
        return -1;
    }
    return 0;
}

void print_capture_config() {
    printf("ch=%d rate=%d period=%dx%d format=%d thr=%d,%d,%d card=%d device=%d\n", kCaptureConfig.channels,
           kCaptureConfig.rate, kCaptureConfig.period_size, kCaptureConfig.period_count, int(kCaptureConfig.format),
           kCaptureConfig.start_threshold, kCaptureConfig.stop_threshold, kCaptureConfig.silence_threshold,
           kCaptureCard, kCaptureDevice);
}

struct pcm* open_capture_stream() {
    struct pcm* stream = pcm_open(kCaptureCard, kCaptureDevice, PCM_IN, &kCaptureConfig);
    if (stream == nullptr) {
        puts("failed to open pcm");
        return nullptr;
    }
    // tinyalsa can hand back an object for a failed open; its error text has to be read before
    // pcm_close.
    if (!pcm_is_ready(stream)) {
        printf("pcm is not ready:%s\n", pcm_get_error(stream));
        pcm_close(stream);
        return nullptr;
    }
    return stream;
}

bool file_size(FILE* file, uint64_t* bytes) {
    if (fseek(file, 0, SEEK_END) != 0) {
        VK_FAIL("fseek failed");
        return false;
    }
    const long end = ftell(file);
    if (end < 0 || fseek(file, 0, SEEK_SET) != 0) {
        VK_FAIL("fseek failed");
        return false;
    }
    *bytes = uint64_t(end);
    return true;
}

int receive_to_file(QVL_FLATBUF_HANDLE flat, FILE* out, uint64_t* remaining, int waitMs, const char* name,
                    aprofiler_timestamp* stamps, int stampCount) {
    char* buffer = static_cast<char*>(malloc(kLoopChunk));
    if (buffer == nullptr) {
        VK_FAIL("malloc failed");
        return -1;
    }
    int result = 0;
    int failed = 0;
    int reads = 0;
    while (*remaining > 0) {
        const uint32_t want = *remaining < kLoopChunk ? uint32_t(*remaining) : kLoopChunk;
        const int got = QVL_FLATBUF_Read(flat, buffer, want, waitMs);
        // Failed reads are stamped too, so the index counts reads, not chunks written.
        if (reads < stampCount) aprofiler_get_cur_timestamp(&stamps[reads]);
        ++reads;
        if (got < 0) {
            // A DSP that has closed its end sends nothing more: give up rather than wait forever.
            if (++failed >= kMaxFailedReads) {
                VK_FAIL_ARGS("%s: %d reads failed in a row, %llu bytes not received", name, failed,
                             static_cast<unsigned long long>(*remaining));
                result = -1;
                break;
            }
            continue;
        }
        // A read that is not negative, even one of 0 bytes, ends the row of failures.
        failed = 0;
        fwrite(buffer, 1, size_t(got), out);
        *remaining -= uint64_t(got);
    }
    free(buffer);
    return result;
}
