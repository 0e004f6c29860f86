// The DSP's microphone processing client: raw and processed data read by two threads into dumps.
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <tvhost/runtime.h>
#include <vokarpc/pcm_process_client.h>

#include "conventions.h"
#include "flows.h"

namespace {

// Opens one microphone processing client and drains its raw and its processed stream at the same
// time, each on a thread with a ProReader of its own. The expected byte counts are worked out
// beforehand from duration, channels, rate and sample size, and each reader runs until its count
// is used up. The two readers share the client handle, so it is closed after both threads have
// been joined.
constexpr size_t kNameBytes = 128;
constexpr int64_t kProcessedRate = 16000;
constexpr uint32_t kPeriod = 256;

}  // namespace

struct ProReader {
    uintptr_t client = 0;
    int stream = 0;
    // The name shown in messages; path can differ from it, as the default names are mapped before
    // they are opened.
    char name[kNameBytes] = {};
    std::string path;  // where the dump is written
    int64_t expected = 0;
};

namespace {

// Takes a buffer, writes it and hands it back until expected reaches 0. Each buffer obtained goes
// back through pcm_process_client_qbuf, including one that is not written.
void readStream(ProReader* r, const char* finishLine) {
    FILE* out = fopen(r->path.c_str(), "wb");
    if (out == nullptr) {
        printf("failed to open %s file\n", r->name);
        return;
    }
    printf("open %s successful.\n", r->name);
    while (r->expected > 0) {
        pcm_process_buffer buffer{};
        const int result = pcm_process_client_dqbuf(r->client, &buffer, 0, r->stream);
        if (result < 0) {
            VK_FAIL_ARGS("pcm_process_client_dqbuf failed:%d", result);
            break;
        }
        // A buffer longer than what is still expected is returned unwritten and ends the loop, so
        // the dump never exceeds the expected size.
        if (int64_t(buffer.length) > r->expected) {
            pcm_process_client_qbuf(r->client, &buffer, r->stream);
            break;
        }
        if (buffer.length > 0) fwrite(buffer.data, 1, buffer.length, out);
        r->expected -= int64_t(buffer.length);
        pcm_process_client_qbuf(r->client, &buffer, r->stream);
    }
    // The number printed is what was still expected at the end, 0 when the full amount arrived.
    printf(finishLine, int(r->expected));
    fclose(out);
}

}  // namespace

void pro_read_dsp_rawdata(ProReader* r) { readStream(r, "dsp_read_rawdata_finish_rdLen:%d\n"); }

void pro_read_dsp_processeddata(ProReader* r) { readStream(r, "dsp_read_processeddata_finish_rdLen:%d\n"); }

int dsp_pro_pcm(int n, char** args) {
    if (n != 4 && n != 5) {
        printf("Invalid param number:%d\n", n);
        return -1;
    }
    const int seconds = atoi(args[0]);
    const int channels = atoi(args[1]);
    const int rate = atoi(args[2]);
    const int index = atoi(args[3]);
    uint32_t code = 0;
    int sampleBytes = 0;
    if (index == 0) {
        code = PCM_CLIENT_FORMAT_S32_LE;
        sampleBytes = 4;
    } else if (index == 1) {
        code = PCM_CLIENT_FORMAT_S16_LE;
        sampleBytes = 2;
    } else {
        printf("Not supported format:%d\n", index);
        return -1;
    }
    ProReader raw;
    ProReader processed;
    raw.stream = PCM_PROCESS_STREAM_RAW;
    processed.stream = PCM_PROCESS_STREAM_PROCESSED;
    if (n == 5) {
        const int rawLength = snprintf(raw.name, kNameBytes, "%sraw_data", args[4]);
        const int processedLength = snprintf(processed.name, kNameBytes, "%sprocess_data", args[4]);
        // snprintf returns the length it needed without the terminator, so 128 or more means a
        // truncated name. With the 12 characters of "process_data" the prefix may have up to 115.
        if (rawLength >= int(kNameBytes) || processedLength >= int(kNameBytes)) {
            printf("File prefix too long, the dump names must fit %zu bytes: %s\n", kNameBytes, args[4]);
            return -1;
        }
        raw.path = raw.name;
        processed.path = processed.name;
    } else {
        strcpy(raw.name, "/data/pro_dsp_rawdata");
        strcpy(processed.name, "/data/pro_dsp_processeddata");
        raw.path = tvhost::mapPath(raw.name);
        processed.path = tvhost::mapPath(processed.name);
    }
    // Widened before multiplying, so long recordings do not overflow int. Eight channels at 16000
    // Hz with 4 bytes for 10 seconds give 5120000 bytes, and the processed stream below 4 *
    // (128000 - 32000) * 10 = 3840000.
    raw.expected = int64_t(channels) * rate * sampleBytes * seconds;
    // Processed data: 16000 Hz, two channels fewer; nothing to expect below two channels.
    processed.expected = channels < 2 ? 0 : int64_t(sampleBytes) * (channels * kProcessedRate - 2 * kProcessedRate) * seconds;
    const pcm_client_config config{uint32_t(channels), uint32_t(rate), kPeriod, 4, code, 1024, 2048, 2048};
    const uintptr_t client = pcm_process_client_open(0, 3, PCM_CLIENT_IN, &config);
    if (client == 0) {
        puts("pcm client open fail");
        return -1;
    }
    raw.client = client;
    processed.client = client;
    std::thread rawThread(pro_read_dsp_rawdata, &raw);
    std::thread processedThread(pro_read_dsp_processeddata, &processed);
    rawThread.join();
    processedThread.join();
    pcm_process_client_close(client);
    return 0;
}
