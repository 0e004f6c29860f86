// Playback flows: the WAV reader's table of formats and chunk layouts, raw files, tinyplay and the
// built-in clip. The simulated PCM service records every frame played.
#include "builtin_clip.h"
#include "tool_test.h"

namespace {

using dsptest::journalLines;
using dsptest::journalValue;
using tooltest::contains;
using tooltest::put16;
using tooltest::put32;
using tooltest::tool;

// Describes a WAV file whose fields may contradict each other on purpose. The block align is set
// apart from bits and channels because it is what tells packed 24-bit samples (6 bytes for stereo)
// from 24 bits in 32 (8 bytes).
struct WavLayout {
    uint32_t channels = 2;
    uint32_t rate = 48000;
    uint32_t bits = 16;
    uint32_t blockAlign = 4;
    // Must be at least 16, since wavFile subtracts 16 from it without a sign.
    uint32_t fmtBytes = 16;
    std::string before;  // chunks between fmt and data
    std::string after;   // bytes after the data chunk
};

// The size field holds the length without the pad byte. A body of 33 bytes is stored as 8 + 33 + 1
// = 42 bytes, and a reader that forgets the pad looks for the next chunk one byte early.
std::string chunk(const std::string& id, const std::string& body) {
    std::string out = id + put32(uint32_t(body.size())) + body;
    if (body.size() % 2 == 1) out += '\0';  // pad byte
    return out;
}

std::string wavFile(const WavLayout& w, const std::string& data) {
    // The byte rate follows from the block align: 48000 * 4 = 192000, the value one row of the
    // table looks for.
    std::string fmt = put16(1) + put16(w.channels) + put32(w.rate) + put32(w.rate * w.blockAlign) + put16(w.blockAlign) +
                      put16(w.bits);
    // The filler is not zero, so a reader that fails to skip the extra bytes meets a chunk header
    // that makes no sense.
    fmt += std::string(w.fmtBytes - 16, '\x7f');
    const std::string body = "WAVE" + chunk("fmt ", fmt) + w.before + chunk("data", data) + w.after;
    // The RIFF size leaves out the 8 bytes of its own id and size field.
    return "RIFF" + put32(uint32_t(body.size())) + body;
}

// Adds access to what the simulated service recorded, so a test can compare the bytes played with
// the bytes of its input file.
class Playback : public tooltest::ToolTest {
protected:
    // Device 1 is the default because the raw file and built-in clip flows play there. The WAV
    // tests name their own device.
    std::string played(unsigned int device = 1) { return dsptest::readFile(vokarpc::sim::playbackPath(device)); }
};

TEST_F(Playback, WavTableOfFormatsAndChunkLayouts) {
    // The body is 8 + 4 + 5 = 17 bytes, so the data chunk that follows is found only if the pad
    // byte is skipped.
    const std::string list = chunk("LIST", "INFOISFT" + put32(5) + "tool!");  // odd size, padded
    const std::string id3 = chunk("id3 ", std::string(33, 'i'));
    struct Case {
        const char* what;
        WavLayout layout;
        int status;
        std::string code;      // format code opened, "" when nothing is opened
        const char* line;      // printed by the flow
    } cases[] = {
        {"16 bits", {2, 48000, 16, 4, 16, "", ""}, 0, "0", "bits_per_sample:16\n"},
        {"32 bits", {2, 44100, 32, 8, 16, "", ""}, 0, "7", "block_align:8\n"},
        {"24 bits packed", {2, 48000, 24, 6, 16, "", ""}, 0, "5", "format:PCM_FORMAT_S24_3LE\n"},
        {"24 bits in 32", {2, 48000, 24, 8, 16, "", ""}, 0, "3", "format:PCM_FORMAT_S24_LE\n"},
        {"24 bits, no channels", {0, 48000, 24, 6, 16, "", ""}, 1, "", "chunk_fmt.num_channels = 0\n"},
        {"20 bits", {1, 48000, 20, 3, 16, "", ""}, 1, "", "chunk_fmt.bits_per_sample is error\n"},
        {"fmt of 18 bytes", {1, 16000, 16, 2, 18, "", ""}, 0, "0", "sample_rate:16000\n"},
        {"fmt of 20 bytes", {1, 16000, 16, 2, 20, "", ""}, 0, "0", "num_channels:1\n"},
        {"LIST before data", {2, 48000, 16, 4, 16, list, ""}, 0, "0", "audio_format:1\n"},
        {"LIST and id3 after data", {2, 48000, 16, 4, 16, "", list + id3}, 0, "0", "byte_rate:192000\n"},
    };
    // 12312 bytes is a multiple of every block align in the table. At 4 bytes a frame it is three
    // periods of 1024 frames and 6 frames more, so the end of the data does not fall on a period.
    const std::string data = tooltest::patterned(3 * 4096 + 24, 5);
    for (const Case& c : cases) {
        useScript("");
        write("in.wav", wavFile(c.layout, data));
        dsptest::Run run = tool({"--playwav", path("in.wav"), "2"});
        EXPECT_EQ(c.status, run.status) << c.what << "\n" << run.out;
        EXPECT_TRUE(contains(run.out, c.line)) << c.what << "\n" << run.out;
        const auto opens = journalLines({"pcm_client_open", "device=2 flags=0x0"});
        if (c.code.empty()) {
            // A rejected format must be refused before the device is opened, not after.
            EXPECT_TRUE(opens.empty()) << c.what;
            continue;
        }
        // The checks below read the first entry, so there must be exactly one.
        ASSERT_EQ(1u, opens.size()) << c.what;
        EXPECT_EQ(c.code, journalValue(opens[0], "format")) << c.what;
        EXPECT_EQ("1024", journalValue(opens[0], "period")) << c.what;
        // Exactly the data chunk is played: not what follows it, and a trailing partial frame is not one.
        const size_t frame = c.layout.blockAlign;
        EXPECT_TRUE(played(2) == data.substr(0, data.size() / frame * frame)) << c.what << ": " << played(2).size();
    }
}

// The files fail one step later each time: 16 bytes with the wrong id, 4 bytes that cannot fill
// the 12-byte header, then a complete header with no chunk after it.
TEST_F(Playback, WavThatCannotBeRead) {
    write("text.wav", "RIFX....WAVEfmt ");
    dsptest::Run run = tool({"--playwav", path("text.wav")});
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(contains(run.err, "is not a riff/wave file")) << run.err;
    write("short.wav", "RIFF");
    EXPECT_TRUE(contains(tool({"--playwav", path("short.wav")}).out, "failed to read riff_wave_header.\n"));
    write("nodata.wav", "RIFF" + put32(4) + "WAVE");
    EXPECT_TRUE(contains(tool({"--playwav", path("nodata.wav")}).out, "failed to read chunk_header.\n"));
    run = tool({"--playwav", path("missing.wav")});
    EXPECT_TRUE(contains(run.err, "Unable to open file '" + path("missing.wav") + "'")) << run.err;
    EXPECT_EQ(1, tool({"--playwav"}).status);
}

TEST_F(Playback, TinyplayStopsAtTheDataChunkAndReadsItsOptions) {
    WavLayout layout;
    // These 100 bytes follow the samples and would be heard as noise if playback ran on to the end
    // of the file.
    layout.after = chunk("LIST", std::string(100, 'L'));
    const std::string data = tooltest::patterned(10000, 9);
    write("in.wav", wavFile(layout, data));
    dsptest::Run run = tool({"--tinyplay", path("in.wav"), "-d", "3", "-p", "256", "-n", "2", "-D", "1"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_TRUE(contains(run.out, "argv[0]:--tinyplay\n"));
    const auto opens = journalLines({"pcm_client_open", "device=3"});
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ("256", journalValue(opens[0], "period"));
    EXPECT_EQ("2", journalValue(opens[0], "count"));
    // Playback starts at half of the buffer: 256 * 2 / 2 = 256 frames.
    EXPECT_EQ("256", journalValue(opens[0], "start"));
    EXPECT_TRUE(played(3) == data) << played(3).size();
    // 10000 bytes in blocks of 256 * 2 frames of 4 bytes: 4 whole blocks and one of 1808 bytes.
    EXPECT_EQ(5u, journalLines({"pcm_client_writei device=3"}).size());

    run = tool({"--tinyplay", path("in.wav"), "-p"});
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(contains(run.out, "A parameter is required after -p.\n")) << run.out;
    run = tool({"--tinyplay"});
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(contains(run.err, "Usage: --tinyplay file.wav [-D card]")) << run.err;
    // The data chunk comes with no fmt chunk before it, so the rate, channels and sample size are
    // unknown when the samples are reached.
    write("nofmt.wav", "RIFF" + put32(12) + "WAVE" + chunk("data", "abcd"));
    EXPECT_TRUE(contains(tool({"--tinyplay", path("nofmt.wav")}).out, "there is no header\n"));
}

TEST_F(Playback, RawFilePlaysItsLastPartialPeriodAsTheFramesRead) {
    const std::string pcm = tooltest::patterned(2 * 1024 * 4 + 300 * 4, 1);  // two periods and 300 frames
    write("in.raw", pcm);
    dsptest::Run run = tool({"--dspplay", path("in.raw"), "2", "48000", "1"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_TRUE(played() == pcm);
    const auto writes = journalLines({"pcm_client_writei device=1"});
    // The third write is read by index below. The expected writes are 1024, 1024 and 300 frames.
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ("300", journalValue(writes[2], "frames"));
    EXPECT_EQ("0", journalValue(journalLines({"pcm_client_open"})[0], "format"));

    struct Failure {
        const char* script;
        std::vector<std::string> args;
        const char* line;
    } failures[] = {
        {"", {path("in.raw"), "2", "48000", "3"}, "wrong third parameter!\n"},
        {"", {path("in.raw"), "2", "48000", "-1"}, "wrong third parameter!\n"},
        {"fail pcm_client_open 1", {path("in.raw"), "2", "48000", "0"}, "pcm_client_open failed\n"},
        {"", {path("missing.raw"), "2", "48000", "0"}, "fopen failed\n"},
    };
    // Bad arguments, a refused device and a missing file all have to end with status 1 and the
    // option's own usage entry.
    for (const Failure& f : failures) {
        useScript(f.script);
        std::vector<std::string> args = {"--dspplay"};
        args.insert(args.end(), f.args.begin(), f.args.end());
        run = tool(args);
        EXPECT_EQ(1, run.status) << f.line;
        EXPECT_TRUE(contains(run.out, f.line)) << run.out;
        EXPECT_TRUE(contains(run.out, "\033[1mdspplay Usage:")) << run.out;
    }
}

// A period is 1728 frames of 8 bytes, or 13824 bytes, and 3840000 / 13824 gives 277 whole periods.
// The remaining 10752 bytes, 1344 frames, are not played.
TEST_F(Playback, BuiltinClipPlaysWholePeriodsOnly) {
    const BuiltinClip& clip = builtin_clip();
    ASSERT_EQ(3840000u, clip.length);
    // A zero lowest byte in each little-endian sample shows that the 24 bits sit in the upper
    // three bytes, as the 32-bit format opened below needs.
    for (size_t sample = 0; sample < clip.length / 4; ++sample) {
        ASSERT_EQ(0, clip.bytes[4 * sample]) << "24-bit content in 32-bit samples, sample " << sample;
    }
    dsptest::Run run = tool({"--dspplay-buildin"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(277u, journalLines({"pcm_client_writei device=1 frames=1728 result=1728"}).size());
    // The start threshold is again half of the buffer: 1728 * 8 / 2 = 6912 frames.
    EXPECT_EQ(1u, journalLines({"pcm_client_open", "channels=2 rate=48000 period=1728 count=8 format=7 start=6912"}).size());
    const std::string bytes = played();
    ASSERT_EQ(277u * 1728 * 8, bytes.size());
    EXPECT_TRUE(bytes == std::string(clip.bytes.begin(), clip.bytes.begin() + std::ptrdiff_t(bytes.size())));

    // Four writes succeed first, so the failure is reported at frame 4 * 1728 = 6912. The 36 ms is
    // one period at 48000 Hz, and the journal must end with the failed fifth call.
    useScript("fail pcm_client_writei 5");
    run = tool({"--dspplay-buildin"});
    EXPECT_TRUE(tooltest::matches(run.out, "^36ms pcm_write i=6912 pcm=0x[0-9a-f]+ buf=0x[0-9a-f]+ in_fr=1728 -> fr=-5\n$"))
        << run.out;
    EXPECT_EQ(5u, journalLines({"pcm_client_writei"}).size());
}

}  // namespace
