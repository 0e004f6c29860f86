// Capture flows against simulated sources: dspcap, tinycap with intervals, the option parser, the
// DSPs' PCM channels, the processing client and the audio framework pipelines.
#include <tinyalsa/sim_source.h>

#include "optparse.h"
#include "tool_test.h"

namespace {

using dsptest::journalLines;
using dsptest::journalValue;
using tooltest::contains;
using tooltest::le16;
using tooltest::le32;
using tooltest::tool;

// Runs the client tool as a command against simulated sources and compares its printed lines, its
// output files and the journal of the calls it made. A test usually plants a patterned source, may
// add a script that makes chosen calls fall short or fail, runs the tool, and then checks that the
// files hold the right part of the pattern. The source for card 0, device 8 is a file that one
// test writes itself, so TearDown removes it to keep it from feeding the next test.
class Capture : public tooltest::ToolTest {
protected:
    void TearDown() override { unlink(tinyalsa::simSourcePath(0, 8).c_str()); }
};

// Each case spoils one value and leaves the others good. The refusal must be the first thing
// printed, with the usage after it.
TEST_F(Capture, DspcapRefusesWhatItCannotCapture) {
    struct Case {
        std::vector<std::string> words;
        const char* line;
    } cases[] = {
        {{"1", "10", "9", "48000", "1", "1"}, "Not supported channel:9\n"},
        {{"1", "10", "2", "192001", "1", "1"}, "Not supported rate:192001\n"},
        {{"1", "10", "2", "48000", "3", "1"}, "Not supported format:3\n"},
        {{"1", "10", "2", "48000", "1", "11"}, "Not supported device:11\n"},
        {{"1", "0", "2", "48000", "1", "1"}, "Empty capture period: chunkMs=0 rate=48000\n"},
        {{"1", "10", "2", "999", "1", "1"}, "Empty capture period: chunkMs=10 rate=999\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--dspcap"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        args.push_back(path("out.raw"));
        dsptest::Run run = tool(args);
        EXPECT_EQ(1, run.status) << c.line;
        EXPECT_EQ(0u, run.out.find(c.line)) << run.out;
        EXPECT_TRUE(contains(run.out, "\033[1mdspcap Usage:")) << c.line;
    }
    dsptest::Run run = tool({"--dspcap", "1", "10", "2", "48000", "1", "1", path("out.raw"), "sometimes"});
    EXPECT_EQ(0u, run.out.find("fail to parse option: [block,nonblock]\n"));
    EXPECT_EQ(0u, tool({"--dspcap", "1", "10"}).out.find("Invalid param number:2\n"));
    // The refusals come before the device is opened, so the journal has no open call.
    EXPECT_EQ(0u, journalLines({"pcm_client_open"}).size());
}

TEST_F(Capture, DspcapWritesTheFramesReadBlockingOrShort) {
    // One second of 2-channel 16-bit audio at 16000 Hz: 4 bytes a frame, periods of 160 frames.
    const std::string captured = tooltest::patterned(2 * 64000, 2);
    source("capture-D4", captured);
    dsptest::Run run = tool({"--dspcap", "1", "10", "2", "16000", "1", "4", path("block.raw")});
    EXPECT_EQ(0, run.status) << run.out;
    // The source holds two seconds, so a file of exactly the first 64000 bytes shows that the tool
    // stops by the requested time, not at the end of the data.
    EXPECT_TRUE(read("block.raw") == captured.substr(0, 64000)) << read("block.raw").size();
    EXPECT_EQ("0x10000000", journalValue(journalLines({"pcm_client_open"})[0], "flags"));
    EXPECT_EQ(100u, journalLines({"pcm_client_readi device=4 frames=160 result=160"}).size());

    // Read 3 gives 40 frames, read 9 gives none and read 20 fails.
    useScript("short pcm_client_readi 3 40\nshort pcm_client_readi 9 0\nfail pcm_client_readi 20");
    source("capture-D4", captured);
    run = tool({"--dspcap", "1", "10", "2", "16000", "1", "4", path("short.raw"), "NonBlock"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("0x10000010", journalValue(journalLines({"pcm_client_open"})[0], "flags"));
    const std::string got = read("short.raw");
    // The short reads wrote their 40 and 0 frames, not whole periods: the file is the source's
    // first frames with nothing repeated, up to the last whole period that fits one second.
    EXPECT_TRUE(got == captured.substr(0, got.size())) << got.size();
    // 40 + 99 * 160 is 15880 frames, or 63520 bytes. The 120 frames left of the 16000 are less
    // than a period, so no further read is made.
    EXPECT_EQ((40 + 99 * 160) * 4u, got.size());
}

// Five seconds are asked for, but a stream whose reads all fail must not be retried for ever: the
// run ends by itself after exactly 100 reads.
TEST_F(Capture, DspcapGivesUpOnAStreamThatKeepsFailing) {
    useScript("fail pcm_client_readi all");
    dsptest::Run run = tool({"--dspcap", "5", "10", "2", "48000", "0", "1", path("out.raw")});
    EXPECT_TRUE(run.exited && !run.timedOut);
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(tooltest::matches(run.out, "^pcm_capture_test, [0-9]+, pcm_client_readi failed 100 times in a row: -5\n"))
        << run.out;
    EXPECT_EQ(100u, journalLines({"pcm_client_readi"}).size());
}

// Frames of a tinycap WAV file, checking its header on the way.
uint32_t checkedWavFrames(const std::string& wav, uint32_t channels, uint32_t rate, uint32_t bits) {
    EXPECT_GE(wav.size(), 44u);
    // EXPECT_GE does not stop the function, so a file without a full header leaves here before its
    // fields are read.
    if (wav.size() < 44) return 0;
    EXPECT_EQ("RIFF", wav.substr(0, 4));
    // A RIFF size leaves out the first 8 bytes of the file, so with a 44-byte header it is the
    // data size plus 36.
    EXPECT_EQ(le32(wav, 40) + 36, le32(wav, 4));
    EXPECT_EQ(wav.size() - 44, le32(wav, 40));
    EXPECT_EQ(channels, le16(wav, 22));
    EXPECT_EQ(rate, le32(wav, 24));
    EXPECT_EQ(bits, le16(wav, 34));
    EXPECT_EQ(channels * bits / 8, le16(wav, 32));
    return le32(wav, 40) / (channels * bits / 8);
}

TEST_F(Capture, TinycapRecordsFiveSecondsOutOfEveryTenForThirty) {
    // 30 s are 1440000 frames, which take 1407 periods of 1024, or 1440768 frames. The extra 4096
    // bytes are one more period, enough for that rounding up.
    const std::string captured = tooltest::patterned(30 * 48000 * 4 + 4096, 4);
    source("capture-D0", captured);
    dsptest::Run run = tool({"--tinycap", path("named.wav"), "-m", "5", "-i", "10", "-t", "30"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_TRUE(contains(run.out, "save file name:/data/loopback1.wav\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "save file name:/data/loopback2.wav\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "Captured 1440768 frames\n")) << run.out;
    // Each file holds the first 235 periods of 1024 frames past 5 s; recording resumes after each
    // 10 s interval (469 periods) and the next file starts with it.
    const std::string files[3] = {read("named.wav"), dsptest::readFile(tvhost::mapPath("/data/loopback1.wav")),
                                  dsptest::readFile(tvhost::mapPath("/data/loopback2.wav"))};
    // 5 s are 240000 frames, about 234.4 periods, so 235 are kept; 10 s are 480000 frames, 468.75
    // periods, so the second file starts at period 469 and the third at 938.
    const size_t firstFrame[3] = {0, 469 * 1024, 938 * 1024};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(235u * 1024, checkedWavFrames(files[i], 2, 48000, 16)) << "file " << i;
        EXPECT_TRUE(files[i].size() > 44 && files[i].substr(44) == captured.substr(firstFrame[i] * 4, 235 * 1024 * 4))
            << "file " << i;
    }
    // A fourth file would start at period 3 * 469 = 1407, which is exactly where the recording
    // ends.
    EXPECT_FALSE(dsptest::fileExists(tvhost::mapPath("/data/loopback3.wav")));
}

// The options stand on both sides of a stray word, one with its value joined on, and must still be
// found.
TEST_F(Capture, TinycapSingleFileWithOptionsAroundTheName) {
    dsptest::Run run =
        tool({"--tinycap", path("one.wav"), "-c", "1", "stray", "-r16000", "-t", "1", "-b", "32", "-d", "6", "-f", "1"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_TRUE(contains(run.out, "device1:6\nopen device:6\nchannel:1\nrate:16000\nformat:7\nperiod_size:1024\n"
                                  "period_count:4\nCaptured 16384 frames\n"))
        << run.out;
    // 16 periods reach one second; the header counts them all.
    EXPECT_EQ(16384u, checkedWavFrames(read("one.wav"), 1, 16000, 32));
    const auto opens = journalLines({"pcm_client_open", "device=6"});
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ("0x10000010", journalValue(opens[0], "flags"));
    EXPECT_EQ("2048", journalValue(opens[0], "start"));

    run = tool({"--tinycap", path("x.wav"), "-b", "20"});
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(contains(run.out, "20 bits is not supported.\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "\033[1mtinycap Usage:\033[m vokarpc_client_test --tinycap\n"));
    run = tool({"--tinycap", path("x.wav"), "-q", "1"});
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(contains(run.err, "invalid option -- 'q'\n")) << run.err;
    run = tool({"--tinycap"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.err.find("Usage: vokarpc_client_test --tinycap {file.wav | --}")) << run.err;
}

TEST(Optparse, PermutesWordsAndReportsErrors) {
    char w0[] = "prog", w1[] = "file.wav", w2[] = "-c", w3[] = "2", w4[] = "-r48000", w5[] = "rest", w6[] = "-b";
    // The words are writable arrays held by a plain char* array, because the parser reorders argv
    // itself; the null at the end marks its length.
    char* argv[] = {w0, w1, w2, w3, w4, w5, w6, nullptr};
    struct optparse parser;
    optparse_init(&parser, argv);
    EXPECT_EQ('c', optparse(&parser, "c:r:b:"));
    EXPECT_STREQ("2", parser.optarg);
    EXPECT_EQ('r', optparse(&parser, "c:r:b:"));
    EXPECT_STREQ("48000", parser.optarg);
    // -b is the last word, so its required value is missing and the parser returns '?' with a
    // message.
    EXPECT_EQ('?', optparse(&parser, "c:r:b:"));
    EXPECT_STREQ("option requires an argument -- 'b'", parser.errmsg);
    // The options came forward; the other words stay behind them, in order.
    EXPECT_STREQ("-c", argv[1]);
    EXPECT_STREQ("-b", argv[4]);
    EXPECT_STREQ("file.wav", argv[5]);
    EXPECT_STREQ("rest", argv[6]);

    char x0[] = "prog", x1[] = "-z", x2[] = "--", x3[] = "-c";
    char* other[] = {x0, x1, x2, x3, nullptr};
    optparse_init(&parser, other);
    EXPECT_EQ('?', optparse(&parser, "c:"));
    EXPECT_STREQ("invalid option -- 'z'", parser.errmsg);
    EXPECT_EQ(-1, optparse(&parser, "c:"));  // "--" ends the options
    // Index 3 is the word after "--", so "-c" is left as a plain word and not read as an option.
    EXPECT_EQ(3, parser.optind);
}

// Reader 0 is not started and keeps 0 chunks, so the smaller of the two counts is 0 and no delay
// is measured.
TEST_F(Capture, QvlPcmSingleOnHifiBReadsOneChannelAndComparesNothing) {
    dsptest::Run run = tool({"--qvl-pcm-single", "1", "10", "2", "48000", "2", "1", "HiFiB", path("b.raw")});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_TRUE(contains(run.out, "Exit thread_qvl_pcm_test\ntotal frame number:0, max delay:0, the frame index of max delay:0\n"))
        << run.out;
    EXPECT_EQ(192000u, read("b.raw").size());
    EXPECT_EQ(1u, journalLines({"QVL_PCM_Open dsp=1 device=1 channels=2 rate=48000 period=480"}).size());
    EXPECT_EQ(0u, journalLines({"QVL_PCM_Open dsp=0"}).size());
}

TEST_F(Capture, QvlPcmDualComparesBothReaders) {
    // Only DSP 0 gets a planted source here, so the first file is compared byte by byte and the
    // second just by its size. One chunk is 20 * 16 * 2 = 640 bytes, which makes 50 of them.
    source("qvl-pcm-0-D3", tooltest::patterned(32000, 1));
    dsptest::Run run = tool({"--qvl-pcm", "1", "20", "1", "16000", "2", "3", path("a.raw"), path("b.raw")});
    EXPECT_TRUE(tooltest::matches(run.out, "total frame number:50, max delay:[0-9]+, the frame index of max delay:[0-9]+\n$"))
        << run.out;
    EXPECT_TRUE(read("a.raw") == tooltest::patterned(32000, 1));
    EXPECT_EQ(32000u, read("b.raw").size());
    run = tool({"--qvl-pcm", "1", "0", "1", "16000", "2", "3", path("a.raw"), path("b.raw")});
    EXPECT_EQ("Empty chunk: chunkMs=0 rate=16000 channels=1 sampleBytes=2\n", run.out);
    run = tool({"--qvl-pcm-single", "1", "10", "2", "48000", "2", "1", "HiFiC", path("b.raw")});
    EXPECT_EQ("Invalid card:-1\n", run.out);
    // The second read returns 100 bytes instead of 1920, so just the first chunk is in the file.
    useScript("short QVL_PCM_Read 2 100");
    run = tool({"--qvl-pcm-single", "1", "10", "2", "48000", "2", "1", "0", path("a.raw")});
    EXPECT_TRUE(contains(run.out, "QVL_PCM_Read something wrong:100\n")) << run.out;
    EXPECT_EQ(1920u, read("a.raw").size());
}

TEST_F(Capture, ProcessingClientDumpsRawAndProcessedData) {
    const std::string prefix = dir_ + "/pro_";
    dsptest::Run run = tool({"--dsp_pro_pcm", "1", "4", "48000", "1", prefix});
    EXPECT_EQ(0, run.status) << run.out;
    // Raw: 384000 bytes expected in buffers of 2048; processed: 64000 at 16000 Hz, two channels.
    const std::string raw = dsptest::readFile(prefix + "raw_data");
    const std::string processed = dsptest::readFile(prefix + "process_data");
    EXPECT_TRUE(contains(run.out, "dsp_read_rawdata_finish_rdLen:" + std::to_string(384000 - raw.size()) + "\n")) << run.out;
    // 384000 / 2048 is 187.5, and the half buffer at the end is not written.
    EXPECT_EQ(187u * 2048, raw.size());
    EXPECT_TRUE(contains(run.out, "dsp_read_processeddata_finish_rdLen:" + std::to_string(64000 - processed.size()) + "\n"))
        << run.out;
    EXPECT_GT(processed.size(), 64000u - 400);
    EXPECT_TRUE(tooltest::matches(run.out, "\ndsp_pro_pcm use : [0-9]+ ms\n$")) << run.out;

    run = tool({"--dsp_pro_pcm", "1", "1", "48000", "1"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_TRUE(contains(run.out, "dsp_read_processeddata_finish_rdLen:0\n")) << run.out;
    EXPECT_TRUE(dsptest::fileExists(tvhost::mapPath("/data/pro_dsp_rawdata")));
    EXPECT_EQ("", dsptest::readFile(tvhost::mapPath("/data/pro_dsp_processeddata")));

    // A 120-character name makes the prefix too long; the absent closing line shows that the
    // processing did not reach its end.
    run = tool({"--dsp_pro_pcm", "1", "4", "48000", "1", dir_ + "/" + std::string(120, 'p')});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.out.find("File prefix too long")) << run.out;
    EXPECT_FALSE(contains(run.out, "dsp_pro_pcm use"));
    run = tool({"--dsp_pro_pcm", "1", "4", "48000", "2"});
    EXPECT_EQ(0u, run.out.find("Not supported format:2\n"));
}

// FNV-1a over 64 bits: the byte is mixed in before the multiplication. The bytes are read as
// unsigned, because a negative char would spread its sign over the upper bits. The text needs 16
// digits and a null, which fit in 24.
std::string fnv(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    char text[24];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Three whole chunks of 49152 bytes are followed by 1000 more. The fourth read fails on that
// piece, so the DSP receives 147456 bytes and the tail is dropped. 4294967291 is -5 printed as an
// unsigned 32-bit number.
TEST_F(Capture, CaptureStreamIntoTheAudioFrameworkUntilItEnds) {
    const std::string source = tooltest::patterned(3 * 49152 + 1000, 6);
    dsptest::writeFile(tinyalsa::simSourcePath(0, 8), source);
    dsptest::Run run = tool({"--pcm-cap", "HiFiB"});
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(contains(run.out, "expect size=49152, but get r=4294967291, quit\ni=3 loop=1280\n")) << run.out;
    const auto sink = journalLines({"dsp name=QVL.XAF.CAPTURE instance=1"});
    ASSERT_EQ(1u, sink.size());
    EXPECT_EQ(std::to_string(3 * 49152), journalValue(sink[0], "received"));
    EXPECT_EQ(fnv(source.substr(0, 3 * 49152)), journalValue(sink[0], "fnv"));
    unlink(tinyalsa::simSourcePath(0, 8).c_str());
    run = tool({"--pcm-cap", "0"});
    EXPECT_EQ(0u, run.out.find("arg[0]=0\nInvoke Hifi0\nch=16 rate=48000")) << run.out;
    EXPECT_TRUE(contains(run.out, "pcm is not ready:cannot open hw:0,8 for capture")) << run.out;
}

TEST_F(Capture, RenderDumpIsWhatTheDspSent) {
    // 100000 bytes are two chunks of 49152 and a piece of 1696, so the file matches just when the
    // partial last piece is written too.
    const std::string rendered = tooltest::patterned(100000, 8);
    source("xaf-render", rendered);
    dsptest::Run run = tool({"--pcm-dump", "1", path("render.raw")});
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(read("render.raw") == rendered);
    EXPECT_TRUE(contains(run.out, "Invoke HiFi1\nrecv 1 data acc=")) << run.out;
    EXPECT_TRUE(contains(run.out, "acc=100000 size=49152")) << run.out;
}

TEST_F(Capture, FileShorterThanAChunkIsSentWholeEveryChunk) {
    const std::string clip = tooltest::patterned(1000, 2);
    write("short.raw", clip);
    dsptest::Run run = tool({"--pcm-file", "0", path("short.raw")});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(1280u, tooltest::count(run.out, "flatbuf_write hFlat=0x"));
    EXPECT_EQ(1280u, tooltest::count(run.out, "in_fr=768 -> size=1000 "));
    std::string all;
    // The clip is sent 1280 times, 1280000 bytes in all, and the journal line is checked by its
    // hash, so the whole stream is rebuilt here to compare.
    for (int i = 0; i < 1280; ++i) all += clip;
    const auto sink = journalLines({"dsp name=QVL.XAF.CAPTURE instance=0"});
    ASSERT_EQ(1u, sink.size());
    EXPECT_EQ(fnv(all), journalValue(sink[0], "fnv"));
}

}  // namespace
