// Wake engine with file input: microphone and reference files pushed chunk by chunk (sync mode 1)
// or processed in step (sync mode 0); the recognition and VoIP streams go to two files.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <vokarpc/qvl_awe.h>

#include "conventions.h"
#include "flows.h"
#include "wake_engine.h"

namespace {

// Feeds two microphone and two reference files to the wake engine and stores the recognition and
// VoIP audio it gives back. The test function opens the files, sets the engine up through
// configure(), then loops over whole chunks until a file runs out, an error occurs or SIGINT
// arrives. In sync mode 1 chunks are interleaved and pushed, and the output comes through the
// handlers; in mode 0 one call takes the input and returns the output. The handlers and the loop
// share the global counters, which tell the loop at the end how many chunks are still due.
constexpr uint32_t kChunk = QVL_AWE_CHUNK_BYTES;
// Samples per channel in one chunk, at two bytes each.
constexpr uint32_t kSamples = kChunk / 2;
constexpr uint32_t kOutputBytes = 2048;
constexpr int kInputs = 4;
// How long the flow waits for the engine to hand back what it was fed, without any progress.
constexpr int kMaxIdlePolls = 400;  // of 5 ms

struct AweCounters {
    // Chunks the engine accepted in sync mode 1; it stays 0 in mode 0, so the wait at the end is
    // skipped there.
    std::atomic<uint32_t> fed{0};
    // Calls of the recognition handler, each taken as one fed chunk handed back.
    std::atomic<uint32_t> received{0};
    std::atomic<uint64_t> bytesRead{0};
    std::atomic<uint64_t> bytesWritten{0};
};

AweCounters gCounters;

}  // namespace

// This type may be written in a signal handler and read in the main flow; the loops poll it.
volatile sig_atomic_t gAweInterrupted = 0;

void awe_test_sighandler(int) { gAweInterrupted = 1; }

void qvl_wake_engine_asr_data_handler(void*, int type, void* data, uint32_t size, void* user) {
    if (type != QVL_AWE_DATA_ASR) return;
    fwrite(data, 1, size, static_cast<FILE*>(user));
    ++gCounters.received;
    gCounters.bytesWritten += size;
}

// Leaves the counters alone: counting VoIP data too would make the engine seem to have returned
// more chunks than it did.
void qvl_wake_engine_voip_data_handler(void*, int type, void* data, uint32_t size, void* user) {
    if (type == QVL_AWE_DATA_VOIP) fwrite(data, 1, size, static_cast<FILE*>(user));
}

void qvl_wake_engine_event_handler(void*, int type, void* user) {
    if (type != QVL_AWE_EVENT_WAKE) return;
    if (user == nullptr) {
        puts("wake word detected !!!!");
        return;
    }
    // The decrement is atomic and yields the new value, so with one wake word awaited the first
    // detection prints 0.
    const int remaining = --*static_cast<std::atomic<int>*>(user);
    printf("wake word detected !!!! remain times=%d\n", remaining);
}

namespace {

// Files, buffers and engine of one run, released whatever was obtained.
struct UnitRun {
    FILE* files[6] = {};  // mic0, mic1, ref1, ref2, out_asr, out_voip
    void* inputs[kInputs] = {};
    void* outputs[2] = {};
    uint8_t* push = nullptr;
    void* engine = nullptr;
    bool open = false;
    // The engine is closed and destroyed before the files are closed, because its handlers write
    // to them. Every early return in the test relies on this destructor; free() accepts the
    // buffers that are still null.
    ~UnitRun() {
        if (open) QVL_AWE_Close(engine);
        if (engine != nullptr) QVL_AWE_Destroy(engine);
        for (void* buffer : inputs) free(buffer);
        for (void* buffer : outputs) free(buffer);
        free(push);
        for (FILE* file : files) {
            if (file != nullptr) fclose(file);
        }
    }
};

// Engine parameters for pushed input; the reference count, or -1 with the failure line.
int configure(void* engine) {
    const int32_t mode = 1;
    int result = QVL_AWE_SetParam(engine, QVL_AWE_PARAM_INPUT_MODE, &mode);
    if (result != 0) {
        printf("Set input mode fail:%d\n", result);
        return -1;
    }
    QVL_PARAM_LIST list{};
    if ((result = QVL_AWE_GetParam(engine, QVL_AWE_PARAM_SUPPORTED_RATES, &list)) != 0) {
        printf("Get supported samplerate fail:%d\n", result);
        return -1;
    }
    printf("awe_para.inSampRate:%d\n", list.values[0]);
    // The first entry of the supported list is the one chosen, here and for the sample bits.
    if ((result = QVL_AWE_SetParam(engine, QVL_AWE_PARAM_SAMPLE_RATE, &list.values[0])) != 0) {
        printf("Set samplerate fail:%d\n", result);
        return -1;
    }
    if ((result = QVL_AWE_GetParam(engine, QVL_AWE_PARAM_SUPPORTED_BITS, &list)) != 0) {
        printf("Failed to get sample bits:%d\n", result);
        return -1;
    }
    if ((result = QVL_AWE_SetParam(engine, QVL_AWE_PARAM_SAMPLE_BITS, &list.values[0])) != 0) {
        printf("Failed to set sample bits:%d\n", result);
        return -1;
    }
    int32_t references = 0;
    if ((result = QVL_AWE_GetParam(engine, QVL_AWE_PARAM_REF_CHANNELS, &references)) != 0) {
        printf("Failed to get sample bits:%d\n", result);
        return -1;
    }
    return references;
}

// Puts sample i of each channel side by side, two bytes at a time. With 3 channels, sample 1 of
// channel 2 goes from input byte 2 to push byte 2 * (1 * 3 + 2) = 10. The channel count must not
// exceed kInputs, and push must hold channels * kChunk bytes.
void interleave(uint8_t* push, void* const inputs[kInputs], int channels) {
    for (uint32_t i = 0; i < kSamples; ++i) {
        for (int c = 0; c < channels; ++c) memcpy(push + 2 * (i * uint32_t(channels) + uint32_t(c)),
                                                  static_cast<const uint8_t*>(inputs[c]) + 2 * i, 2);
    }
}

}  // namespace

// Expects at least six file names in args, in the order of UnitRun::files; a seventh argument
// selects the sync mode. Returns 0 at the end of input or after SIGINT, and -1 on failure.
int qvl_wake_engine_unit_test(int n, char** args) {
    gCounters.fed = 0;
    gCounters.received = 0;
    gCounters.bytesRead = 0;
    gCounters.bytesWritten = 0;
    gAweInterrupted = 0;
    signal(SIGINT, awe_test_sighandler);
    UnitRun run;
    for (int i = 0; i < 6; ++i) run.files[i] = fopen(args[i], i < kInputs ? "rb" : "wb");
    bool opened = true;
    for (FILE* file : run.files) opened = opened && file != nullptr;
    if (!opened) {
        printf("Can not open io file:%p %p %p %p %p %p\n", static_cast<void*>(run.files[0]),
               static_cast<void*>(run.files[1]), static_cast<void*>(run.files[2]), static_cast<void*>(run.files[3]),
               static_cast<void*>(run.files[4]), static_cast<void*>(run.files[5]));
        return -1;
    }
    for (void*& buffer : run.inputs) buffer = malloc(kChunk);
    for (void*& buffer : run.outputs) buffer = malloc(kOutputBytes);
    if (run.inputs[0] == nullptr || run.inputs[1] == nullptr || run.inputs[2] == nullptr || run.inputs[3] == nullptr ||
        run.outputs[0] == nullptr || run.outputs[1] == nullptr) {
        printf("Can not allocate buffer:%p %p %p %p %p %p\n", run.inputs[0], run.inputs[1], run.inputs[2],
               run.inputs[3], run.outputs[0], run.outputs[1]);
        return -1;
    }
    if (QVL_AWE_Create(&run.engine) != 0) {
        // Keeps the destructor from destroying an engine that was not created.
        run.engine = nullptr;
        puts("Can not create Hifi AWE service");
        return -1;
    }
    const int sync = n == 7 ? atoi(args[6]) : 1;
    // Mode 0 gets its output from QVL_AWE_Process and needs no handlers.
    if (sync == 1) {
        QVL_AWE_AddDataHandler(run.engine, QVL_AWE_DATA_ASR, qvl_wake_engine_asr_data_handler, run.files[4]);
        QVL_AWE_AddDataHandler(run.engine, QVL_AWE_DATA_VOIP, qvl_wake_engine_voip_data_handler, run.files[5]);
        QVL_AWE_AddEventHandler(run.engine, QVL_AWE_EVENT_WAKE, qvl_wake_engine_event_handler, nullptr);
    }
    const int references = configure(run.engine);
    if (references < 0) return -1;
    // Two microphones plus the references the engine asks for: 2 references make 4 channels.
    const int channels = 2 + references;
    run.push = static_cast<uint8_t*>(malloc(size_t(channels) * kChunk));
    const int opened_ = run.push != nullptr ? QVL_AWE_Open(run.engine) : -1;
    if (opened_ != 0) {
        printf("Failed to open AWE:%d\n", opened_);
        return -1;
    }
    // Set after a successful open, so the destructor closes just an engine that was opened.
    run.open = true;
    puts("wake test start! !");
    int result = 0;
    for (;;) {
        if (gAweInterrupted) {
            gCounters.fed = 0;  // nothing more to wait for
            break;
        }
        bool whole = true;
        // fread stands before "&& whole" so that all four files are read even after a short one. A
        // last partial chunk is not fed.
        for (int i = 0; i < kInputs; ++i) whole = fread(run.inputs[i], 1, kChunk, run.files[i]) == kChunk && whole;
        if (!whole) {
            puts("EOF");
            break;
        }
        if (sync == 0) {
            uint32_t inputBytes = kChunk;
            // Goes in as the room in each buffer and is used after the call as the number of bytes
            // to write.
            uint32_t outputBytes[2] = {kOutputBytes, kOutputBytes};
            int wake = 0;
            QVL_AWE_Process(run.engine, run.inputs, &inputBytes, run.outputs, outputBytes, &wake);
            if (wake != 0) printf("wake word detected ! ");
            fwrite(run.outputs[0], 1, outputBytes[0], run.files[4]);
            fwrite(run.outputs[1], 1, outputBytes[1], run.files[5]);
            gCounters.bytesWritten += outputBytes[0] + outputBytes[1];
            // Counts one input's bytes, not the sum over the channels; the same holds in mode 1.
            gCounters.bytesRead += kChunk;
        } else if (sync == 1) {
            interleave(run.push, run.inputs, channels);
            const int pushed = QVL_AWE_PushBuf(run.engine, run.push, uint32_t(channels) * kChunk);
            if (pushed == 0) {
                ++gCounters.fed;
                gCounters.bytesRead += kChunk;
            } else if (pushed == -1) {
                // Busy: the same chunk again, shortly.
                for (int i = 0; i < kInputs; ++i) fseek(run.files[i], -long(kChunk), SEEK_CUR);
                usleep(500);
            } else {
                printf("Unknown error when execute QVL_AWE_PushBuf, ret=%d\n", pushed);
                result = -1;
                break;
            }
        } else {
            // The mode is checked inside the loop, so a wrong one shows up after the first whole
            // chunk has been read.
            printf("Invalid sync mode:%d\n", sync);
            result = -1;
            break;
        }
    }
    uint32_t lastReceived = gCounters.received;
    // Chunks may still be in the engine when the input ends, and leaving now would lose their
    // output.
    for (int idle = 0; gCounters.received < gCounters.fed;) {
        printf("uRecvChunk:%d, uFeedChunk:%d\n", int(gCounters.received), int(gCounters.fed));
        usleep(5000);
        const uint32_t received = gCounters.received;
        // Any progress starts the count again, so a slow engine is given time; 400 polls of 5 ms
        // without progress, about 2 seconds, end the wait.
        idle = received == lastReceived ? idle + 1 : 0;
        lastReceived = received;
        if (idle >= kMaxIdlePolls) {
            VK_FAIL_ARGS("the engine gave back %u of %u chunks and no more", received, uint32_t(gCounters.fed));
            result = -1;
            break;
        }
    }
    // The division drops the remainder: 1536 bytes print as 1. In mode 1 the written figure covers
    // recognition data alone, in mode 0 both outputs.
    printf("Read: %d Kbytes, Write %d Kbytes\n", int(gCounters.bytesRead / 1024), int(gCounters.bytesWritten / 1024));
    return result;
}
