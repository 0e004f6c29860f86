// IPC messages and shared memory of the simulated DSPs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include <tvhost/power.h>
#include <vokarpc/qvl_mem.h>
#include <vokarpc/xaudio_ipc.h>

#include "dsp_fixture.h"

namespace {

// Checks the messages a process sends to the simulated DSPs and the memory it shares with them.
// Each test sets its script before the first call, since script rules pick a call by its number,
// and then compares results and journal lines. In the memory tests a block has one copy for the
// process and one for the DSP: Clean carries bytes to the DSP's copy, Invalidate brings them back,
// and Transfer works between DSP copies alone.
class DspIpc : public dsptest::DspTest {};

TEST_F(DspIpc, PatternComesBackInvertedAndWrongWhenScripted) {
    useScript("wrong msg2 3");
    const int handle = xAudio_Ipc_Init(HIFI_ID_B);
    ASSERT_GE(handle, 0);
    for (int call = 1; call <= 3; ++call) {
        uint8_t payload[16];
        for (int i = 0; i < 16; ++i) payload[i] = uint8_t(i * 17);
        ASSERT_EQ(0, xAIPC(handle, 2, payload, 16));
        int differing = 0;
        // The cast is needed because ~ works on int: ~17 is -18, which no byte equals, while as a
        // byte it is 238.
        for (int i = 0; i < 16; ++i) differing += payload[i] != uint8_t(~(i * 17));
        // The script spoils the third call in exactly one byte, and the call itself still returns
        // 0.
        EXPECT_EQ(call == 3 ? 1 : 0, differing) << "call " << call;
    }
    xAudio_Ipc_Deinit(handle);
    EXPECT_EQ(3u, dsptest::journalLines({"xAIPC", "hifi=1 id=2 size=16"}).size());
    uint8_t payload[16] = {};
    EXPECT_LT(xAIPC(handle, 2, payload, 16), 0);  // closed handle
    EXPECT_LT(xAudio_Ipc_Init(2), 0);
}

TEST_F(DspIpc, RemoteCallSquaresForCodeTwo) {
    useScript("wrong msg8 2");
    const int handle = xAudio_Ipc_init();
    int32_t record[5] = {getpid(), 10, 2, 10, 0};
    ASSERT_EQ(0, xAIPC(handle, 8, record, sizeof record));
    EXPECT_EQ(100, record[4]);
    // Cleared so that the second check does not look at the 100 left by the first call.
    record[4] = 0;
    ASSERT_EQ(0, xAIPC(handle, 8, record, sizeof record));
    EXPECT_NE(100, record[4]);
    xAudio_Ipc_Deinit(handle);
}

TEST_F(DspIpc, FailedMessageIsNotHandled) {
    useScript("fail msg98 1");
    const int handle = xAudio_Ipc_init();
    int32_t record[3] = {3, 0, 1};
    EXPECT_LT(xAIPC(handle, 98, record, sizeof record), 0);
    EXPECT_EQ(0, xAIPC(handle, 98, record, sizeof record));
    const auto lines = dsptest::journalLines({"id=98"});
    // Both calls leave a line, the failed one too. The ASSERT guards the indexing below.
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("failed"));
    EXPECT_NE(std::string::npos, lines[1].find("times=3 dsp_clk=0 arm_on=1"));
    xAudio_Ipc_Deinit(handle);
}

TEST_F(DspIpc, TimerMessageArmsTheWakeupOfTheNextSuspend) {
    useScript("set timer_ms 10");
    // A wakeup armed earlier would let the first suspend succeed, so it is removed to show that
    // suspend returns -1 without one.
    tvhost::power::disarmWakeup();
    ASSERT_EQ(-1, tvhost::power::suspend("mem"));
    const int handle = xAudio_Ipc_init();
    ASSERT_EQ(0, xAIPC(handle, 34, nullptr, 0));
    // The handle is closed before suspending: the armed wakeup does not depend on it.
    xAudio_Ipc_Deinit(handle);
    EXPECT_EQ(0, tvhost::power::suspend("mem"));
    EXPECT_EQ(1u, dsptest::journalLines({"timer hifi=0 fired: suspend ends"}).size());
}

class DspMemory : public dsptest::DspTest {};

TEST_F(DspMemory, ProcessAndDspCopiesMeetOnlyThroughCleanAndInvalidate) {
    QVL_MEM_HANDLE src = QVL_MEM_Allocate(16);
    QVL_MEM_HANDLE dst = QVL_MEM_Allocate(16);
    ASSERT_NE(nullptr, src);
    ASSERT_NE(nullptr, dst);
    EXPECT_NE(QVL_MEM_GetPhyAddr(src), QVL_MEM_GetPhyAddr(dst));
    auto* from = static_cast<uint8_t*>(QVL_MEM_GetVirtAddr(src));
    auto* to = static_cast<uint8_t*>(QVL_MEM_GetVirtAddr(dst));
    EXPECT_NE(reinterpret_cast<uintptr_t>(from), uintptr_t(QVL_MEM_GetPhyAddr(src)));
    memset(from, 7, 16);
    // Not cleaned: the DSP copies its stale zeros.
    ASSERT_EQ(0, QVL_MEM_Transfer(dst, src, 16));
    ASSERT_EQ(0, QVL_MEM_Invalidate(dst, 16));
    EXPECT_EQ(0, to[0]);
    ASSERT_EQ(0, QVL_MEM_Clean(src, 16));
    // The transfer has to be repeated after the clean, because the first one copied the zeros.
    ASSERT_EQ(0, QVL_MEM_Transfer(dst, src, 16));
    EXPECT_EQ(0, to[15]);  // not yet invalidated
    ASSERT_EQ(0, QVL_MEM_Invalidate(dst, 16));
    EXPECT_EQ(7, to[15]);
    // One byte more than the block holds is refused.
    EXPECT_EQ(-1, QVL_MEM_Clean(src, 17));
    QVL_MEM_Free(src);
    QVL_MEM_Free(dst);
    EXPECT_EQ(nullptr, QVL_MEM_GetVirtAddr(src));
    EXPECT_EQ(nullptr, QVL_MEM_Allocate(0));
}

TEST_F(DspMemory, RecycleFreesWhatTheProcessStillHolds) {
    QVL_MEM_HANDLE kept[5];
    for (auto& h : kept) h = QVL_MEM_Allocate(16);
    // The offset pid stands for a process that holds no blocks here, so nothing is freed and the
    // five blocks remain for the next call.
    EXPECT_EQ(0, QVL_MEM_Recycle(getpid() + 100000));
    EXPECT_EQ(5, QVL_MEM_Recycle(getpid()));
    EXPECT_EQ(nullptr, QVL_MEM_GetVirtAddr(kept[0]));
    EXPECT_EQ(0, QVL_MEM_Recycle(getpid()));
}

TEST_F(DspMemory, ScriptedWrongTransferCorruptsTheCopy) {
    useScript("wrong QVL_MEM_Transfer 1");
    QVL_MEM_HANDLE src = QVL_MEM_Allocate(16);
    QVL_MEM_HANDLE dst = QVL_MEM_Allocate(16);
    memset(QVL_MEM_GetVirtAddr(src), 1, 16);
    // Without the clean and the invalidate the destination would show a stale 0, which also
    // differs from 1, and the check would say nothing about the transfer.
    QVL_MEM_Clean(src, 16);
    QVL_MEM_Transfer(dst, src, 16);
    QVL_MEM_Invalidate(dst, 16);
    EXPECT_NE(1, static_cast<uint8_t*>(QVL_MEM_GetVirtAddr(dst))[0]);
    QVL_MEM_Free(src);
    QVL_MEM_Free(dst);
}

}  // namespace
