// The two resampler flows: 16-bit mono files through the DSP's sample-rate converter and through
// its voice resampler.
#include <cstdint>
#include <cstdlib>

#include <vokarpc/qvl_resampler.h>

#include "conventions.h"
#include "flows.h"

namespace {

// Feeds a raw file chunk by chunk through a DSP resampler and writes the result to a second file.
// Both flows open the files, create the resampler, allocate one input and one output buffer sized
// by the rate ratio, then repeat read, convert and write. They stop at the first read that is not
// a full chunk, so a shorter tail is not converted. The files close themselves on return, while
// the buffers and the resampler are freed by hand at the end.
constexpr uint32_t kSrcInputBytes = 2048;
constexpr int kSrcInputSamples = kSrcInputBytes / 2;
// The voice resampler works on 96 bytes per kHz of input rate.
constexpr int kVoiceBytesPerKhz = 96;
constexpr int kMinVoiceRate = 1000;

// Needs to be declared before the opens, so that a return after a failed second open still closes
// the first file.
struct Files {
    FILE* in = nullptr;
    FILE* out = nullptr;
    ~Files() {
        if (in != nullptr) fclose(in);
        if (out != nullptr) fclose(out);
    }
};

}  // namespace

int qvl_s16leresampler(int n, char** args) {
    const int inRate = atoi(args[0]);
    // The input rate divides the output size below, so 0 has to leave here.
    if (inRate == 0) return 0;
    const int outRate = atoi(args[1]);
    Files files;
    files.in = fopen(args[2], "rb");
    if (files.in == nullptr) {
        puts("input file open failed");
        return -1;
    }
    files.out = fopen(args[3], "wb");
    if (files.out == nullptr) {
        puts("Output file open failed");
        return -1;
    }
    QVL_SRC_HANDLE resampler = QVL_SRCS16LE_Init(inRate, outRate, 1);
    if (resampler == nullptr) {
        VK_FAIL("QVL_SRCS16LE_Init failed");
        return -1;
    }
    const int64_t outBytes = int64_t(outRate) * kSrcInputBytes / inRate;
    int16_t* in = static_cast<int16_t*>(malloc(kSrcInputBytes));
    // At least one byte is asked for, since calloc may return null for size 0 and that would pass
    // for a failed allocation.
    int16_t* out = static_cast<int16_t*>(calloc(1, size_t(outBytes > 0 ? outBytes : 1)));
    if (in == nullptr || out == nullptr) {
        VK_FAIL("malloc failed");
    } else {
        while (fread(in, 1, kSrcInputBytes, files.in) == kSrcInputBytes) {
            QVL_SRCS16LE_Exec(resampler, out, int(outBytes / 2), in, kSrcInputSamples);
            fwrite(out, 1, size_t(outBytes), files.out);
        }
        puts("EOF");
    }
    free(in);
    free(out);
    QVL_SRCS16LE_DeInit(resampler);
    return 0;
}

int qvl_rsp_unit_test(int n, char** args) {
    int inRate = 48000;
    int outRate = 16000;
    // Rates are taken only when exactly four words are given; otherwise 48000 to 16000 stays.
    if (n == 4) {
        inRate = atoi(args[2]);
        outRate = atoi(args[3]);
        if (inRate == 0) return -1;
    }
    // Below 1 kHz a chunk of (inRate / 1000) * 96 bytes is empty.
    if (inRate < kMinVoiceRate) {
        printf("Not supported input rate:%d, at least %d\n", inRate, kMinVoiceRate);
        return -1;
    }
    Files files;
    files.in = fopen(args[0], "rb");
    if (files.in == nullptr) {
        printf("Open input file failure %s\n", args[0]);
        return -1;
    }
    puts("Open voice file");
    files.out = fopen(args[1], "wb");
    if (files.out == nullptr) {
        printf("Open output file failure %s\n", args[1]);
        return -1;
    }
    puts("Open output file");
    const int64_t inBytes = int64_t(inRate / 1000) * kVoiceBytesPerKhz;
    // The output chunk has to be a whole number of bytes. From 48000 to 16000, 4608 bytes become
    // 1536; from 44100 to 16000, a chunk of 4224 bytes leaves a remainder and is refused.
    if ((inBytes * outRate) % inRate != 0) {
        puts("silk resampler does not support the case");
        return -1;
    }
    const int64_t outBytes = inBytes * outRate / inRate;
    void* resampler = qvl_resampler_init(inRate, outRate);
    if (resampler == nullptr) {
        puts("Initialize resampler failure");
        return -1;
    }
    printf("Init resampler hdl=%p\n", resampler);
    int result = 0;
    void* in = malloc(size_t(inBytes));
    void* out = malloc(size_t(outBytes > 0 ? outBytes : 1));
    if (in == nullptr || out == nullptr) {
        VK_FAIL("malloc failed");
        result = -1;
    } else {
        while (fread(in, 1, size_t(inBytes), files.in) == size_t(inBytes)) {
            const int error = qvl_resampler(resampler, out, in, uint32_t(inBytes));
            // The failing chunk is not written, but the output of earlier chunks stays in the
            // file.
            if (error != 0) {
                printf("resampler encountered error:0x%x\n", error);
                result = -1;
                break;
            }
            fwrite(out, 1, size_t(outBytes), files.out);
        }
        if (result == 0) puts("EOF");
    }
    puts("voice signal resampling done");
    free(in);
    free(out);
    qvl_resampler_destroy(resampler);
    return result;
}
