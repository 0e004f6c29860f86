// Flat buffer test: command texts both ways in chunks of random length, and two data streams.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <vokarpc/qvl_flatbuf.h>
#include <vokarpc/xaudio_ipc.h>

#include "conventions.h"
#include "flows.h"

namespace {

// Exercises flat buffers in both directions, with a short text whose content is checked on arrival
// and with bulk data of which only the amount counts. Each of the four flat_buffers functions is
// one end of one buffer: it creates its handle, loops until its total is reached or a call fails,
// and destroys the handle. flat_buf_test asks the DSP over IPC to run the opposite ends, then runs
// the local ones on threads, or performs one single step by name.
const char kCmdFromDsp[] = "flat buffer api test, this is test samples FlatBufCmdDsp2Arm";
const char kCmdToDsp[] = "flat buffer api test, this is test samples FlatBufCmdArm2Dsp";
// Half a text with its terminator, so that a text always takes more than one chunk.
constexpr uint32_t kCmdCapacity = sizeof kCmdToDsp / 2;
// Data moves in halves of the capacity, so 5760000 bytes take 120 chunks of 48000 when each is
// transferred whole.
constexpr uint32_t kDataCapacity = 96000;
constexpr uint32_t kDataChunk = kDataCapacity / 2;
constexpr int kDataBytes = 5760000;
constexpr int kReadWaitMs = 1;

// The DSP's halves of the test: reading "FlatBufCmdArm2Dsp" and writing "FlatBufCmdDsp2Arm".
constexpr int kMsgDspReads = 48;
constexpr int kMsgDspWrites = 49;

// A random length for the next chunk: below the capacity, at most what is left.
uint32_t randomChunk(uint32_t capacity, uint32_t left) {
    // The remainder lies between 0 and capacity - 1, and the check avoids a division by zero. With
    // capacity 30, a random 47 gives 17, cut to 5 when 5 bytes are left. A length of 0 is
    // possible, and the callers then simply go round again.
    const uint32_t length = capacity != 0 ? uint32_t(rand()) % capacity : 0;
    return length < left ? length : left;
}

}  // namespace

// Sends the text with its terminator, 61 bytes through a buffer of 30. Chunks are at most 29 bytes
// long, so at least three are needed.
void* flat_buffers_write_cmd(void*) {
    const QVL_FLATBUF_CONFIG config{0, kCmdCapacity};
    QVL_FLATBUF_HANDLE flat = QVL_FLATBUF_Create("FlatBufCmdArm2Dsp", QVL_FLATBUF_ARM_WRITE, &config);
    if (flat == nullptr) {
        VK_FAIL("QVL_FLATBUF_Create failed");
        return nullptr;
    }
    srand(unsigned(time(nullptr)));
    uint32_t written = 0;
    while (written < sizeof kCmdToDsp) {
        const int result = QVL_FLATBUF_Write(flat, kCmdToDsp + written,
                                             randomChunk(config.capacity, sizeof kCmdToDsp - written), -1);
        if (result < 0) break;
        // Advances by what the call reports as written, not by the length asked for, so a short
        // write continues at the right place.
        written += uint32_t(result);
    }
    QVL_FLATBUF_Destroy(flat);
    return nullptr;
}

void* flat_buffers_read_cmd(void*) {
    char* text = static_cast<char*>(malloc(sizeof kCmdFromDsp));
    if (text == nullptr) {
        VK_FAIL("malloc failed");
        return nullptr;
    }
    const QVL_FLATBUF_CONFIG config{0, kCmdCapacity};
    QVL_FLATBUF_HANDLE flat = QVL_FLATBUF_Create("FlatBufCmdDsp2Arm", QVL_FLATBUF_ARM_READ, &config);
    if (flat == nullptr) {
        VK_FAIL("QVL_FLATBUF_Create failed");
        free(text);
        return nullptr;
    }
    srand(unsigned(time(nullptr)));
    uint32_t got = 0;
    while (got < sizeof kCmdFromDsp) {
        const int result =
            QVL_FLATBUF_Read(flat, text + got, randomChunk(config.capacity, sizeof kCmdFromDsp - got), kReadWaitMs);
        // Only -1 ends the loop; other results without data, such as 0, lead to another try.
        if (result == -1) break;
        if (result > 0) got += uint32_t(result);
    }
    // The count is tested first, so memcmp does not look at bytes that were never received after
    // an early end. The terminator is part of the comparison.
    const bool same = got == sizeof kCmdFromDsp && memcmp(text, kCmdFromDsp, sizeof kCmdFromDsp) == 0;
    puts(same ? "arm_flat_buffers_read_cmd_success" : "arm_flat_buffers_read_cmd_fails");
    free(text);
    QVL_FLATBUF_Destroy(flat);
    return nullptr;
}

void* flat_buffers_write_data(void*) {
    const QVL_FLATBUF_CONFIG config{0, kDataCapacity};
    QVL_FLATBUF_HANDLE flat = QVL_FLATBUF_Create("FlatBufDataArm2Dsp", QVL_FLATBUF_ARM_WRITE, &config);
    if (flat == nullptr) {
        VK_FAIL("QVL_FLATBUF_Create failed");
        return nullptr;
    }
    // What is sent is not looked at on either side.
    void* data = calloc(1, kDataCapacity);
    if (data == nullptr) {
        VK_FAIL("malloc failed");
        QVL_FLATBUF_Destroy(flat);
        return nullptr;
    }
    int written = 0;
    while (written < kDataBytes) {
        // The last chunk shrinks to what is left, so the total ends exactly at kDataBytes.
        const int left = kDataBytes - written;
        const int result = QVL_FLATBUF_Write(flat, data, uint32_t(left < int(kDataChunk) ? left : int(kDataChunk)), -1);
        if (result == -1) break;
        written += result;
    }
    free(data);
    QVL_FLATBUF_Destroy(flat);
    return nullptr;
}

// Each chunk overwrites the one before it in the same memory, since the count alone is reported.
void* flat_buffers_read_data(void*) {
    const QVL_FLATBUF_CONFIG config{0, kDataCapacity};
    QVL_FLATBUF_HANDLE flat = QVL_FLATBUF_Create("FlatBufDataDsp2Arm", QVL_FLATBUF_ARM_READ, &config);
    if (flat == nullptr) {
        VK_FAIL("QVL_FLATBUF_Create failed");
        return nullptr;
    }
    void* data = malloc(kDataCapacity);
    if (data == nullptr) {
        VK_FAIL("malloc failed");
        QVL_FLATBUF_Destroy(flat);
        return nullptr;
    }
    int got = 0;
    while (got < kDataBytes) {
        const int left = kDataBytes - got;
        const int result =
            QVL_FLATBUF_Read(flat, data, uint32_t(left < int(kDataChunk) ? left : int(kDataChunk)), kReadWaitMs);
        if (result == -1) break;
        got += result;
    }
    printf("arm_flat_buffers_read_data_finish_rdLen:%d\n", got);
    free(data);
    QVL_FLATBUF_Destroy(flat);
    return nullptr;
}

// Without words the full test runs, with one word a single step. The result is -1 if IPC cannot be
// initialised and otherwise 0, also after an unknown word; the outcome of the transfers shows in
// the printed lines.
int flat_buf_test(int n, char** args) {
    const int handle = xAudio_Ipc_init();
    if (handle < 0) return -1;
    int32_t mode = 0;
    if (n == 0) {
        // Both DSP halves are requested before the local threads start, so that each local end has
        // a partner to exchange data with.
        xAIPC(handle, kMsgDspReads, &mode, sizeof mode);
        xAIPC(handle, kMsgDspWrites, &mode, sizeof mode);
        std::thread writeCmd(flat_buffers_write_cmd, nullptr);
        std::thread readCmd(flat_buffers_read_cmd, nullptr);
        std::thread writeData(flat_buffers_write_data, nullptr);
        std::thread readData(flat_buffers_read_data, nullptr);
        writeCmd.join();
        readCmd.join();
        writeData.join();
        readData.join();
    } else if (n == 1) {
        const char* step = args[0];
        // Sent in the single steps, where the full test sends 0.
        mode = 1;
        if (strcmp(step, "arm2dsp_write") == 0) {
            // The thread is joined at once, so the step is finished before the IPC handle is
            // released below.
            std::thread(flat_buffers_write_cmd, nullptr).join();
        } else if (strcmp(step, "arm2dsp_read") == 0) {
            // The first part of the word names the buffer's direction, the second the end to run.
            // The reading end of arm2dsp is on the DSP, so this step is just a message.
            xAIPC(handle, kMsgDspReads, &mode, sizeof mode);
        } else if (strcmp(step, "dsp2arm_write") == 0) {
            xAIPC(handle, kMsgDspWrites, &mode, sizeof mode);
        } else if (strcmp(step, "dsp2arm_read") == 0) {
            std::thread(flat_buffers_read_cmd, nullptr).join();
        } else {
            printf("Invalid argv: %s\n", step);
        }
    } else {
        printf("Invalid argc=%d\n", n);
    }
    xAudio_Ipc_Deinit(handle);
    return 0;
}
