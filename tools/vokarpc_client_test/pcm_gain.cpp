// PCM gain on the DSP: a file in 10 ms chunks through the gain service.
#include <cstdint>
#include <cstdlib>

#include <vokarpc/qvl_pcmgain.h>

#include "conventions.h"
#include "flows.h"

namespace {

bool listed(const QVL_PARAM_LIST& list, int32_t value) {
    // Bounded by the reported count and by the array's own size, so a count larger than the array
    // cannot lead the loop past its end.
    for (int32_t i = 0; i < list.count && i < int32_t(sizeof list.values / sizeof list.values[0]); ++i) {
        if (list.values[i] == value) return true;
    }
    return false;
}

// The service, files and buffers of one run, released whatever was obtained.
struct GainRun {
    void* service = nullptr;
    bool open = false;
    void* in = nullptr;
    void* out = nullptr;
    FILE* input = nullptr;
    FILE* output = nullptr;
    ~GainRun() {
        // Close comes before Destroy, and only for a service whose Open succeeded. Each member
        // starts empty, so an early return from any step releases just what that step had reached.
        if (open) QVL_PCMGAIN_Close(service);
        if (service != nullptr) QVL_PCMGAIN_Destroy(service);
        free(in);
        free(out);
        if (input != nullptr) fclose(input);
        if (output != nullptr) fclose(output);
    }
};

// The service set up for the rate, bit depth, channels and gain; false with the failure line.
bool setUp(GainRun* run, int32_t rate, int32_t bits, int32_t channels, int32_t gain) {
    if (QVL_PCMGAIN_Create(&run->service) != 0) {
        // Cleared so that the destructor does not destroy a service whose creation failed.
        run->service = nullptr;
        puts("Can not create Hifi PCMGAIN service");
        return false;
    }
    QVL_PARAM_LIST list{};
    int result = QVL_PCMGAIN_GetParam(run->service, QVL_PCMGAIN_PARAM_SUPPORTED_RATES, &list);
    if (result != 0) {
        printf("Get supported samplerate fail:%d\n", result);
        return false;
    }
    if (!listed(list, rate)) {
        puts("Invalid sample rate");
        return false;
    }
    // Rate, depth and channels are set before Open and the gain after it; keep this order when
    // adding a parameter.
    if ((result = QVL_PCMGAIN_SetParam(run->service, QVL_PCMGAIN_PARAM_SAMPLE_RATE, &rate)) != 0) {
        printf("Set samplerate fail:%d\n", result);
        return false;
    }
    if ((result = QVL_PCMGAIN_GetParam(run->service, QVL_PCMGAIN_PARAM_SUPPORTED_BITS, &list)) != 0) {
        printf("Failed to get sample bits:%d\n", result);
        return false;
    }
    // A depth like 20 runs as the whole bytes it fills: 16.
    const int32_t depth = bits / 8 * 8;
    // Rounding down matches the chunk size in qvl_pcm_gain_unit_test, which also uses bits / 8: 20
    // gives 2 bytes and a depth of 16, while 24 stays 24.
    if (!listed(list, depth)) {
        puts("Invalid bit depth");
        return false;
    }
    if ((result = QVL_PCMGAIN_SetParam(run->service, QVL_PCMGAIN_PARAM_BIT_DEPTH, &depth)) != 0) {
        printf("Failed to set sample bits:%d\n", result);
        return false;
    }
    if ((result = QVL_PCMGAIN_SetParam(run->service, QVL_PCMGAIN_PARAM_CHANNELS, &channels)) != 0) {
        printf("Failed to set channels:%d\n", result);
        return false;
    }
    if ((result = QVL_PCMGAIN_Open(run->service)) != 0) {
        printf("Failed to open PCMGAIN:%d\n", result);
        return false;
    }
    // Marked before the gain is set, so a failure there still closes the service.
    run->open = true;
    if ((result = QVL_PCMGAIN_SetParam(run->service, QVL_PCMGAIN_PARAM_GAIN, &gain)) != 0) {
        printf("Failed to set gain:%d\n", result);
        return false;
    }
    return true;
}

}  // namespace

int qvl_pcm_gain_unit_test(int n, char** args) {
    if (n != 6) {
        puts("Please input sampleRate, bitdepth, channels, gain, input, output");
        return -1;
    }
    const int32_t rate = atoi(args[0]);
    const int32_t bits = atoi(args[1]);
    const int32_t channels = atoi(args[2]);
    const int32_t gain = atoi(args[3]);
    // 10 ms of audio.
    const int64_t chunk = int64_t(rate) * (bits / 8) * channels * 10 / 1000;
    // Catches zero or negative input, including words atoi reads as 0 and depths under 8 bits,
    // before the size reaches malloc.
    if (chunk <= 0) {
        printf("Empty gain chunk: rate=%d bits=%d channels=%d\n", rate, bits, channels);
        return -1;
    }
    GainRun run;
    run.in = malloc(size_t(chunk));
    run.out = malloc(size_t(chunk));
    if (run.in == nullptr || run.out == nullptr) {
        printf("Can not allocate buffer:%p %p\n", run.in, run.out);
        return -1;
    }
    run.input = fopen(args[4], "rb");
    // Opening for "wb" empties an existing output file, even when the service setup below then
    // fails.
    run.output = fopen(args[5], "wb");
    if (run.input == nullptr || run.output == nullptr) {
        printf("Can not open io file:%p %p\n", static_cast<void*>(run.input), static_cast<void*>(run.output));
        return -1;
    }
    if (!setUp(&run, rate, bits, channels, gain)) return -1;
    // Only full chunks are processed; a shorter tail at the end of the file ends the loop and is
    // not written.
    while (fread(run.in, 1, size_t(chunk), run.input) == size_t(chunk)) {
        // The length is given in frames, not bytes: 48000 / 100 = 480 frames, which at 4 bytes
        // each is the 1920-byte chunk.
        const int result = QVL_PCMGAIN_Process(run.service, run.in, run.out, uint32_t(rate / 100));
        if (result != 0) {
            printf("Failed to process PCMGAIN:%d\n", result);
            return -1;
        }
        fwrite(run.out, 1, size_t(chunk), run.output);
    }
    puts("EOF");
    return 0;
}
