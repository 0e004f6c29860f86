// Offload decoders and the gain flow: output shape and bytes, the same through normal buffers
// and shared blocks, and inputs that would stall a decoder loop.
#include <muvrel/Mp3Reader.h>

#include "tool_test.h"

namespace {

using dsptest::journalLines;
using dsptest::journalValue;
using tooltest::contains;
using tooltest::le16;
using tooltest::le32;
using tooltest::tool;

// The tests run the tool as a separate process and judge it from three sides: its printed text,
// the files it leaves in the test directory and the journal of library calls. useScript starts a
// fresh journal, so it has to come before a run whose calls are counted exactly.
class Decoders : public tooltest::ToolTest {};

// MPEG-1 Layer III carries 1152 samples per channel in a frame and the lower-rate MPEG-2 form 576,
// which is why the 16000 Hz row expects half as many.
TEST_F(Decoders, Mp3BecomesAWavOfTheReadersRateAndChannelsEitherWay) {
    struct Format {
        int rate;
        int channels;
        uint32_t samplesPerFrame;
    } formats[] = {{44100, 2, 1152}, {16000, 1, 576}};
    for (const Format& f : formats) {
        const std::string mp3 = dsptest::encodeToneMp3(dir_, f.rate, f.channels);
        ASSERT_FALSE(mp3.empty()) << "gst-launch-1.0 with lamemp3enc failed";
        // Counting the frames here, outside the tool, gives the number of decode calls and the
        // data size that the runs below must reach.
        Mp3Reader reader;
        ASSERT_TRUE(reader.init(mp3.c_str()));
        uint8_t frame[muvrel::kMaxMp3FrameBytes];
        uint32_t length = 0;
        uint32_t frames = 0;
        while (reader.getFrame(frame, &length)) ++frames;

        std::string wavs[2];
        for (int shared = 0; shared < 2; ++shared) {
            useScript("");
            const std::string out = path("out" + std::to_string(shared) + ".wav");
            dsptest::Run run = tool({"--mp3dec", mp3, out, std::to_string(shared)});
            EXPECT_EQ(0, run.status);
            EXPECT_TRUE(contains(run.out, "Init mp3reader\nInit outfile=" + out + "\n")) << run.out;
            EXPECT_TRUE(contains(run.out, shared ? "Init in vir:0x" : "Init input 0x")) << run.out;
            EXPECT_TRUE(contains(run.out, "EOF\nmp3 decoder done\nreader close\nwriter close\n")) << run.out;
            EXPECT_TRUE(tooltest::matches(run.out, "\nmp3 offload decoder use:[0-9]+ ms\n$")) << run.out;
            // The two modes go through different library calls, so the journal shows that the last
            // argument really switched the path and did not just change the printed text.
            const char* call = shared ? "QvlACodecExec_UserAllocIoShm_Mp3Dec" : "QvlACodecExec_Mp3Dec bytes";
            EXPECT_EQ(frames, journalLines({call, "result=0"}).size()) << f.rate;
            wavs[shared] = dsptest::readFile(out);
        }
        const std::string& wav = wavs[0];
        // The fields are read at fixed offsets of a 44-byte header, so a shorter file has to stop
        // the test here.
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(uint32_t(f.channels), le16(wav, 22));
        EXPECT_EQ(uint32_t(f.rate), le32(wav, 24));
        EXPECT_EQ(16u, le16(wav, 34));
        // Bytes 40 to 43 hold the size of the data chunk. Ten stereo frames at 44100 Hz would give
        // 10 * 1152 * 2 * 2 = 46080 bytes.
        EXPECT_EQ(frames * f.samplesPerFrame * f.channels * 2, le32(wav, 40));
        EXPECT_TRUE(wavs[0] == wavs[1]) << "shared blocks decode differently";
    }
}

TEST_F(Decoders, Mp3ThatCannotBeReadOrWritten) {
    dsptest::Run run = tool({"--mp3dec", path("missing.mp3"), path("out.wav")});
    EXPECT_TRUE(contains(run.err, "Encountered error reading " + path("missing.mp3"))) << run.err;
    const std::string mp3 = dsptest::encodeToneMp3(dir_, 16000, 1);
    ASSERT_FALSE(mp3.empty());
    run = tool({"--mp3dec", mp3, path("no/dir/out.wav")});
    EXPECT_TRUE(contains(run.err, "Encountered error writing " + path("no/dir/out.wav"))) << run.err;
    // The number picks the call that fails, here the third, so two frames are decoded before the
    // error.
    useScript("fail QvlACodecExec_Mp3Dec 3");
    run = tool({"--mp3dec", mp3, path("out.wav")});
    EXPECT_TRUE(contains(run.err, "Decoder encountered error:0x10ff\n")) << run.err;
    EXPECT_FALSE(contains(run.out, "EOF"));
    // The header must still be completed after a decoder error: two mono frames of 576 samples of
    // 2 bytes make 2304.
    EXPECT_EQ(2u * 576 * 2, le32(read("out.wav"), 40));
}

// An ADTS frame without CRC, AAC LC at 44100 Hz (index 4), stereo, `bytes` long in all.
std::string adtsFrame(size_t bytes, unsigned seed) {
    // The length counts the 7 header bytes too. It must be at least 7 and fit the 13-bit length
    // field, so below 8192.
    std::string frame = tooltest::patterned(bytes, seed);
    // The length is split over three bytes: 2 bits, 8 bits and 3 bits. For 397 bytes these are 0,
    // 49 and 5, and the sixth byte becomes (5 << 5) | 0x1F = 0xBF.
    const unsigned char header[7] = {0xFF, 0xF1, (1 << 6) | (4 << 2), uint8_t((2 << 6) | ((bytes >> 11) & 3)),
                                     uint8_t(bytes >> 3), uint8_t(((bytes & 7) << 5) | 0x1F), 0xFC};
    frame.replace(0, 7, reinterpret_cast<const char*>(header), 7);
    return frame;
}

TEST_F(Decoders, AacReadsAgainWhatEachCallLeft) {
    std::string stream;
    std::vector<size_t> sizes;
    for (unsigned i = 0; i < 60; ++i) {
        // The step of 97 gives 60 different sizes between 300 and 899, so a call that consumed the
        // wrong frame shows up as a wrong number.
        sizes.push_back(300 + (i * 97) % 600);
        stream += adtsFrame(sizes.back(), i);
    }
    write("in.aac", stream);
    std::string outputs[2];
    for (int shared = 0; shared < 2; ++shared) {
        useScript("");
        dsptest::Run run = tool({"--aacdec", "2", path("in.aac"), path("out.pcm"), std::to_string(shared)});
        EXPECT_EQ(0, run.status);
        EXPECT_TRUE(contains(run.out, "=======Decode first aac frame:======\nchannels: 2, sampleRate:44100, frameSize:1024\n"
                                      "channel mask - front:2 side:0 back:0 lfe:0 top:0\nInit outfile=" +
                                          path("out.pcm") + "\n"))
            << run.out;
        EXPECT_TRUE(contains(run.out, "EOF\naac decoder done\naac file close\n")) << run.out;
        // Each call consumed one frame, in order: what was left went back to the file.
        const auto calls = journalLines({"QvlACodecExec", "result=0"});
        // The loop below indexes calls by frame number, so a differing count must end the test
        // first.
        ASSERT_EQ(sizes.size(), calls.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(std::to_string(sizes[i]), journalValue(calls[i], "consumed")) << "frame " << i;
        }
        outputs[shared] = read("out.pcm");
        // An AAC LC frame yields 1024 samples per channel, here 2 channels of 2 bytes: 60 * 4096 =
        // 245760 bytes.
        EXPECT_EQ(sizes.size() * 1024 * 2 * 2, outputs[shared].size());
    }
    EXPECT_TRUE(outputs[0] == outputs[1]) << "shared blocks decode differently";
}

// Unconsumed bytes go back to the file, so a call that consumes nothing would be given the same
// 200 bytes again and again. The flow has to notice this and stop.
TEST_F(Decoders, AacEndsWhenACallConsumesNothing) {
    // The last frame is cut short: the decoder waits for bytes that never come.
    const std::string stream = adtsFrame(400, 1) + adtsFrame(500, 2) + adtsFrame(600, 3).substr(0, 200);
    write("cut.aac", stream);
    dsptest::Run run = tool({"--aacdec", "2", path("cut.aac"), path("out.pcm")});
    EXPECT_TRUE(run.exited && !run.timedOut);
    EXPECT_TRUE(tooltest::matches(run.out, "aac_offload_dec, [0-9]+, the decoder consumed none of 200 bytes\n")) << run.out;
    // The two complete frames are kept: 2 * 4096 = 8192 bytes.
    EXPECT_EQ(2u * 1024 * 2 * 2, read("out.pcm").size());
    EXPECT_TRUE(contains(run.out, "aac decoder done\n"));
    // The message is 31 characters long, so this compares just the start of the output.
    EXPECT_EQ("Failed to allocate aac handler\n", tool({"--aacdec", "0", path("cut.aac"), path("x.pcm")}).out.substr(0, 31));
}

// Builds a little-endian sample, moves its top bit up to bit 63 and shifts back, which copies the
// sign downwards. With width 2 the bytes 00 80 become 0x8000, are shifted by 48 and come back as
// -32768. The index counts samples, not bytes.
int64_t sampleAt(const std::string& bytes, size_t index, int width) {
    uint64_t raw = 0;
    for (int b = 0; b < width; ++b) raw |= uint64_t(uint8_t(bytes[index * width + b])) << (8 * b);
    const int shift = 64 - 8 * width;
    return int64_t(raw << shift) >> shift;
}

TEST_F(Decoders, GainMultipliesEverySampleOfWholeChunks) {
    struct Case {
        int rate;
        int bits;
        int channels;
        int gain;
        int width;  // bytes a sample is processed as
    } cases[] = {
        {16000, 16, 2, 3, 2}, {44100, 24, 1, 2, 3}, {48000, 32, 2, -2, 4}, {8000, 20, 1, 3, 2},
    };
    for (const Case& c : cases) {
        useScript("");
        // Ten milliseconds of audio. The integer division makes 20 bits count as 2 bytes, so the
        // rows give 640, 1323, 3840 and 160 bytes.
        const size_t chunk = size_t(c.rate) * (c.bits / 8) * c.channels * 10 / 1000;
        // The extra half chunk must not reach the output, which is expected to hold exactly five
        // chunks.
        const std::string input = tooltest::patterned(5 * chunk + chunk / 2, unsigned(c.bits));
        write("in.pcm", input);
        dsptest::Run run = tool({"--pcm-gain", std::to_string(c.rate), std::to_string(c.bits),
                                 std::to_string(c.channels), std::to_string(c.gain), path("in.pcm"), path("out.pcm")});
        EXPECT_TRUE(tooltest::matches(run.out, "^EOF\ngain unit test use:[0-9]+ ms\n$")) << c.bits << ": " << run.out;
        const std::string out = read("out.pcm");
        ASSERT_EQ(5 * chunk, out.size()) << c.bits;
        const int64_t high = (int64_t(1) << (8 * c.width - 1)) - 1;
        for (size_t i = 0; i < out.size() / c.width; ++i) {
            // The product saturates instead of wrapping: at width 2, 20000 * 3 = 60000 becomes
            // 32767. The arithmetic is done in 64 bits so that a 32-bit sample times the gain
            // cannot overflow before it is limited.
            const int64_t expected = std::max(-high - 1, std::min(high, sampleAt(input, i, c.width) * c.gain));
            ASSERT_EQ(expected, sampleAt(out, i, c.width)) << c.bits << " bits, sample " << i;
        }
        EXPECT_EQ(1u, journalLines({"QVL_PCMGAIN_SetParam id=2 value=" + std::to_string(c.width * 8) + " result=0"}).size());
    }
    // Zero channels make a chunk of zero bytes, and reading zero bytes at a time would never
    // advance through the file. The flow must refuse it and still print its timing line.
    dsptest::Run run = tool({"--pcm-gain", "16000", "16", "0", "2", path("in.pcm"), path("out.pcm")});
    EXPECT_TRUE(tooltest::matches(run.out, "^Empty gain chunk: rate=16000 bits=16 channels=0\ngain unit test use:")) << run.out;
    run = tool({"--pcm-gain", "11025", "16", "1", "2", path("in.pcm"), path("out.pcm")});
    EXPECT_EQ(0u, run.out.find("Invalid sample rate\n")) << run.out;
    run = tool({"--pcm-gain", "16000", "16", "1", "2", path("in.pcm")});
    EXPECT_EQ(0u, run.out.find("Please input sampleRate, bitdepth, channels, gain, input, output\n"));
}

}  // namespace
