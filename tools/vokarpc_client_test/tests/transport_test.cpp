// Transport flows, run as a program against the simulated DSPs: what they print and what the
// DSPs' journal recorded.
#include <sys/stat.h>

#include <tvhost/power.h>

#include "tool_test.h"

namespace {

using dsptest::journalLines;
using dsptest::journalValue;
using tooltest::contains;
using tooltest::count;
using tooltest::tool;

// Each scenario runs the tool as a separate program and checks two records of it: the text it
// printed, and the lines the simulated DSPs wrote to their journal. A test may first call
// useScript to make a chosen call fail, answer wrongly or use a set value. The journal gathers
// over the runs of one test until the next useScript starts it afresh, so a count covers the runs
// since then. Where the exit status is checked it is 0 even for flows that report failure, so the
// text decides between pass and fail.
class Transport : public tooltest::ToolTest {};

TEST_F(Transport, IpcPatternPassesFiftyTimes) {
    dsptest::Run run = tool({"--ipc"});
    EXPECT_EQ(0, run.status);
    // Position 0 makes the pass line the first output. The count after it shows that fifty
    // messages really left for DSP 0, journalled with the outgoing pattern (00 11 22 33) and not
    // with its inverted answer.
    EXPECT_EQ(0u, run.out.find("ipc unit test pass, repeat: 50\n")) << run.out;
    EXPECT_EQ(50u, journalLines({"xAIPC", "hifi=0 id=2 size=16 payload=00112233"}).size());
}

TEST_F(Transport, WrongAnswerAtIterationFiftyGivesItsFailLineAndNoPass) {
    // The script counts calls of message 2 from one, as the flow counts its iterations, so the
    // altered fiftieth answer must appear as fail:50.
    useScript("wrong msg2 50");
    dsptest::Run run = tool({"--ipc"});
    EXPECT_EQ(0, run.status);
    // The right answer ends in 0x00. The altered last byte 0x01 prints as 0x1 because the flow
    // formats without leading zeros.
    EXPECT_EQ(0u, run.out.find("arm ack: ipc unit test fail:50, ipc data:\n"
                               "0xff 0xee 0xdd 0xcc 0xbb 0xaa 0x99 0x88 0x77 0x66 0x55 0x44 0x33 0x22 0x11 0x1 \n"))
        << run.out;
    EXPECT_FALSE(contains(run.out, "pass"));
    // The space after the number keeps longer ids that begin with 2 out of the count.
    EXPECT_EQ(50u, journalLines({"id=2 "}).size());
}

TEST_F(Transport, Ipc2RunsBothTestsOnTheNamedDsp) {
    dsptest::Run run = tool({"--ipc2", "HiFiB"});
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(contains(run.out, "ipc unit test pass, repeat: 50")) << run.out;
    EXPECT_EQ(50u, journalLines({"hifi=1 id=2 "}).size());
    // 68 bytes are 64 data bytes and a 4-byte sum of them. The simulated DSP adds them up itself
    // and journals sum=ok on agreement, which is the check here, since the flow prints nothing
    // about the answers.
    EXPECT_EQ(1000u, journalLines({"hifi=1 id=82 size=68", "sum=ok"}).size());
    // An id word that names no DSP: both tests fail to open, the bulk test says so.
    run = tool({"--ipc2", "HiFiC"});
    EXPECT_EQ(0, run.status);
    // Anchoring both ends shows that the pattern test, which returns without a word when it cannot
    // open, added no output of its own.
    EXPECT_TRUE(tooltest::matches(run.out, "^ipc_uint_test1, [0-9]+, xAudio_Ipc_Init failed\n$")) << run.out;
}

TEST_F(Transport, RemoteCallsSquareForCodeTwoAndFailWhenScripted) {
    dsptest::Run run = tool({"--rpc"});
    // The program's process id is not known in advance. It is taken from the journal, so the
    // printed task id is compared with the one the DSP received.
    const std::string pid = journalValue(journalLines({"xAIPC"})[0], "task");
    EXPECT_TRUE(contains(run.out, "RPC_Unit_Test_SUCCESS, func code:1, input param:10, output param:10, task id:" + pid +
                                      ", sleep: 10 ms\n"))
        << run.out;
    // Code 2 squares its input, 10 * 10 = 100, while code 1 above hands the 10 back.
    EXPECT_TRUE(contains(run.out, "RPC_Unit_Test_SUCCESS, func code:2, input param:10, output param:100, task id:" +
                                      pid + ", sleep: 10 ms\n"))
        << run.out;
    EXPECT_TRUE(tooltest::matches(run.out, "\nrpc unit test use:[0-9]+ ms\n$"));
    // The flow calls code 1 and then code 2, so the second message 8 is the squaring call. Its
    // output becomes 101 instead of 100 and the verdict turns to FAIL.
    useScript("wrong msg8 2");
    run = tool({"--rpc"});
    EXPECT_TRUE(contains(run.out, "RPC_Unit_Test_FAIL, func code:2, input param:10, output param:101")) << run.out;
}

TEST_F(Transport, SharedMemoryComparesFortyNineDownToZeroThenRecyclesFiftyBlocks) {
    dsptest::Run run = tool({"--shm"});
    EXPECT_TRUE(contains(run.out, "shm unit test pass, repeat 50\n")) << run.out;
    EXPECT_EQ(50u, count(run.out, "Allocate shm:0x"));
    const auto transfers = journalLines({"QVL_MEM_Transfer size=16"});
    ASSERT_EQ(50u, transfers.size());
    // Round i fills its block with 50 - i. The last round therefore carries sixteen zero bytes,
    // and the first carries 49, which is 0x31 in the line below.
    EXPECT_EQ(std::string(32, '0'), journalValue(transfers.back(), "data"));
    EXPECT_EQ("31313131313131313131313131313131", journalValue(transfers.front(), "data"));
    // Each round frees its own two blocks, so recycling finds just the fifty that were allocated
    // afterwards.
    EXPECT_EQ(1u, journalLines({"QVL_MEM_Recycle", "freed=50"}).size());

    useScript("wrong QVL_MEM_Transfer 7");
    run = tool({"--shm"});
    EXPECT_TRUE(contains(run.out, "shm unit test fail, repeat:7\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "pass"));
    // The count is one again because useScript began a new journal. It is still freed=50 although
    // the loop broke off at round 7, as that round freed its blocks before it reported the
    // mismatch.
    EXPECT_EQ(1u, journalLines({"QVL_MEM_Recycle", "freed=50"}).size());
}

TEST_F(Transport, FlatBufferTestInFull) {
    dsptest::Run run = tool({"--flatbuf-unit"});
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(contains(run.out, "arm_flat_buffers_read_cmd_success\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "arm_flat_buffers_read_data_finish_rdLen:5760000\n")) << run.out;
    EXPECT_EQ(1u, journalLines({"dsp name=FlatBufCmdArm2Dsp", "received=61 text=match"}).size());
    EXPECT_EQ(1u, journalLines({"dsp name=FlatBufDataArm2Dsp", "received=5760000"}).size());
    // The full run sends messages 48 and 49 with mode=0. The single read and write steps in the
    // next test send the same ids with mode=1.
    EXPECT_EQ(1u, journalLines({"id=48", "mode=0"}).size());
    EXPECT_EQ(1u, journalLines({"id=49", "mode=0"}).size());
    EXPECT_EQ(1u, journalLines({"QVL_FLATBUF_Create name=FlatBufCmdDsp2Arm end=read instance=0 capacity=30"}).size());
}

TEST_F(Transport, FlatBufferSingleStepsRunAlone) {
    struct Case {
        const char* step;
        std::vector<std::string> journal;  // a line with all of these
        const char* out;
    } cases[] = {
        {"arm2dsp_write", {"dsp name=FlatBufCmdArm2Dsp", "text=match"}, ""},
        {"dsp2arm_read", {"dsp name=FlatBufCmdDsp2Arm", "sent=61"}, "arm_flat_buffers_read_cmd_success\n"},
        {"arm2dsp_read", {"id=48", "mode=1"}, ""},
        {"dsp2arm_write", {"id=49", "mode=1"}, ""},
        {"bogus", {"xAudio_Ipc_Init"}, "Invalid argv: bogus\n"},
    };
    for (const Case& c : cases) {
        // An empty script changes no behaviour, but it clears the journal, without which the
        // counts of one would include the lines of earlier steps.
        useScript("");
        dsptest::Run run = tool({"--flatbuf-unit", c.step});
        EXPECT_EQ(0, run.status) << c.step;
        EXPECT_EQ(1u, journalLines(c.journal).size()) << c.step;
        // An empty expected text is found at position 0 of whatever was printed, so for those
        // steps the timing line checked next is what the output must contain.
        EXPECT_EQ(0u, run.out.find(c.out)) << c.step << ": " << run.out;
        EXPECT_TRUE(contains(run.out, "flat buf test use:")) << c.step;
        // One step, one thing: nothing else reached the DSPs.
        EXPECT_EQ(0u, journalLines({c.step == std::string("arm2dsp_write") ? "FlatBufCmdDsp2Arm" : "FlatBufCmdArm2Dsp"}).size())
            << c.step;
    }
}

TEST_F(Transport, SixteenBitResamplerWritesWholeOutputChunks) {
    write("in.raw", tooltest::patterned(3 * 2048 + 100));
    dsptest::Run run = tool({"--resampler", "48000", "16000", path("in.raw"), path("out.raw")});
    EXPECT_EQ("EOF\n", run.out);
    // A chunk of 2048 bytes is 1024 samples, and 1024 / 3 gives 341 whole samples, or 682 bytes.
    // The 100 bytes after the third chunk yield no output.
    EXPECT_EQ(3u * 682, read("out.raw").size());
    // inRate 0 does nothing, not even the output file.
    run = tool({"--resampler", "0", "16000", path("in.raw"), path("none.raw")});
    EXPECT_EQ("", run.out);
    EXPECT_FALSE(dsptest::fileExists(path("none.raw")));
    run = tool({"--resampler", "48000", "16000", path("missing.raw"), path("out.raw")});
    EXPECT_EQ("input file open failed\n", run.out);
}

TEST_F(Transport, VoiceResamplerRefusesInexactAndTooLowRates) {
    write("voice.raw", tooltest::patterned(5 * 4608 + 10));
    dsptest::Run run = tool({"--vsp-rsp", path("voice.raw"), path("out.raw")});
    EXPECT_TRUE(tooltest::matches(run.out, "^Open voice file\nOpen output file\nInit resampler hdl=0x[0-9a-f]+\nEOF\n"
                                           "voice signal resampling done\noffload voice signal resampler use:[0-9]+ ms\n$"))
        << run.out;
    // 4608 input bytes become 1536, a third, for each of the five whole chunks. The 10 bytes left
    // over are dropped.
    EXPECT_EQ(5u * 1536, read("out.raw").size());
    run = tool({"--vsp-rsp", path("voice.raw"), path("out.raw"), "44100", "16000"});
    EXPECT_TRUE(contains(run.out, "silk resampler does not support the case\noffload voice signal resampler use:"))
        << run.out;
    run = tool({"--vsp-rsp", path("voice.raw"), path("out.raw"), "999", "16000"});
    EXPECT_TRUE(contains(run.out, "Not supported input rate:999, at least 1000\n")) << run.out;
    // The journal still holds all three runs here, so a count of one shows that both refusals came
    // before a resampler was created.
    EXPECT_EQ(1u, journalLines({"qvl_resampler_init"}).size());  // only the first run's
}

TEST_F(Transport, VadWakeupSendsItsOwnOptions) {
    dsptest::Run run = tool({"--vad-awe-wakeup", "--times=3", "--arm-on"});
    // The option is given joined here and as two words in the next run. getopt_long accepts both
    // forms for this flow.
    EXPECT_EQ("vad-awe-wakeup times=3 dsp_clk=0 arm_on=1\n", run.out);
    EXPECT_EQ(1u, journalLines({"id=98 size=12", "times=3 dsp_clk=0 arm_on=1"}).size());
    run = tool({"--vad-awe-wakeup", "--dsp-clk", "--times", "7"});
    EXPECT_EQ(1u, journalLines({"id=98", "times=7 dsp_clk=1 arm_on=0"}).size());
    useScript("");
    run = tool({"--vad-awe-wakeup", "--sleepy"});
    // 63 is the character code of '?', which getopt_long returns for an unknown option. The flow
    // leaves before it opens a DSP, hence no message 98 below.
    EXPECT_EQ("vad-awe-wakeup: wrong option c=63\n", run.out);
    EXPECT_EQ(0u, journalLines({"id=98"}).size());
}

TEST_F(Transport, TimerWakeupSuspendsThroughTheSeamUntilTheDspTimerFires) {
    useScript("set timer_ms 30");
    dsptest::Run run = tool({"--timerwakeup"});
    EXPECT_EQ("Hifi4 Wake Up from SW Timer\n", run.out);
    const std::string requests = dsptest::readFile(tvhost::power::requestLogPath());
    EXPECT_TRUE(contains(requests, "suspend state=mem wake-source=hifi0-timer")) << requests;
    EXPECT_TRUE(contains(requests, "resume state=mem woken-by=hifi0-timer")) << requests;
    EXPECT_EQ(1u, journalLines({"id=34", "timer_ms=30"}).size());
    EXPECT_EQ(1u, journalLines({"timer hifi=0 fired: suspend ends"}).size());
    struct stat st {};
    // The suspend goes through tvhost::power, so the mapped /sys/power/state must not have come
    // into being.
    EXPECT_NE(0, stat(tvhost::mapPath("/sys/power/state").c_str(), &st));
    // Without the timer message nothing would wake the system: the suspend is refused.
    useScript("fail msg34 1");
    run = tool({"--timerwakeup"});
    EXPECT_TRUE(tooltest::matches(run.out, "^qvl_hifi4_timer_wakeup, [0-9]+, suspend failed: ")) << run.out;
}

TEST_F(Transport, SingleMessageFlows) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> journal;
        const char* out;  // a regular expression
    } cases[] = {
        {{"--hifiwake"}, {"hifi=0 id=3075 size=0"}, "^$"},
        {{"--pcm_coverage"}, {"hifi=0 id=3076"}, "^h=[0-9]+ pcm_coverage\nh=[0-9]+ pcm_coverage r=0\n$"},
        {{"--meminfo", "1"}, {"hifi=1 id=0 "}, "^id=1 h=[0-9]+ meminfo\nid=1 h=[0-9]+ meminfo r=0\n$"},
        {{"--log_ctrl", "0", "7", "3"}, {"id=100 size=96 payload=03000000000000000700000003000000"}, "^$"},
        {{"--xaf", "HiFiB", "qv_pipe"}, {"hifi=1 id=96 size=96 payload=01000000"}, "^Invoke HiFi1 case=qv_pipe\narg\\[0\\]=qv_pipe\n$"},
    };
    for (const Case& c : cases) {
        useScript("");
        dsptest::Run run = tool(c.args);
        EXPECT_EQ(0, run.status) << c.args[0];
        EXPECT_EQ(1u, journalLines(c.journal).size()) << c.args[0];
        EXPECT_TRUE(tooltest::matches(run.out, c.out)) << c.args[0] << ": " << run.out;
    }
    // With each open failing, the flows print the handle -1 and stop, so the second line with r=
    // is missing.
    useScript("fail xAudio_Ipc_Init all");
    EXPECT_EQ("id=0 h=-1 meminfo\n", tool({"--meminfo", "HiFiA"}).out);
    EXPECT_EQ("h=-1 pcm_coverage\n", tool({"--pcm_coverage"}).out);
    EXPECT_EQ("Invalid arg: id=7\n", tool({"--xaf", "7", "qv_cap"}).out);
}

}  // namespace
