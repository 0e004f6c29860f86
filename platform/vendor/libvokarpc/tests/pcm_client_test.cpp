// The PCM service, the DSPs' PCM channels and the processing client.
#include <gtest/gtest.h>

#include <cstring>

#include <vokarpc/pcm_client.h>
#include <vokarpc/pcm_process_client.h>
#include <vokarpc/qvl_mem.h>
#include <vokarpc/qvl_pcm.h>

#include "dsp_fixture.h"

namespace {

// Drives playback and capture streams, a DSP channel and the processing client, and compares the
// audio with files and known patterns. The streams are given physical addresses, so the process
// must clean a block before writing it to a stream and invalidate it after reading into it.
// Scripts shorten or fail chosen calls to show what a caller has to cope with.
class PcmService : public dsptest::DspTest {};

TEST_F(PcmService, PlaybackRecordsCleanedFramesOnly) {
    const pcm_client_config config{2, 48000, 256, 4, PCM_CLIENT_FORMAT_S24_3LE, 0, 0, 0};
    pcm_client* stream = pcm_client_open(0, 1, PCM_CLIENT_OUT, &config);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(600u, pcm_client_frame_to_bytes(stream, 100));
    // Two channels of 3 bytes make a frame of 6 bytes, so 605 bytes hold 100 whole frames and the
    // 5 left over do not count.
    EXPECT_EQ(100u, pcm_client_bytes_to_frame(stream, 605));
    QVL_MEM_HANDLE block = QVL_MEM_Allocate(6 * 256);
    auto* audio = static_cast<uint8_t*>(QVL_MEM_GetVirtAddr(block));
    for (int i = 0; i < 6 * 256; ++i) audio[i] = uint8_t(i);
    // Nothing has been cleaned yet, so the write is refused.
    EXPECT_EQ(-EFAULT, pcm_client_writei(stream, QVL_MEM_GetPhyAddr(block), 256));
    QVL_MEM_Clean(block, 6 * 100);
    EXPECT_EQ(100, pcm_client_writei(stream, QVL_MEM_GetPhyAddr(block), 100));
    // 101 frames need 606 bytes and only 600 were cleaned, so one frame too many refuses the whole
    // write.
    EXPECT_EQ(-EFAULT, pcm_client_writei(stream, QVL_MEM_GetPhyAddr(block), 101));
    // The limit is 256 * 4 = 1024 frames. This range is not cleaned either, so the result also
    // shows that the size is checked first.
    EXPECT_EQ(-EINVAL, pcm_client_writei(stream, QVL_MEM_GetPhyAddr(block), 1025));
    pcm_client_close(stream);
    // Exactly 600 bytes are expected: the refused writes must leave nothing in the recording.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(audio), 600), dsptest::readFile(vokarpc::sim::playbackPath(1)));
    QVL_MEM_Free(block);

    const pcm_client_config badFormat{2, 48000, 256, 4, 1, 0, 0, 0};
    EXPECT_EQ(nullptr, pcm_client_open(0, 1, PCM_CLIENT_OUT, &badFormat));
    EXPECT_EQ(nullptr, pcm_client_open(1, 1, PCM_CLIENT_OUT, &config));
    EXPECT_EQ(nullptr, pcm_client_open(0, 1, 0x20, &config));
}

TEST_F(PcmService, CaptureDeliversItsSourceShortenedWhenScripted) {
    useScript("short pcm_client_readi 2 10\nfail pcm_client_readi 4");
    std::string captured;
    for (int i = 0; i < 4 * 200; ++i) captured += char(i % 251);
    source("capture-D4", captured);
    const pcm_client_config config{1, 16000, 100, 4, PCM_CLIENT_FORMAT_S16_LE, 0, 0, 0};
    pcm_client* stream = pcm_client_open(0, 4, PCM_CLIENT_IN | PCM_CLIENT_NONBLOCK, &config);
    ASSERT_NE(nullptr, stream);
    QVL_MEM_HANDLE block = QVL_MEM_Allocate(200);
    std::string got;
    // The second read is cut to 10 frames and the fourth fails, as scripted; the fifth works
    // again.
    const int expected[] = {100, 10, 100, -EIO, 100};
    for (int result : expected) {
        const int frames = pcm_client_readi(stream, QVL_MEM_GetPhyAddr(block), 100);
        ASSERT_EQ(result, frames);
        if (frames < 0) continue;
        // Only the frames delivered are brought over, at 2 bytes each for mono 16-bit samples.
        QVL_MEM_Invalidate(block, uint32_t(frames * 2));
        got.append(static_cast<char*>(QVL_MEM_GetVirtAddr(block)), size_t(frames) * 2);
    }
    // The 310 frames received must match the source without a gap, so neither the short read nor
    // the failed one may skip any audio.
    EXPECT_EQ(captured.substr(0, got.size()), got);
    EXPECT_EQ(-EINVAL, pcm_client_writei(stream, QVL_MEM_GetPhyAddr(block), 1));
    pcm_client_close(stream);
    QVL_MEM_Free(block);
}

TEST_F(PcmService, DspChannelsAndProcessingClient) {
    useScript("short QVL_PCM_Read 2 7");
    const qvl_pcm_config config{2, 48000, 480, 4, 1};
    void* channel = QVL_PCM_Open(1, 3, 0, &config);
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(nullptr, QVL_PCM_Open(2, 3, 0, &config));
    uint8_t buffer[64];
    EXPECT_EQ(64, QVL_PCM_Read(channel, buffer, 64));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(1, buffer[2]);  // the generated pattern counts in 16-bit words
    EXPECT_EQ(7, QVL_PCM_Read(channel, buffer, 64));
    QVL_PCM_Close(channel);

    const pcm_client_config pro{4, 48000, 256, 4, PCM_CLIENT_FORMAT_S16_LE, 1024, 2048, 2048};
    const uintptr_t client = pcm_process_client_open(0, 3, PCM_CLIENT_IN, &pro);
    ASSERT_NE(0u, client);
    pcm_process_buffer raw{}, processed{};
    ASSERT_EQ(0, pcm_process_client_dqbuf(client, &raw, 0, PCM_PROCESS_STREAM_RAW));
    EXPECT_EQ(256u * 4 * 2, raw.length);
    // The raw buffer is still held by the caller, so another cannot be taken until it is queued
    // back.
    EXPECT_EQ(-EBUSY, pcm_process_client_dqbuf(client, &raw, 0, PCM_PROCESS_STREAM_RAW));
    EXPECT_EQ(0, pcm_process_client_qbuf(client, &raw, PCM_PROCESS_STREAM_RAW));
    uint64_t processedBytes = 0;
    for (int period = 0; period < 3; ++period) {
        ASSERT_EQ(0, pcm_process_client_dqbuf(client, &processed, 0, PCM_PROCESS_STREAM_PROCESSED));
        // One period of 256 frames comes to 85.33 frames at a third of the rate, so single lengths
        // can vary and only the sum over three periods is checked.
        processedBytes += processed.length;
        pcm_process_client_qbuf(client, &processed, PCM_PROCESS_STREAM_PROCESSED);
    }
    // Three periods of 256 frames at 48000 Hz are 256 frames at 16000 Hz, two channels of 2 bytes.
    EXPECT_EQ(256u * 2 * 2, processedBytes);
    pcm_process_client_close(client);
}

}  // namespace
