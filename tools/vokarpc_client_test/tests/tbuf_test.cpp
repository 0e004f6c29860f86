// The T buffer loopback and the loopbacks through one DSP: what comes back equals what went in,
// and every failure path ends (the ASan build also checks it releases everything).
#include <tinyalsa/sim_source.h>

#include "tool_test.h"

namespace {

using dsptest::journalLines;
using tooltest::contains;
using tooltest::tool;

// Must equal the block size the flows work in, because the expected call counts and the cut in the
// capture test are computed from it.
constexpr size_t kChunk = 49152;

// Compares the output files of the loopback flows with their input. These flows exit 0 even when a
// step fails, so the tests recognise a failure by the printed text and use expectClean to require
// an orderly end.
class Loopback : public tooltest::ToolTest {
protected:
    // The file at this path stands for the capture device. If it were left behind, the test that
    // expects no card would find one.
    void TearDown() override { unlink(tinyalsa::simSourcePath(0, 8).c_str()); }

    // A run that ended by itself, cleanly: no sanitizer report, no non-zero status.
    static void expectClean(const dsptest::Run& run, const std::string& what) {
        EXPECT_TRUE(run.exited && !run.timedOut) << what;
        EXPECT_EQ(0, run.status) << what << "\n" << run.err;
        // The reports of the address and leak sanitizers carry this word in their names, so one
        // search finds both.
        EXPECT_FALSE(contains(run.err, "Sanitizer")) << what << "\n" << run.err;
    }
};

TEST_F(Loopback, TbufFileOutputsEqualTheInput) {
    // Below one chunk, whole chunks filling the ring exactly, and more than two rings.
    for (size_t bytes : {size_t(1000), 10 * kChunk, 25 * kChunk + 123}) {
        // The seed changes with the size, so output left over from the previous size cannot pass
        // for this one.
        const std::string input = tooltest::patterned(bytes, unsigned(bytes));
        write("in.raw", input);
        dsptest::Run run = tool({"--tbuf-file", path("in.raw"), path("out0"), path("out1")});
        expectClean(run, std::to_string(bytes));
        EXPECT_TRUE(read("out0") == input) << bytes << " bytes, out0 has " << read("out0").size();
        EXPECT_TRUE(read("out1") == input) << bytes << " bytes, out1 has " << read("out1").size();
        EXPECT_TRUE(contains(run.out, "Exit read thread:ReaderA\n") && contains(run.out, "Exit read thread:ReaderB\n"));
        EXPECT_TRUE(tooltest::matches(run.out, "\ntbuf unit test use:[0-9]+ ms\n$")) << run.out;
        // Each writer wrote only what it had: one call per chunk, none of them empty.
        const std::string calls = std::to_string((bytes + kChunk - 1) / kChunk);
        // There are two writers, so two matching lines are expected. The call count rounds up:
        // 1000 bytes take 1 call, ten chunks take 10, and 25 chunks plus 123 bytes take 26.
        EXPECT_EQ(2u, journalLines({"QVL_FLATBUF_Destroy name=IOBUF_ARM2DSP", "calls=" + calls + " bytes=" +
                                                                              std::to_string(bytes)})
                          .size())
            << bytes;
        useScript("");
    }
}

// The number in a script picks the call that fails, so the flow is stopped at different depths. At
// the third flat buffer or the second IPC handle, earlier ones already exist and must be released,
// while those never created must be left alone.
TEST_F(Loopback, TbufFileFailurePathsReleaseOnlyWhatExists) {
    write("in.raw", tooltest::patterned(3 * kChunk));
    struct Case {
        const char* script;
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {"", {path("missing.raw"), path("o0"), path("o1")}, "Failed to open files:" },
        {"", {path("in.raw"), path("no/dir/o0"), path("o1")}, "Failed to open files:"},
        {"fail QVL_TBUF_Create 1", {path("in.raw"), path("o0"), path("o1")}, "Failed create T buf\n"},
        {"fail QVL_FLATBUF_Create 3", {path("in.raw"), path("o0"), path("o1")}, "QVL_FLATBUF_Create failed\n"},
        {"fail xAudio_Ipc_Init 2", {path("in.raw"), path("o0"), path("o1")}, "Failed to init IPC handle:"},
    };
    for (const Case& c : cases) {
        useScript(c.script);
        std::vector<std::string> args = {"--tbuf-file"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        dsptest::Run run = tool(args);
        expectClean(run, c.script);
        EXPECT_TRUE(contains(run.out, c.out)) << c.script << ": " << run.out;
        // The timing line is expected after a failed setup as well.
        EXPECT_TRUE(tooltest::matches(run.out, "\ntbuf unit test use:[0-9]+ ms\n$")) << run.out;
    }
}

TEST_F(Loopback, TbufFileEndsWhenTheDspOrAWriteFails) {
    // Twelve chunks are two more than the ring holds, so the input does not fit in it at once
    // while one side has stopped working.
    write("in.raw", tooltest::patterned(12 * kChunk));
    for (const char* script : {"set stall_ms 100\nfail msg86 2", "set stall_ms 100\nfail QVL_FLATBUF_Write 4"}) {
        useScript(script);
        dsptest::Run run = tool({"--tbuf-file", path("in.raw"), path("out0"), path("out1")});
        expectClean(run, script);
        EXPECT_TRUE(contains(run.out, "reads failed in a row")) << script << ": " << run.out;
        // The 12 matches the chunks of the input: the capture side gets through all of them
        // although a reader gave up.
        EXPECT_TRUE(contains(run.out, "Exit capture thread:0,12\n")) << script << ": " << run.out;
    }
}

TEST_F(Loopback, ShmLoopbackOutputEqualsInput) {
    const std::string input = tooltest::patterned(5 * kChunk + 777, 3);
    write("in.raw", input);
    dsptest::Run run = tool({"--shm-loopback", "1", path("in.raw"), path("out.raw")});
    expectClean(run, "shm-loopback");
    EXPECT_TRUE(read("out.raw") == input);
    EXPECT_TRUE(contains(run.out, "iobuf demo r=0\nInvoke loopback task done\n")) << run.out;
    EXPECT_TRUE(tooltest::matches(run.out, "\nbuffer loopback unit test use:[0-9]+ ms\n$")) << run.out;
    // The whole input passes through the DSP under a single message: 5 * 49152 + 777 = 246537
    // bytes.
    EXPECT_EQ(1u, journalLines({"hifi=1 id=86", "looped=246537"}).size());
    // Without the DSP the flow says so and sends nothing.
    useScript("fail xAudio_Ipc_Init 1");
    run = tool({"--shm-loopback", "0", path("in.raw"), path("out.raw")});
    expectClean(run, "shm-loopback without DSP");
    EXPECT_TRUE(contains(run.out, "xAudio_Ipc_Init failed")) << run.out;
}

TEST_F(Loopback, TbufPcmWithoutACardPrintsAlsasFailure) {
    dsptest::Run run = tool({"--tbuf-pcm", "1", path("out0"), path("out1")});
    expectClean(run, "tbuf-pcm");
    // The output is compared as a whole, so the flow must stop right after the failed open and
    // print nothing more.
    EXPECT_EQ("ch=16 rate=48000 period=128x4 format=1 thr=0,0,0 card=0 device=8\n"
              "pcm is not ready:cannot open hw:0,8 for capture: No such file or directory (Unknown PCM hw:0,8)\n",
              run.out);
}

TEST_F(Loopback, CaptureStreamLoopsBackEqualToTheSimulatedSource) {
    // One second of capture: 48000 frames of 16 channels with 4 bytes each make 3072000 bytes.
    // That is 62.5 chunks, so the flow also has to deliver a last half chunk.
    const std::string source = tooltest::patterned(3072000, 11);
    // Creating this file is what makes the simulated card available, so it must exist before the
    // tool starts.
    dsptest::writeFile(tinyalsa::simSourcePath(0, 8), source);
    dsptest::Run run = tool({"--tbuf-pcm", "1", path("out0"), path("out1")});
    expectClean(run, "tbuf-pcm");
    EXPECT_TRUE(read("out0") == source) << read("out0").size();
    EXPECT_TRUE(read("out1") == source) << read("out1").size();

    run = tool({"--pcm-loopback", "0", "1", path("loop.raw")});
    expectClean(run, "pcm-loopback");
    EXPECT_TRUE(read("loop.raw") == source) << read("loop.raw").size();
    EXPECT_TRUE(contains(run.out, "pcm open:0x")) << run.out;

    // Two seconds from a one-second source: the capture ends short and every thread still ends.
    useScript("set stall_ms 100");
    run = tool({"--tbuf-pcm", "2", path("out0"), path("out1")});
    expectClean(run, "tbuf-pcm past the source");
    EXPECT_TRUE(contains(run.out, "/n Errors appears in hw")) << run.out;
    EXPECT_TRUE(contains(run.out, "the capture ended")) << run.out;
    // 62 whole chunks came; the read of the 63rd found half a chunk and failed.
    EXPECT_TRUE(read("out0") == source.substr(0, 62 * kChunk)) << read("out0").size();
}

}  // namespace
