// Flat buffers (pairing, ends going away, the DSP tasks that serve them) and the T buffer ring.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <vokarpc/qvl_flatbuf.h>
#include <vokarpc/qvl_tbuf.h>
#include <vokarpc/xaudio_ipc.h>

#include "dsp_fixture.h"

namespace {

// Checks the buffers that carry bytes between the process and the simulated DSPs, and the ring
// with several consumers. In the flat buffer tests the process opens its own ends, and the other
// ends are served either by a message 86 call or by a task that belongs to the buffer's name. What
// arrived is compared byte for byte, and the journal then tells what the DSP side counted. The
// ring test runs in a single thread and follows the cycle of asking for space, writing,
// publishing, reading and releasing.
class FlatBuffers : public dsptest::DspTest {};

// Reads until `bytes` arrived or a read fails.
std::string readAll(QVL_FLATBUF_HANDLE h, size_t bytes) {
    std::string got;
    char buffer[7000];
    // A read that returns 0 is tried again; only a negative result ends the loop early. The last
    // read may also bring more than was asked for, since it offers the whole buffer, so callers
    // see surplus bytes in their comparison.
    while (got.size() < bytes) {
        const int n = QVL_FLATBUF_Read(h, buffer, sizeof buffer, 100);
        if (n < 0) break;
        got.append(buffer, size_t(n));
    }
    return got;
}

TEST_F(FlatBuffers, LoopbackMessagePairsBothBuffersOfItsDspByNameAndInstance) {
    // 0x18000 is 98304 bytes per buffer. Both together hold 196608, less than the 300000 sent, so
    // the message, the writer and the reader have to run at the same time.
    const QVL_FLATBUF_CONFIG b{HIFI_ID_B, 0x18000};
    QVL_FLATBUF_HANDLE toDsp = QVL_FLATBUF_Create("IOBUF_ARM2DSP", QVL_FLATBUF_ARM_WRITE, &b);
    QVL_FLATBUF_HANDLE fromDsp = QVL_FLATBUF_Create("IOBUF_DSP2ARM", QVL_FLATBUF_ARM_READ, &b);
    ASSERT_NE(nullptr, toDsp);
    ASSERT_NE(nullptr, fromDsp);
    EXPECT_EQ(nullptr, QVL_FLATBUF_Create("IOBUF_ARM2DSP", QVL_FLATBUF_ARM_WRITE, &b));  // already open
    std::string data(300000, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1. A lost, repeated or swapped block therefore shows.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 251);

    const int handle = xAudio_Ipc_Init(HIFI_ID_B);
    std::thread loop([&] {
        uint8_t request[24] = {};
        const int32_t total = int32_t(data.size());
        // The byte count to loop is a 32-bit value at offset 16 of the request; memcpy avoids
        // accessing the byte array through an int pointer.
        memcpy(request + 16, &total, 4);
        EXPECT_EQ(0, xAIPC(handle, 86, request, sizeof request));
    });
    std::thread writer([&] {
        for (size_t at = 0; at < data.size(); at += 49152) {
            const uint32_t n = uint32_t(std::min<size_t>(49152, data.size() - at));
            // A failed ASSERT leaves only this lambda, not the test. The data goes out in six
            // writes of 49152 bytes and a last one of 5088.
            ASSERT_EQ(int(n), QVL_FLATBUF_Write(toDsp, data.data() + at, n, -1));
        }
    });
    EXPECT_EQ(data, readAll(fromDsp, data.size()));
    // Both threads use locals of the test by reference, and the DSP's ends are only closed once
    // the message has been served, so both are joined before the checks below.
    writer.join();
    loop.join();
    // The DSP closed its ends: nothing more comes, and writing fails.
    char byte = 0;
    EXPECT_EQ(-1, QVL_FLATBUF_Read(fromDsp, &byte, 1, 10));
    EXPECT_EQ(-1, QVL_FLATBUF_Write(toDsp, &byte, 1, -1));
    QVL_FLATBUF_Destroy(toDsp);
    QVL_FLATBUF_Destroy(fromDsp);
    xAudio_Ipc_Deinit(handle);
    EXPECT_EQ(1u, dsptest::journalLines({"id=86", "total=300000 looped=300000"}).size());
}

TEST_F(FlatBuffers, LoopbackGivesUpWhenNothingArrivesAndFailsWhenScripted) {
    // The rules count calls: the first message 86 runs into the 50 ms stall limit, the second
    // fails by script.
    useScript("set stall_ms 50\nfail msg86 2");
    const QVL_FLATBUF_CONFIG a{HIFI_ID_A, 0x18000};
    QVL_FLATBUF_HANDLE fromDsp = QVL_FLATBUF_Create("IOBUF_DSP2ARM", QVL_FLATBUF_ARM_READ, &a);
    const int handle = xAudio_Ipc_init();
    uint8_t request[24] = {};
    // Setting the lowest byte alone makes the little-endian count 100.
    request[16] = 100;
    EXPECT_EQ(-1, xAIPC(handle, 86, request, sizeof request));  // nobody writes IOBUF_ARM2DSP
    char byte = 0;
    EXPECT_EQ(-1, QVL_FLATBUF_Read(fromDsp, &byte, 1, 10));
    QVL_FLATBUF_Destroy(fromDsp);
    EXPECT_EQ(1u, dsptest::journalLines({"id=86", "looped=0 stalled"}).size());

    // The reading end is destroyed and created anew because a buffer that is still open cannot be
    // created a second time.
    fromDsp = QVL_FLATBUF_Create("IOBUF_DSP2ARM", QVL_FLATBUF_ARM_READ, &a);
    EXPECT_EQ(-1, xAIPC(handle, 86, request, sizeof request));
    EXPECT_EQ(-1, QVL_FLATBUF_Read(fromDsp, &byte, 1, -1));  // the failed task closed its end
    QVL_FLATBUF_Destroy(fromDsp);
    xAudio_Ipc_Deinit(handle);
}

TEST_F(FlatBuffers, FlatBufferTestEndsAreServedAlone) {
    const char toDsp[] = "flat buffer api test, this is test samples FlatBufCmdArm2Dsp";
    const char fromDsp[] = "flat buffer api test, this is test samples FlatBufCmdDsp2Arm";
    // The text is 61 bytes with its closing zero, so the size here is 30 and the message cannot
    // pass in one piece.
    const QVL_FLATBUF_CONFIG cmd{0, sizeof toDsp / 2};
    QVL_FLATBUF_HANDLE reader = QVL_FLATBUF_Create("FlatBufCmdDsp2Arm", QVL_FLATBUF_ARM_READ, &cmd);
    EXPECT_EQ(std::string(fromDsp, sizeof fromDsp), readAll(reader, sizeof fromDsp));
    QVL_FLATBUF_Destroy(reader);

    // The second text differs only in its last letter. Its length is the same, so the mismatch
    // must come from comparing the contents.
    for (const char* text : {toDsp, "flat buffer api test, this is test samples FlatBufCmdArm2Dsq"}) {
        QVL_FLATBUF_HANDLE writer = QVL_FLATBUF_Create("FlatBufCmdArm2Dsp", QVL_FLATBUF_ARM_WRITE, &cmd);
        ASSERT_EQ(int(sizeof toDsp), QVL_FLATBUF_Write(writer, text, sizeof toDsp, -1));
        QVL_FLATBUF_Destroy(writer);
    }
    EXPECT_EQ(1u, dsptest::journalLines({"dsp name=FlatBufCmdArm2Dsp", "received=61 text=match"}).size());
    EXPECT_EQ(1u, dsptest::journalLines({"dsp name=FlatBufCmdArm2Dsp", "received=61 text=mismatch"}).size());

    const QVL_FLATBUF_CONFIG data{0, 96000};
    reader = QVL_FLATBUF_Create("FlatBufDataDsp2Arm", QVL_FLATBUF_ARM_READ, &data);
    // Asking for more than the task sends makes the loop run until a read fails, which proves that
    // exactly 5760000 bytes, 60 times the buffer size, came before the end.
    EXPECT_EQ(5760000u, readAll(reader, 6000000).size());
    QVL_FLATBUF_Destroy(reader);
}

TEST_F(FlatBuffers, ProcessEndGoingAwayEndsTheDspTask) {
    // The render task would send 196608 bytes into a 1000-byte pipe; destroying the reading end
    // must not leave it waiting.
    const QVL_FLATBUF_CONFIG small{0, 1000};
    QVL_FLATBUF_HANDLE reader = QVL_FLATBUF_Create("QVL.XAF.RENDER", QVL_FLATBUF_ARM_READ, &small);
    char some[10];
    // Getting 10 bytes shows that the task is already sending when its reader goes away.
    EXPECT_EQ(10, QVL_FLATBUF_Read(reader, some, sizeof some, -1));
    QVL_FLATBUF_Destroy(reader);
    // The journal is read right after the destroy, so the task must have ended and written its
    // line by the time that call returns.
    const auto lines = dsptest::journalLines({"dsp name=QVL.XAF.RENDER"});
    ASSERT_EQ(1u, lines.size());
    EXPECT_LT(std::stol(dsptest::journalValue(lines[0], "sent")), 196608);
    // Neither an unknown direction nor a size of zero gives a buffer.
    EXPECT_EQ(nullptr, QVL_FLATBUF_Create("X", 5, &small));
    const QVL_FLATBUF_CONFIG none{0, 0};
    EXPECT_EQ(nullptr, QVL_FLATBUF_Create("X", QVL_FLATBUF_ARM_READ, &none));
}

TEST(TBuffer, ConsumersReadContiguousRunsAcrossTheWrap) {
    const size_t size = 1000;
    QVL_TBUF_HANDLE t = QVL_TBUF_Create(size);
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(0, QVL_TBUF_AddConsumer(t, 1));
    ASSERT_EQ(0, QVL_TBUF_AddConsumer(t, 2));
    EXPECT_EQ(-1, QVL_TBUF_AddConsumer(t, 2));
    std::string written;
    std::string read[3];
    uint8_t next = 0;
    // Consumer 1 keeps up, consumer 2 lags: space follows the slower one.
    for (int round = 0; round < 40; ++round) {
        size_t space = 0;
        QVL_TBUF_GetSpace(t, &space);
        // 333 does not divide 1000, so writes cross the end of the ring. The fourth starts at
        // offset 999 and fills 999 to 1331 in one run; publishing it copies byte 999 to 1999 and
        // bytes 1000 to 1331 to 0 to 331.
        const size_t n = std::min<size_t>(space, 333);
        void* wr = nullptr;
        uint32_t ignored = 0;
        QVL_TBUF_GetWrPtr(t, &ignored, &wr);
        for (size_t i = 0; i < n; ++i) static_cast<uint8_t*>(wr)[i] = next++;
        written.append(static_cast<char*>(wr), n);
        ASSERT_EQ(0, QVL_TBUF_UpdateWrOffset(t, n));
        for (int consumer = 1; consumer <= 2; ++consumer) {
            size_t full = 0;
            QVL_TBUF_GetFullness(t, consumer, &full);
            // Taking half leaves consumer 2 with a backlog that settles at 333 bytes, so at least
            // 667 stay free and each round can write its full 333.
            const size_t take = consumer == 1 ? full : full / 2;
            void* rd = nullptr;
            QVL_TBUF_GetRdPtr(t, consumer, &ignored, &rd);
            // The bytes are copied before the read offset moves, because moving it hands their
            // space back to the writer.
            read[consumer].append(static_cast<char*>(rd), take);
            ASSERT_EQ(0, QVL_TBUF_UpdateRdOffset(t, consumer, take));
        }
    }
    EXPECT_EQ(written, read[1]);
    // Consumer 2 still has a backlog, so what it read is only the beginning of what was written.
    EXPECT_EQ(written.substr(0, read[2].size()), read[2]);
    EXPECT_GT(written.size(), 4 * size);
    size_t full = 0;
    QVL_TBUF_GetFullness(t, 2, &full);
    // Releasing more than is there is refused and leaves the read position unchanged.
    EXPECT_EQ(-1, QVL_TBUF_UpdateRdOffset(t, 2, full + 1));
    EXPECT_EQ(0, QVL_TBUF_RemoveConsumer(t, 2));
    size_t space = 0;
    QVL_TBUF_GetSpace(t, &space);
    EXPECT_EQ(size, space);  // consumer 1 has read everything
    QVL_TBUF_Destroy(t);
}

}  // namespace
