// Transport tests: IPC patterns and bulk messages, remote calls, shared memory, and the flows that
// send one message (wake-ups, memory information, coverage, log control).
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <tvhost/power.h>
#include <vokarpc/qvl_mem.h>
#include <vokarpc/xaudio_ipc.h>

#include "conventions.h"
#include "flows.h"

namespace {

// Exercises the path between this processor and the DSPs, one flow per kind of traffic. The
// message flows share one course: open a DSP, give up with -1 if the handle is negative, send
// through xAIPC, and close. xAIPC writes the answer over the payload it was given, and the flows
// that verify an answer read it from there. The shared memory flow needs no handle; it allocates
// blocks, copies between them and finally has them recycled by process id.
constexpr int kIpcRepeat = 50;
// The IPC test pattern, and the answer the DSP firmware gives to it: every bit inverted.
const uint8_t kIpcPattern[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
const uint8_t kIpcAnswer[16] = {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88,
                                0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00};

constexpr int kBulkRepeat = 1000;
constexpr int kRpcInput = 10;
constexpr int kRpcSleepMs = 10;
constexpr int kShmRepeat = 50;
constexpr uint32_t kShmBytes = 16;

// These values go out unchanged as message ids, so they are an agreement with the DSP side and
// cannot be renumbered here alone.
enum MessageId {
    kMsgMeminfo = 0,
    kMsgIpcPattern = 2,
    kMsgRemoteCall = 8,
    kMsgTimer = 34,
    kMsgBulk = 82,
    kMsgVadWakeup = 98,
    kMsgLogControl = 100,
    kMsgInsideWakeup = 3075,
    kMsgPcmCoverage = 3076,
};

// Opens the default DSP, sends one message without payload, closes; false when it cannot open.
bool sendBare(int id) {
    const int handle = xAudio_Ipc_init();
    if (handle < 0) return false;
    // The result of the message is not passed on: true means only that the DSP could be opened.
    xAIPC(handle, id, nullptr, 0);
    xAudio_Ipc_Deinit(handle);
    return true;
}

}  // namespace

int ipc_uint_test(int hifiId) {
    const int handle = xAudio_Ipc_Init(hifiId);
    if (handle < 0) return -1;
    uint8_t payload[16];
    for (int i = 1; i <= kIpcRepeat; ++i) {
        // Filled anew in every round, because the previous answer has replaced the pattern in this
        // buffer.
        memcpy(payload, kIpcPattern, sizeof payload);
        xAIPC(handle, kMsgIpcPattern, payload, sizeof payload);
        if (memcmp(payload, kIpcAnswer, sizeof payload) != 0) {
            printf("arm ack: ipc unit test fail:%d, ipc data:\n", i);
            for (uint8_t byte : payload) printf("0x%x ", byte);
            printf("\n");
            xAudio_Ipc_Deinit(handle);
            // The first wrong answer ends the test, after the handle is closed, so the pass line
            // cannot follow a fail line.
            return -1;
        }
    }
    printf("ipc unit test pass, repeat: %d\n", kIpcRepeat);
    xAudio_Ipc_Deinit(handle);
    return 0;
}

int ipc_uint_test1(int hifiId) {
    const int handle = xAudio_Ipc_Init(hifiId);
    if (handle < 0) {
        VK_FAIL("xAudio_Ipc_Init failed");
        return -1;
    }
    uint8_t payload[68];
    for (int i = 0; i < kBulkRepeat; ++i) {
        memset(payload, 0xFF, 64);
        int32_t sum = 0;
        // Adds the bytes as unsigned values: 64 * 255 = 16320, stored in the last four bytes for
        // the DSP to check against.
        for (int b = 0; b < 64; ++b) sum += payload[b];
        memcpy(payload + 64, &sum, sizeof sum);
        xAIPC(handle, kMsgBulk, payload, sizeof payload);
    }
    xAudio_Ipc_Deinit(handle);
    return 0;
}

int rpc_unit_test_func(int code) {
    // Task id, sleep, function code, input, output.
    int32_t record[5] = {int32_t(getpid()), kRpcSleepMs, code, kRpcInput, 0};
    // Printed before the DSP is opened, so this line appears even when the call cannot be made.
    printf("task id:%d command issued\n", record[0]);
    const int handle = xAudio_Ipc_init();
    if (handle < 0) return -1;
    xAIPC(handle, kMsgRemoteCall, record, sizeof record);
    xAudio_Ipc_Deinit(handle);
    // Only code 2 has a known result, 10 * 10 = 100, left by the DSP in the last word. Any other
    // code passes whatever comes back.
    const bool passed = code != 2 || record[4] == kRpcInput * kRpcInput;
    printf("RPC_Unit_Test_%s, func code:%d, input param:%d, output param:%d, task id:%d, sleep: %d ms\n",
           passed ? "SUCCESS" : "FAIL", code, record[3], record[4], record[0], record[1]);
    return passed ? 0 : -1;
}

int rpc_unit_test() {
    const int result = rpc_unit_test_func(1);
    // The squaring call is made only if the first call succeeded; otherwise the first failure is
    // returned.
    return result >= 0 ? rpc_unit_test_func(2) : result;
}

int shm_uint_test() {
    bool passed = true;
    for (int i = 1; i <= kShmRepeat; ++i) {
        uint8_t pattern[kShmBytes];
        // The fill value falls from 49 in round 1 to 0 in round 50, so a block still holding the
        // previous round's bytes would not compare equal.
        memset(pattern, kShmRepeat - i, sizeof pattern);
        QVL_MEM_HANDLE dst = QVL_MEM_Allocate(kShmBytes);
        QVL_MEM_HANDLE src = QVL_MEM_Allocate(kShmBytes);
        void* from = QVL_MEM_GetVirtAddr(src);
        if (from == nullptr) {
            VK_FAIL("QVL_MEM_GetVirtAddr failed");
            QVL_MEM_Free(dst);
            QVL_MEM_Free(src);
            return -1;
        }
        memcpy(from, pattern, sizeof pattern);
        // The order matters on cached memory: src is cleaned after the processor wrote it and
        // before the transfer reads it, and dst is invalidated after the transfer and before the
        // processor reads it. Otherwise old bytes could be copied or compared.
        QVL_MEM_Clean(src, kShmBytes);
        QVL_MEM_Transfer(dst, src, kShmBytes);
        QVL_MEM_Invalidate(dst, kShmBytes);
        const void* to = QVL_MEM_GetVirtAddr(dst);
        const bool equal = to != nullptr && memcmp(to, pattern, sizeof pattern) == 0;
        // Both blocks are freed before the result is looked at, so a failed round leaves none
        // behind for the recycling at the end.
        QVL_MEM_Free(dst);
        QVL_MEM_Free(src);
        if (!equal) {
            printf("shm unit test fail, repeat:%d\n", i);
            passed = false;
            break;
        }
    }
    if (passed) printf("shm unit test pass, repeat %d\n", kShmRepeat);
    // Blocks left behind on purpose: recycling by process id must free them all.
    for (int i = 0; i < kShmRepeat; ++i) printf("Allocate shm:%p\n", QVL_MEM_Allocate(kShmBytes));
    sleep(1);
    QVL_MEM_Recycle(getpid());
    return 0;
}

int qvl_hifi4_inside_wakeup() { return sendBare(kMsgInsideWakeup) ? 0 : -1; }

int qvl_hifi4_timer_wakeup() {
    // A message that fails after a successful open is not noticed here. The suspend is then
    // attempted without an armed timer, and its own failure is what gets reported.
    if (!sendBare(kMsgTimer)) return -1;
    // The DSP's timer, armed by the message, ends the suspend.
    if (tvhost::power::suspend("mem") != 0) {
        VK_FAIL_ARGS("suspend failed: %s", strerror(errno));
        return -1;
    }
    puts("Hifi4 Wake Up from SW Timer");
    return 0;
}

int rpc_meminfo(int hifiId) {
    const int handle = xAudio_Ipc_Init(hifiId);
    // Printed before the handle is checked, so a failed open still leaves a line with h=-1. The
    // message's result is only printed and does not change the return value.
    printf("id=%d h=%d meminfo\n", hifiId, handle);
    if (handle < 0) return -1;
    const int result = xAIPC(handle, kMsgMeminfo, nullptr, 0);
    printf("id=%d h=%d meminfo r=%d\n", hifiId, handle, result);
    xAudio_Ipc_Deinit(handle);
    return 0;
}

int qvl_pcm_coverage_test() {
    const int handle = xAudio_Ipc_Init(HIFI_ID_A);
    printf("h=%d pcm_coverage\n", handle);
    if (handle < 0) return -1;
    const int result = xAIPC(handle, kMsgPcmCoverage, nullptr, 0);
    printf("h=%d pcm_coverage r=%d\n", handle, result);
    xAudio_Ipc_Deinit(handle);
    return 0;
}

int log_ctrl(int n, char** args) {
    // Zeroed because the whole block is sent, however few arguments were given.
    uint8_t block[XAUDIO_ARG_BLOCK_BYTES] = {};
    from_arg(n, args, block);
    const int handle = xAudio_Ipc_init();
    if (handle < 0) return -1;
    xAIPC(handle, kMsgLogControl, block, sizeof block);
    xAudio_Ipc_Deinit(handle);
    return 0;
}

int qvl_hifi_vad_awe_wakeup(int argc, char** argv) {
    static const option kOptions[] = {
        {"dsp-clk", no_argument, nullptr, 'c'},
        {"arm-on", no_argument, nullptr, 'a'},
        {"times", required_argument, nullptr, 't'},
        {nullptr, 0, nullptr, 0},
    };
    int32_t record[3] = {1, 0, 0};  // times, dsp_clk, arm_on
    // Zero makes the GNU getopt start over, which matters because its position is global and may
    // be left from an earlier scan. Scanning then begins at argv[1].
    optind = 0;                     // a fresh scan of this flow's words
    for (int c; (c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
        switch (c) {
            case 'c': record[1] = 1; break;
            case 'a': record[2] = 1; break;
            // atoi gives 0 for text that is not a number, and that 0 is sent as it is.
            case 't': record[0] = atoi(optarg); break;
            // Returns before a DSP is opened, so there is no handle to close and no message goes
            // out.
            default: printf("vad-awe-wakeup: wrong option c=%d\n", c); return -1;
        }
    }
    printf("vad-awe-wakeup times=%d dsp_clk=%d arm_on=%d\n", record[0], record[1], record[2]);
    const int handle = xAudio_Ipc_init();
    if (handle < 0) return -1;
    xAIPC(handle, kMsgVadWakeup, record, sizeof record);
    xAudio_Ipc_Deinit(handle);
    return 0;
}
