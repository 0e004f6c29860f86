// The frame splitter: MP3 made by lamemp3enc at test time in each MPEG version, and hand-built
// streams with tags and junk around frames.
#include <muvrel/Mp3Reader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

// Each test has Mp3Reader read a file from disk and checks the frames it hands out, byte for byte,
// against what the file was built from. The parameterised test carries a rate, a channel count and
// the expected samples per frame through an encoder run, then parses each frame's header again on
// its own. The hand-built tests make frames with frame(), surround them with tags or junk and
// write them out with writeFile. In both kinds allFrames drains the reader after init has accepted
// the file.
struct Encoded {
    int rate;
    int channels;
    uint32_t samplesPerFrame;
};

std::vector<std::string> allFrames(Mp3Reader& reader) {
    std::vector<std::string> frames;
    // getFrame is given no capacity, so the buffer has to hold the largest frame there can be. It
    // is reused for each frame, which is why the bytes are copied out with an explicit length;
    // frames may contain zero bytes.
    uint8_t buffer[muvrel::kMaxMp3FrameBytes];
    uint32_t length = 0;
    while (reader.getFrame(buffer, &length)) frames.emplace_back(reinterpret_cast<char*>(buffer), length);
    return frames;
}

class Mp3ReaderEncoded : public ::testing::TestWithParam<Encoded> {};

TEST_P(Mp3ReaderEncoded, FramesReassembleTheEncodersStream) {
    const Encoded e = GetParam();
    const std::string dir = dsptest::scratchDir("mp3");
    const std::string path = dsptest::encodeToneMp3(dir, e.rate, e.channels, false);
    ASSERT_FALSE(path.empty()) << "gst-launch-1.0 with lamemp3enc failed";
    Mp3Reader reader;
    ASSERT_TRUE(reader.init(path.c_str()));
    EXPECT_EQ(uint32_t(e.rate), reader.getSampleRate());
    EXPECT_EQ(uint32_t(e.channels), reader.getNumChannels());
    const std::vector<std::string> frames = allFrames(reader);
    std::string joined;
    for (const std::string& frame : frames) {
        muvrel::Mp3FrameHeader header;
        ASSERT_TRUE(muvrel::parseMp3FrameHeader(reinterpret_cast<const uint8_t*>(frame.data()), &header));
        // The length the header implies must equal the length the reader returned, so a frame cut
        // short or run into its neighbour shows up here before the joined comparison.
        EXPECT_EQ(header.frameBytes, frame.size());
        EXPECT_EQ(e.samplesPerFrame, header.samplesPerFrame);
        joined += frame;
    }
    // lamemp3enc writes nothing but frames: together they are the whole file.
    EXPECT_EQ(dsptest::readFile(path), joined);
    // 16000 frames of audio went in; the frames hold at least that many samples.
    EXPECT_GE(frames.size() * e.samplesPerFrame, 16000u);
}

// MPEG-1 rates (44100, 48000) carry 1152 samples in a Layer III frame; MPEG-2 rates (16000, 24000)
// and the MPEG-2.5 rate (8000) carry 576.
INSTANTIATE_TEST_SUITE_P(Versions, Mp3ReaderEncoded,
                         ::testing::Values(Encoded{44100, 2, 1152}, Encoded{48000, 1, 1152},
                                           Encoded{16000, 1, 576}, Encoded{24000, 2, 576},
                                           Encoded{8000, 1, 576}));

TEST(Mp3Reader, SkipsAnId3v2TagWrittenByTheMuxer) {
    const std::string dir = dsptest::scratchDir("mp3");
    const std::string plain = dsptest::encodeToneMp3(dir, 44100, 2, false);
    ASSERT_FALSE(plain.empty());
    const std::string withTag = dsptest::encodeToneMp3(dsptest::scratchDir("mp3"), 44100, 2, true);
    ASSERT_FALSE(withTag.empty());
    // Without this check a file that came out untagged would let the test pass with no tag ever
    // skipped.
    ASSERT_EQ("ID3", dsptest::readFile(withTag).substr(0, 3));
    Mp3Reader reader;
    ASSERT_TRUE(reader.init(withTag.c_str()));
    std::string joined;
    for (const std::string& frame : allFrames(reader)) joined += frame;
    // The same tone is encoded both times, so once the tag is gone the frames must equal the whole
    // untagged file.
    EXPECT_EQ(dsptest::readFile(plain), joined);
}

// A frame of the given header bytes, the rest filled with `fill`.
std::string frame(uint8_t b1, uint8_t b2, uint8_t b3, char fill) {
    muvrel::Mp3FrameHeader header;
    const uint8_t bytes[4] = {0xFF, b1, b2, b3};
    // EXPECT is used because ASSERT can only return from a void function. The frame's size comes
    // from the parser under test, so callers compare it with numbers worked out by hand.
    EXPECT_TRUE(muvrel::parseMp3FrameHeader(bytes, &header));
    std::string out(header.frameBytes, fill);
    // The header overwrites the first four fill bytes, so the total stays frameBytes. The fill
    // letters are plain ASCII and can never look like the 0xFF that starts a sync word.
    out.replace(0, 4, reinterpret_cast<const char*>(bytes), 4);
    return out;
}

TEST(Mp3Reader, HandBuiltStreamWithTagsAndJunk) {
    // MPEG-1 128 kbit/s 44100 Hz stereo: 417 bytes, 418 with padding.
    const std::string a = frame(0xFB, 0x90, 0x00, 'a');
    const std::string b = frame(0xFB, 0x92, 0x00, 'b');
    // 144 * 128000 / 44100 = 417.9, cut to 417; the padding bit (0x02 in the third byte, 0x92
    // against 0x90) adds one byte.
    ASSERT_EQ(417u, a.size());
    ASSERT_EQ(418u, b.size());
    // The size field holds seven bits a byte, so 00 00 01 00 means 1 * 128. It leaves out the
    // 10-byte header and the 10-byte footer announced by flag 0x10, so 148 bytes must be skipped
    // in all. The explicit lengths keep the zero bytes in the strings.
    std::string tag = std::string("ID3\x04\x00\x10", 6) + std::string("\x00\x00\x01\x00", 4);  // 128 bytes, footer
    tag += std::string(128, '\0') + std::string("3DI\x04\x00\x10\x00\x00\x01\x00", 10);
    // A lone sync word that is not followed by a frame must not be taken for the first frame.
    const std::string falseSync = std::string("\xFF\xFB\x90\x00", 4) + std::string(20, 'x');
    const std::string id3v1 = "TAG" + std::string(125, 'z');
    // The false header promises 417 bytes, but that many bytes on from it lies the fill of the
    // first real frame, not a header. The seven junk bytes force a new search after b, and the
    // last frame must come out although a "TAG" trailer follows it instead of another frame.
    const std::string stream = tag + falseSync + a + b + std::string(7, 'j') + a + id3v1;
    const std::string path = dsptest::scratchDir("mp3") + "/hand.mp3";
    dsptest::writeFile(path, stream);

    Mp3Reader reader;
    ASSERT_TRUE(reader.init(path.c_str()));
    EXPECT_EQ(44100u, reader.getSampleRate());
    EXPECT_EQ(2u, reader.getNumChannels());
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{a, b, a}), allFrames(reader));
}

TEST(Mp3Reader, MpegTwoPointFiveMonoHeader) {
    // MPEG-2.5 (version bits 00) 8 kbit/s 8000 Hz mono: 72 * 8000 / 8000 = 72 bytes.
    const std::string f = frame(0xE3, 0x18, 0xC0, 'q');
    muvrel::Mp3FrameHeader header;
    ASSERT_TRUE(muvrel::parseMp3FrameHeader(reinterpret_cast<const uint8_t*>(f.data()), &header));
    EXPECT_EQ(25, header.version);
    EXPECT_EQ(8000u, header.sampleRate);
    EXPECT_EQ(1u, header.channels);
    EXPECT_EQ(72u, header.frameBytes);
    const std::string path = dsptest::scratchDir("mp3") + "/mpeg25.mp3";
    dsptest::writeFile(path, f + f + f);
    Mp3Reader reader;
    ASSERT_TRUE(reader.init(path.c_str()));
    EXPECT_EQ(8000u, reader.getSampleRate());
    EXPECT_EQ((std::vector<std::string>{f, f, f}), allFrames(reader));
}

TEST(Mp3Reader, RefusesWhatHoldsNoFrames) {
    const std::string dir = dsptest::scratchDir("mp3");
    const std::string text = dir + "/text.mp3";
    // 5000 letters hold no 0xFF byte, so there is no sync word to find anywhere.
    dsptest::writeFile(text, std::string(5000, 'n'));
    Mp3Reader reader;
    EXPECT_FALSE(reader.init(text.c_str()));
    EXPECT_FALSE(reader.init((dir + "/missing.mp3").c_str()));
    uint8_t buffer[muvrel::kMaxMp3FrameBytes];
    uint32_t length = 0;
    // After both failed init calls the reader must report the end at once instead of a frame.
    EXPECT_FALSE(reader.getFrame(buffer, &length));
    // Layer II and free-format headers are not Layer III frames.
    const uint8_t layer2[4] = {0xFF, 0xFD, 0x90, 0x00};
    // A bitrate index of 0 means free format, where the header alone does not give the frame's
    // length. In layer2 the byte 0xFD differs from 0xFB only in the layer bits.
    const uint8_t freeFormat[4] = {0xFF, 0xFB, 0x00, 0x00};
    muvrel::Mp3FrameHeader header;
    EXPECT_FALSE(muvrel::parseMp3FrameHeader(layer2, &header));
    EXPECT_FALSE(muvrel::parseMp3FrameHeader(freeFormat, &header));
}

}  // namespace
