// Decoders, gain and wake engine of the simulated DSPs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include <tvhost/testing.h>
#include <vokarpc/qvl_acodec.h>
#include <vokarpc/qvl_awe.h>
#include <vokarpc/qvl_flatbuf.h>
#include <vokarpc/qvl_mem.h>
#include <vokarpc/qvl_pcmgain.h>

#include "dsp_fixture.h"

namespace {

// Drives the MP3 and AAC decoders, the PCM gain and the wake engine through their C calls, with
// input built here so that the exact output or its size is known. Each test creates its object,
// configures it, runs it and then closes or frees it. The decoders and the gain answer within the
// call, while the wake engine hands its results to onData and onWake, which collect them in a
// Received. The engine has to be closed before the collected audio is compared, because until then
// more may arrive.
class DspServices : public dsptest::DspTest {};

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, stereo: 417 bytes.
std::vector<uint8_t> mp3Frame(uint8_t fill) {
    // The length follows from the header: 144 * 128000 / 44100 is 417.9, rounded down because the
    // frame has no padding byte. The fill changes only the bytes after the four header bytes.
    std::vector<uint8_t> frame(417, fill);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x00;
    return frame;
}

TEST_F(DspServices, Mp3DecodesTheSameThroughToolAndDspAddresses) {
    QVL_MP3DEC_RECORD record{};
    void* decoder = QvlACodecInit_Mp3Dec(&record, 0, &record.output);
    ASSERT_NE(nullptr, decoder);
    std::vector<uint8_t> frame = mp3Frame(0x42);
    std::vector<int16_t> direct(4608);
    record = QVL_MP3DEC_RECORD{};
    record.input = reinterpret_cast<uintptr_t>(frame.data());
    record.inputBytes = uint32_t(frame.size());
    record.output = reinterpret_cast<uintptr_t>(direct.data());
    // outputSamples is the room in the output on the way in and the number of samples made on the
    // way out, so it is set again before a record is reused.
    record.outputSamples = 4608;
    ASSERT_EQ(0, QvlACodecExec_Mp3Dec(decoder, &record));
    // A Layer III frame holds 1152 samples per channel, and two channels make 2304.
    EXPECT_EQ(2304u, record.outputSamples);
    EXPECT_EQ(44100u, record.sampleRate);

    QVL_MEM_HANDLE in = QVL_MEM_Allocate(10240);
    // 9216 bytes hold the same 4608 samples of 16 bits as the direct output.
    QVL_MEM_HANDLE out = QVL_MEM_Allocate(9216);
    memcpy(QVL_MEM_GetVirtAddr(in), frame.data(), frame.size());
    record = QVL_MP3DEC_RECORD{};
    // This variant takes the physical addresses of shared memory, where the direct call above took
    // ordinary pointers.
    record.input = QVL_MEM_GetPhyAddr(in);
    record.inputBytes = uint32_t(frame.size());
    record.output = QVL_MEM_GetPhyAddr(out);
    record.outputSamples = 4608;
    // Not cleaned yet: the DSP refuses to read stale memory.
    EXPECT_EQ(QVL_ACODEC_ERR_ADDRESS, QvlACodecExec_UserAllocIoShm_Mp3Dec(decoder, &record));
    QVL_MEM_Clean(in, uint32_t(frame.size()));
    record.outputSamples = 4608;
    ASSERT_EQ(0, QvlACodecExec_UserAllocIoShm_Mp3Dec(decoder, &record));
    // The output is invalidated before the CPU reads it, so that it sees what the DSP wrote and
    // not old cache lines. 2304 samples of 2 bytes are 4608 bytes.
    QVL_MEM_Invalidate(out, 2304 * 2);
    EXPECT_EQ(0, memcmp(direct.data(), QVL_MEM_GetVirtAddr(out), 2304 * 2));

    // A different frame decodes differently; a cut frame or a small output is refused.
    std::vector<int16_t> other(4608);
    std::vector<uint8_t> second = mp3Frame(0x43);
    record = QVL_MP3DEC_RECORD{};
    record.input = reinterpret_cast<uintptr_t>(second.data());
    record.inputBytes = 417;
    record.output = reinterpret_cast<uintptr_t>(other.data());
    record.outputSamples = 4608;
    ASSERT_EQ(0, QvlACodecExec_Mp3Dec(decoder, &record));
    EXPECT_NE(0, memcmp(direct.data(), other.data(), 2304 * 2));
    // 400 bytes are fewer than the 417 the header calls for. The output room is restored so that
    // only the length can be at fault.
    record.inputBytes = 400;
    record.outputSamples = 4608;
    EXPECT_EQ(QVL_ACODEC_ERR_LENGTH, QvlACodecExec_Mp3Dec(decoder, &record));
    record.inputBytes = 417;
    // The frame is whole again, but 2000 samples of room are fewer than the 2304 it makes.
    record.outputSamples = 2000;
    EXPECT_EQ(QVL_ACODEC_ERR_CAPACITY, QvlACodecExec_Mp3Dec(decoder, &record));
    QvlACodecDeInit_Mp3Dec(decoder);
    QVL_MEM_Free(in);
    QVL_MEM_Free(out);
}

// An ADTS frame without CRC: AAC LC, 48000 Hz (index 3), the given channel configuration.
std::vector<uint8_t> adtsFrame(size_t bytes, int channelConfig, uint8_t fill) {
    // The frame must have at least 7 bytes, as the header overwrites the first seven, and its
    // length field counts them too. That field has 13 bits spread over bytes 3 to 5: for 300, byte
    // 3 gets 0, byte 4 gets 37 and the top of byte 5 gets 4, and 37 * 8 + 4 = 300. The channel
    // configuration is split likewise: 6 puts 1 in byte 2 and 2 in the top of byte 3.
    std::vector<uint8_t> frame(bytes, fill);
    frame[0] = 0xFF;
    frame[1] = 0xF1;
    frame[2] = uint8_t((1 << 6) | (3 << 2) | (channelConfig >> 2));
    frame[3] = uint8_t(((channelConfig & 3) << 6) | ((bytes >> 11) & 3));
    frame[4] = uint8_t(bytes >> 3);
    frame[5] = uint8_t(((bytes & 7) << 5) | 0x1F);
    frame[6] = 0xFC;
    return frame;
}

TEST_F(DspServices, AacConsumesOneFrameAndWaitsForAWholeOne) {
    const QVL_AACDEC_INIT adts{AAC_TT_ADTS, 1};
    void* decoder = QvlACodecInit_AacDec(&adts);
    ASSERT_NE(nullptr, decoder);
    const QVL_AACDEC_INIT raw{AAC_TT_RAW, 1};
    EXPECT_EQ(nullptr, QvlACodecInit_AacDec(&raw));

    std::vector<uint8_t> stream = adtsFrame(300, 6, 1);
    const std::vector<uint8_t> next = adtsFrame(200, 6, 2);
    stream.insert(stream.end(), next.begin(), next.end());
    std::vector<int16_t> out(16384);
    // In bytes, not samples: 16384 samples of 2 bytes.
    uint32_t capacity = 32768;
    uint32_t left = 0;
    QVL_AACDEC_FRAMEINFO info{};
    ASSERT_EQ(0, QvlACodecExec_AacDec(decoder, stream.data(), uint32_t(stream.size()), out.data(), &capacity, &left, &info));
    // The stream holds 300 + 200 bytes and one call takes only the first frame.
    EXPECT_EQ(200u, left);
    EXPECT_EQ(48000, info.sampleRate);
    EXPECT_EQ(1024, info.frameSize);
    EXPECT_EQ(6, info.channels);
    // Configuration 6 is 5.1 sound: 3 front, 2 back and 1 low-frequency channel make the 6 above.
    EXPECT_EQ(3, info.front);
    EXPECT_EQ(2, info.back);
    EXPECT_EQ(1, info.lfe);
    // The second frame cut short: nothing consumed, nothing made.
    info = QVL_AACDEC_FRAMEINFO{};
    // 150 of the second frame's 200 bytes are not an error: the call answers 0, and a frameSize of
    // 0 tells the caller to come back with more.
    ASSERT_EQ(0, QvlACodecExec_AacDec(decoder, stream.data() + 300, 150, out.data(), &capacity, &left, &info));
    EXPECT_EQ(150u, left);
    EXPECT_EQ(0, info.frameSize);
    uint8_t junk[64] = {};
    // Zero bytes contain no ADTS sync word, which begins with 0xFF.
    EXPECT_EQ(QVL_ACODEC_ERR_SYNC, QvlACodecExec_AacDec(decoder, junk, sizeof junk, out.data(), &capacity, &left, &info));
    QvlACodecDeInit_AacDec(decoder);
}

// With a factor of 3 each depth has samples that fit and samples that must clamp. At 16 bits 10000
// becomes 30000, but -12000 would be -36000 and stops at -32768; at 24 bits 3000000 would be
// 9000000 and stops at 8388607.
TEST_F(DspServices, GainMultipliesAndSaturatesPerBitDepth) {
    struct Case {
        int bits;
        std::vector<int64_t> in;
        std::vector<int64_t> out;
    } cases[] = {
        {16, {1, -2, 10000, -12000, 32767}, {3, -6, 30000, -32768, 32767}},
        {24, {1, -2, 3000000, -3000000, 100}, {3, -6, 8388607, -8388608, 300}},
        {32, {1, -2, 1000000000, -1000000000, 5}, {3, -6, 2147483647, -2147483648LL, 15}},
    };
    for (const Case& c : cases) {
        void* gain = nullptr;
        ASSERT_EQ(0, QVL_PCMGAIN_Create(&gain));
        QVL_PARAM_LIST bits{};
        ASSERT_EQ(0, QVL_PCMGAIN_GetParam(gain, QVL_PCMGAIN_PARAM_SUPPORTED_BITS, &bits));
        EXPECT_EQ(3, bits.count);
        const int32_t rate = 16000, channels = 1, factor = 3;
        // Rate, depth and channels are set before Open, the gain after it.
        ASSERT_EQ(0, QVL_PCMGAIN_SetParam(gain, QVL_PCMGAIN_PARAM_SAMPLE_RATE, &rate));
        ASSERT_EQ(0, QVL_PCMGAIN_SetParam(gain, QVL_PCMGAIN_PARAM_BIT_DEPTH, &c.bits));
        ASSERT_EQ(0, QVL_PCMGAIN_SetParam(gain, QVL_PCMGAIN_PARAM_CHANNELS, &channels));
        ASSERT_EQ(0, QVL_PCMGAIN_Open(gain));
        ASSERT_EQ(0, QVL_PCMGAIN_SetParam(gain, QVL_PCMGAIN_PARAM_GAIN, &factor));
        const int bytes = c.bits / 8;
        std::vector<uint8_t> in(c.in.size() * bytes), out(in.size());
        for (size_t i = 0; i < c.in.size(); ++i) {
            // Samples are packed low byte first with no filler, so a 24-bit sample takes 3 bytes:
            // -2 becomes FE FF FF.
            for (int b = 0; b < bytes; ++b) in[i * bytes + b] = uint8_t(uint64_t(c.in[i]) >> (8 * b));
        }
        ASSERT_EQ(0, QVL_PCMGAIN_Process(gain, in.data(), out.data(), uint32_t(c.in.size())));
        for (size_t i = 0; i < c.out.size(); ++i) {
            uint64_t raw = 0;
            for (int b = 0; b < bytes; ++b) raw |= uint64_t(out[i * bytes + b]) << (8 * b);
            // Moves the sample's sign bit to bit 63 and shifts back to extend it. At 24 bits the
            // shift is 40, and 0xFFFFFA comes out as -6.
            const int64_t value = int64_t(raw << (64 - 8 * bytes)) >> (64 - 8 * bytes);
            EXPECT_EQ(c.out[i], value) << c.bits << " bits, sample " << i;
        }
        QVL_PCMGAIN_Close(gain);
        QVL_PCMGAIN_Destroy(gain);
    }
}

// The lock guards both vectors; wakes is atomic because a test polls it without the lock while the
// engine runs.
struct Received {
    std::mutex lock;
    std::vector<uint8_t> asr, voip;
    std::atomic<int> wakes{0};
};

// Serves both data types and copies the bytes, so the engine's buffer is not needed after the
// return.
void onData(void*, int type, void* data, uint32_t size, void* user) {
    auto* r = static_cast<Received*>(user);
    std::lock_guard<std::mutex> guard(r->lock);
    auto* bytes = static_cast<uint8_t*>(data);
    (type == QVL_AWE_DATA_ASR ? r->asr : r->voip).insert((type == QVL_AWE_DATA_ASR ? r->asr : r->voip).end(), bytes,
                                                          bytes + size);
}

void onWake(void*, int, void* user) { ++static_cast<Received*>(user)->wakes; }

// Handlers are added before Open so that the first chunk is not missed, and r must outlive the
// engine. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
void* openEngine(int mode, Received* r) {
    void* engine = nullptr;
    EXPECT_EQ(0, QVL_AWE_Create(&engine));
    QVL_AWE_AddDataHandler(engine, QVL_AWE_DATA_ASR, onData, r);
    QVL_AWE_AddDataHandler(engine, QVL_AWE_DATA_VOIP, onData, r);
    QVL_AWE_AddEventHandler(engine, QVL_AWE_EVENT_WAKE, onWake, r);
    const int32_t rate = 16000, bits = 16;
    EXPECT_EQ(0, QVL_AWE_SetParam(engine, QVL_AWE_PARAM_INPUT_MODE, &mode));
    EXPECT_EQ(0, QVL_AWE_SetParam(engine, QVL_AWE_PARAM_SAMPLE_RATE, &rate));
    EXPECT_EQ(0, QVL_AWE_SetParam(engine, QVL_AWE_PARAM_SAMPLE_BITS, &bits));
    EXPECT_EQ(0, QVL_AWE_Open(engine));
    return engine;
}

TEST_F(DspServices, WakeEngineDeliversPushedChunksAndAnswersBusy) {
    useScript("set awe_references 1\nbusy QVL_AWE_PushBuf 2\nset awe_wake_chunks 3");
    Received r;
    void* engine = openEngine(1, &r);
    int32_t refs = 0;
    QVL_AWE_GetParam(engine, QVL_AWE_PARAM_REF_CHANNELS, &refs);
    ASSERT_EQ(1, refs);
    // 320 frames of two microphones and one reference: 960 samples, or 1920 bytes.
    std::vector<int16_t> chunk(3 * 320);
    std::vector<uint8_t> mic0, mic1;
    int busy = 0;
    // k advances only when a chunk is accepted, so the one answered busy is built and pushed again
    // and the expected bytes hold it once.
    for (int k = 0; k < 6;) {
        for (int i = 0; i < 320; ++i) {
            chunk[3 * i] = int16_t(k * 1000 + i);
            chunk[3 * i + 1] = int16_t(-k * 1000 - i);
            chunk[3 * i + 2] = 7;
        }
        const int result = QVL_AWE_PushBuf(engine, chunk.data(), 1920);
        if (result == -1) {
            ++busy;
            continue;
        }
        ASSERT_EQ(0, result);
        for (int i = 0; i < 320; ++i) {
            mic0.insert(mic0.end(), reinterpret_cast<uint8_t*>(&chunk[3 * i]), reinterpret_cast<uint8_t*>(&chunk[3 * i]) + 2);
            mic1.insert(mic1.end(), reinterpret_cast<uint8_t*>(&chunk[3 * i + 1]), reinterpret_cast<uint8_t*>(&chunk[3 * i + 1]) + 2);
        }
        ++k;
    }
    // 2560 bytes are 320 frames of four channels, one more than this engine is set up for.
    EXPECT_EQ(3, QVL_AWE_PushBuf(engine, chunk.data(), 2560));  // two references' worth
    QVL_AWE_Close(engine);  // handles what is queued first
    EXPECT_EQ(1, busy);
    EXPECT_EQ(mic0, r.asr);
    EXPECT_EQ(mic1, r.voip);
    // Six accepted chunks with a wake every 3 give 2; the busy and the refused push do not count.
    EXPECT_EQ(2, r.wakes.load());
    QVL_AWE_Destroy(engine);
}

TEST_F(DspServices, WakeEngineWithDspInputRunsOnItsOwnAndFeedsTheDump) {
    useScript("set awe_chunk_ms 1\nset awe_wake_chunks 5");
    Received r;
    void* engine = openEngine(0, &r);
    const QVL_FLATBUF_CONFIG dumpConfig{0, 4800};
    QVL_FLATBUF_HANDLE dump = QVL_FLATBUF_Create("AWE.IN", QVL_FLATBUF_ARM_READ, &dumpConfig);
    std::vector<uint8_t> dumped(2560);
    size_t got = 0;
    // Waits for both the full dump and three wakes, in whichever order they come. Reads append at
    // got, and the room asked for shrinks so that the buffer cannot overflow.
    ASSERT_TRUE(tvhost::testing::waitFor([&] {
        const int n = QVL_FLATBUF_Read(dump, dumped.data() + got, uint32_t(dumped.size() - got), 10);
        if (n > 0) got += size_t(n);
        return got == dumped.size() && r.wakes.load() >= 3;
    }));
    QVL_AWE_Close(engine);
    QVL_FLATBUF_Destroy(dump);
    QVL_AWE_Destroy(engine);
    // The microphones' pattern: 16-bit words counting up, four channels interleaved; the dump
    // joins at a chunk boundary.
    const uint16_t first = uint16_t(dumped[0] | dumped[1] << 8);
    for (size_t w = 0; w < dumped.size() / 2; ++w) {
        // The sum is cut to 16 bits, so a count that wraps from 65535 to 0 still matches.
        ASSERT_EQ(uint16_t(first + w), uint16_t(dumped[2 * w] | dumped[2 * w + 1] << 8)) << w;
    }
    std::lock_guard<std::mutex> guard(r.lock);
    EXPECT_EQ(r.asr.size(), r.voip.size());
    EXPECT_EQ(0u, r.asr.size() % 640);
    // Three wakes at 5 chunks each mean at least 15 chunks, each 320 samples of 2 bytes, or 640
    // bytes.
    EXPECT_GE(r.asr.size() / 640, 15u);
}

}  // namespace
