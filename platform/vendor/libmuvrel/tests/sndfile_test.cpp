// The WAV writer: header fields, sample bytes and the sizes filled in at close.
#include <muvrel/sndfile.h>

#include <gtest/gtest.h>

#include <cstring>

#include "program_run.h"

namespace {

// The tests write WAV files through sf_open, sf_writef_short and sf_close, then read the finished
// file back as raw bytes and decode its little-endian fields with le32 and le16. The file is read
// only after sf_close, because the sizes in the header are final only then. Each byte goes through
// uint8_t first, so that one above 0x7F is not sign-extended into the higher bits. The second test
// covers what sf_open and sf_close must refuse.
uint32_t le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint32_t le16(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

TEST(SndFile, WritesSixteenBitWavWithFinalSizes) {
    const std::string path = dsptest::scratchDir("wav") + "/out.wav";
    SF_INFO info{0, 22050, 3, SF_FORMAT_WAV_PCM_16};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(nullptr, file);
    std::vector<short> samples(3 * 5000);
    // The values start at -20000 and wrap around the 16-bit range, so both signs and both bytes of
    // a sample are exercised.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(int(i * 37) - 20000);
    EXPECT_EQ(2000, sf_writef_short(file, samples.data(), 2000));
    // Counts are in frames, not samples: the first 2000 frames used 3 * 2000 shorts, so the second
    // write starts there and must append.
    EXPECT_EQ(3000, sf_writef_short(file, samples.data() + 3 * 2000, 3000));
    EXPECT_EQ(0, sf_close(file));

    const std::string bytes = dsptest::readFile(path);
    ASSERT_EQ(44u + 3 * 5000 * 2, bytes.size());
    EXPECT_EQ("RIFF", bytes.substr(0, 4));
    EXPECT_EQ(bytes.size() - 8, le32(bytes, 4));
    EXPECT_EQ("WAVEfmt ", bytes.substr(8, 8));
    EXPECT_EQ(16u, le32(bytes, 16));
    EXPECT_EQ(1u, le16(bytes, 20));
    EXPECT_EQ(3u, le16(bytes, 22));
    EXPECT_EQ(22050u, le32(bytes, 24));
    // A frame is 3 channels * 2 bytes = 6 bytes, which gives 132300 bytes a second.
    EXPECT_EQ(22050u * 6, le32(bytes, 28));
    EXPECT_EQ(6u, le16(bytes, 32));
    EXPECT_EQ(16u, le16(bytes, 34));
    EXPECT_EQ("data", bytes.substr(36, 4));
    EXPECT_EQ(30000u, le32(bytes, 40));
    for (size_t i = 0; i < samples.size(); ++i) {
        // The cast compares bit patterns: -20000 is stored as 45536, which is what le16 returns.
        ASSERT_EQ(uint16_t(samples[i]), le16(bytes, 44 + 2 * i)) << "sample " << i;
    }
}

TEST(SndFile, RefusesOtherModesFormatsAndShapes) {
    const std::string dir = dsptest::scratchDir("wav");
    const std::string path = dir + "/x.wav";
    SF_INFO good{0, 8000, 1, SF_FORMAT_WAV_PCM_16};
    SF_INFO format = good;
    format.format = 2;
    SF_INFO rate = good;
    rate.samplerate = 0;
    SF_INFO channels = good;
    channels.channels = 0;
    // Each call departs from the good case in one respect only, so a null result can be put down
    // to that one.
    EXPECT_EQ(nullptr, sf_open(path.c_str(), 1, &good));
    EXPECT_EQ(nullptr, sf_open(path.c_str(), SFM_WRITE, &format));
    EXPECT_EQ(nullptr, sf_open(path.c_str(), SFM_WRITE, &rate));
    EXPECT_EQ(nullptr, sf_open(path.c_str(), SFM_WRITE, &channels));
    EXPECT_EQ(nullptr, sf_open((dir + "/no/such/dir.wav").c_str(), SFM_WRITE, &good));
    EXPECT_EQ(-1, sf_close(nullptr));
}

}  // namespace
