// The tinyalsa layer: simulated capture sources, and alsa-lib's own failure text when there is no
// card (alsa-lib reads an empty configuration here, so no device node is ever opened).
#include <tinyalsa/asoundlib.h>
#include <tinyalsa/sim_source.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "program_run.h"

namespace {

// Exercises the capture API in-process against files placed at the simulated source path, and the
// source tool as a separate program. The fixture removes the source for card 0, device 8 before
// each test, so a test that wants one must write it before opening the stream.
const pcm_config kConfig{2, 48000, 64, 4, PCM_FORMAT_S16_LE, 0, 0, 0};

class TinyAlsa : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string config = dsptest::scratchDir("alsa") + "/empty.conf";
        dsptest::writeFile(config, "");
        // Has to be set before a test opens a stream, so that alsa-lib finds the empty
        // configuration and no card.
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        unlink(tinyalsa::simSourcePath(0, 8).c_str());
    }
};

TEST_F(TinyAlsa, SimulatedSourceIsReadInOrderUntilItEnds) {
    std::string bytes;
    // The values wrap every 256 bytes, but a 400-byte chunk is no multiple of that: the second
    // chunk starts at 80 (400 * 13 mod 256), so reading the first chunk twice would be noticed.
    for (int i = 0; i < 1000; ++i) bytes += char(i * 13);
    dsptest::writeFile(tinyalsa::simSourcePath(0, 8), bytes);
    pcm* stream = pcm_open(0, 8, PCM_IN, &kConfig);
    ASSERT_NE(nullptr, stream);
    ASSERT_TRUE(pcm_is_ready(stream)) << pcm_get_error(stream);
    // Two channels of 16-bit samples make 4 bytes a frame, hence 400 for 100 frames.
    EXPECT_EQ(400u, pcm_frames_to_bytes(stream, 100));
    char chunk[400];
    std::string got;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, pcm_read(stream, chunk, sizeof chunk));
        got.append(chunk, sizeof chunk);
    }
    EXPECT_EQ(bytes.substr(0, 800), got);
    // Three bytes are not a whole 4-byte frame.
    EXPECT_EQ(-EINVAL, pcm_read(stream, chunk, 3));
    EXPECT_EQ(-EIO, pcm_read(stream, chunk, sizeof chunk));  // 200 bytes left of 400 asked
    EXPECT_NE(std::string::npos, std::string(pcm_get_error(stream)).find("has ended"));
    pcm_close(stream);
}

TEST_F(TinyAlsa, WithoutACardTheStreamCarriesAlsasError) {
    pcm* stream = pcm_open(0, 8, PCM_IN, &kConfig);
    // A failed open still gives an object, which carries the error text and must be closed.
    ASSERT_NE(nullptr, stream);
    EXPECT_FALSE(pcm_is_ready(stream));
    const std::string error = pcm_get_error(stream);
    EXPECT_EQ(0u, error.find("cannot open hw:0,8 for capture: No such file or directory")) << error;
    char chunk[4];
    EXPECT_EQ(-EBADFD, pcm_read(stream, chunk, sizeof chunk));
    pcm_close(stream);
}

TEST_F(TinyAlsa, RefusesPlaybackAndEmptyConfigurations) {
    pcm* playback = pcm_open(0, 8, PCM_OUT, &kConfig);
    EXPECT_FALSE(pcm_is_ready(playback));
    EXPECT_EQ(std::string("only capture streams (PCM_IN) are provided"), pcm_get_error(playback));
    pcm_close(playback);
    pcm_config empty = kConfig;
    empty.period_size = 0;
    pcm* stream = pcm_open(0, 8, PCM_IN, &empty);
    EXPECT_FALSE(pcm_is_ready(stream));
    pcm_close(stream);
}

TEST_F(TinyAlsa, SourceToolPlacesShowsAndClears) {
    const std::string file = dsptest::scratchDir("alsa") + "/capture.raw";
    dsptest::writeFile(file, "0123456789");
    EXPECT_EQ(0, dsptest::runProgram("tinyalsa_source", {"set", "0", "8", file}).status);
    EXPECT_EQ("0123456789", dsptest::readFile(tinyalsa::simSourcePath(0, 8)));
    dsptest::Run show = dsptest::runProgram("tinyalsa_source", {"show", "0", "8"});
    EXPECT_NE(std::string::npos, show.out.find("10 bytes")) << show.out;
    EXPECT_EQ(0, dsptest::runProgram("tinyalsa_source", {"clear", "0", "8"}).status);
    // The file is already gone, so the second unlink fails.
    EXPECT_EQ(1, dsptest::runProgram("tinyalsa_source", {"clear", "0", "8"}).status);
    EXPECT_EQ(1, dsptest::runProgram("tinyalsa_source", {"set", "0", "8", file + ".none"}).status);
    // In turn: no command, too few words, a card that is not a number, and an unknown command.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{}, {"set", "0"}, {"set", "x", "8", file}, {"play", "0", "8"}}) {
        dsptest::Run run = dsptest::runProgram("tinyalsa_source", bad);
        EXPECT_EQ(2, run.status);
        EXPECT_NE(std::string::npos, run.err.find("usage: tinyalsa_source"));
    }
}

}  // namespace
