// The DSPs' own PCM channels, read by one thread per DSP; with both, the flow compares when their
// chunks arrived.
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <vokarpc/aprofiler.h>
#include <vokarpc/qvl_pcm.h>
#include <vokarpc/xaudio_ipc.h>

#include "conventions.h"
#include "flows.h"

namespace {

// Turns nine words into two reader records, starts one thread for each DSP asked for, and compares
// their arrival times afterwards. A thread opens its own channel, reads fixed chunks until its
// byte count is used up, stamps the early reads as they return and writes the data to its own
// file. The threads need no lock: the main thread fills a record before its thread starts and
// reads the results after the join. In single mode the other reader keeps 0 chunks, so the
// comparison covers none.
constexpr int kStamps = 512;

}  // namespace

struct QvlPcmReader {
    int dsp = 0;
    int device = 0;
    FILE* out = nullptr;
    int channels = 0;
    int rate = 0;
    int sampleBytes = 0;
    int chunkMs = 0;
    int seconds = 0;
    // stamps[i] belongs to read i and is taken even when that read fails, whereas chunks counts
    // full reads, so indexes below both chunks and kStamps hold real stamps.
    aprofiler_timestamp stamps[kStamps] = {};
    int chunks = 0;
};

void thread_qvl_pcm_test(QvlPcmReader* r) {
    // The division comes first, so the period is whole frames per millisecond times chunkMs: 48000
    // Hz and 10 ms give 480 frames. The chunk size below divides in the same way to match it.
    const qvl_pcm_config config{uint32_t(r->channels), uint32_t(r->rate), uint32_t(r->rate / 1000 * r->chunkMs), 4, 1};
    void* channel = QVL_PCM_Open(r->dsp, r->device, 0, &config);
    if (channel == nullptr) {
        VK_FAIL("QVL_PCM_Open failed");
        return;
    }
    const uint64_t chunk = uint64_t(r->channels) * r->sampleBytes * r->chunkMs * (r->rate / 1000);
    void* buffer = malloc(size_t(chunk));
    if (buffer == nullptr) {
        VK_FAIL("malloc failed");
        QVL_PCM_Close(channel);
        return;
    }
    uint64_t remaining = uint64_t(r->channels) * r->sampleBytes * r->rate * uint64_t(r->seconds);
    int reads = 0;
    while (remaining > 0) {
        // The last read asks just for the rest, since the total need not be a multiple of the
        // chunk.
        const uint32_t want = uint32_t(remaining < chunk ? remaining : chunk);
        const int got = QVL_PCM_Read(channel, buffer, want);
        if (reads < kStamps) aprofiler_get_cur_timestamp(&r->stamps[reads]);
        ++reads;
        // A short read ends the thread without writing its bytes or counting the chunk.
        if (got != int(want)) {
            printf("QVL_PCM_Read something wrong:%d\n", got);
            break;
        }
        fwrite(buffer, 1, want, r->out);
        ++r->chunks;
        remaining -= want;
    }
    QVL_PCM_Close(channel);
    free(buffer);
    puts("Exit thread_qvl_pcm_test");
}

int qvl_pcm_test(int n, char** args) {
    if (n == 0) {
        printf("Invalid argc %d\n", n);
        return -1;
    }
    const bool dual = strcmp(args[0], "dual") == 0;
    if ((!dual && strcmp(args[0], "single") != 0) || n != 9) {
        printf("Invalid parameter %s %d\n", args[0], n);
        return -1;
    }
    QvlPcmReader readers[2];
    for (int dsp = 0; dsp < 2; ++dsp) {
        QvlPcmReader& r = readers[dsp];
        r.dsp = dsp;
        r.seconds = atoi(args[1]);
        r.chunkMs = atoi(args[2]);
        r.channels = atoi(args[3]);
        r.rate = atoi(args[4]);
        r.sampleBytes = atoi(args[5]);
        r.device = atoi(args[6]);
    }
    bool run[2] = {true, true};
    const char* outputs[2] = {args[7], args[8]};
    // Dual mode takes two output files here; single mode takes the DSP and then its file.
    if (!dual) {
        const int dsp = str2hifiId(args[7]);
        if (dsp != 0 && dsp != 1) {
            printf("Invalid card:%d\n", dsp);
            return -1;
        }
        run[0] = dsp == 0;
        run[1] = dsp == 1;
        outputs[dsp] = args[8];
    }
    // Both records were filled from the same words, so checking one covers both.
    const QvlPcmReader& shape = readers[0];
    // One chunk is chunkMs of frames at rate / 1000 frames a millisecond: none below 1 kHz.
    if (shape.chunkMs <= 0 || shape.rate < 1000 || shape.channels <= 0 || shape.sampleBytes <= 0) {
        printf("Empty chunk: chunkMs=%d rate=%d channels=%d sampleBytes=%d\n", shape.chunkMs, shape.rate, shape.channels,
               shape.sampleBytes);
        return -1;
    }
    std::thread threads[2];
    int result = 0;
    for (int dsp = 0; dsp < 2 && result == 0; ++dsp) {
        if (!run[dsp]) continue;
        readers[dsp].out = fopen(outputs[dsp], "wb");
        if (readers[dsp].out == nullptr) {
            printf("Failed to open file %s\n", outputs[dsp]);
            result = -1;
            break;
        }
        threads[dsp] = std::thread(thread_qvl_pcm_test, &readers[dsp]);
    }
    // A thread that did start is joined even after a failed open, and before fclose, because it
    // writes to out and points into readers.
    for (int dsp = 0; dsp < 2; ++dsp) {
        if (threads[dsp].joinable()) threads[dsp].join();
        if (readers[dsp].out != nullptr) fclose(readers[dsp].out);
    }
    if (result != 0) return result;
    // Only chunks both readers read can be compared.
    int count = readers[0].chunks < readers[1].chunks ? readers[0].chunks : readers[1].chunks;
    if (count > kStamps) count = kStamps;
    int maxDelay = 0;
    int maxIndex = 0;
    for (int i = 0; i < count; ++i) {
        const aprofiler_timestamp& a = readers[0].stamps[i];
        const aprofiler_timestamp& b = readers[1].stamps[i];
        const int delay = int(aprofiler_msec_duration(&a, &b) + aprofiler_msec_duration(&b, &a));
        // Strictly greater keeps the first index among equal delays.
        if (delay > maxDelay) {
            maxDelay = delay;
            maxIndex = i;
        }
    }
    printf("total frame number:%d, max delay:%d, the frame index of max delay:%d\n", count, maxDelay, maxIndex);
    return 0;
}
