// The command line: exit statuses, the usage text and the timing lines, run as a program.
#include "tool_test.h"

namespace {

using tooltest::contains;
using tooltest::tool;

// The bold escapes are part of the string, so finding it in the output proves that the usage text
// itself was printed and not just a similar title.
const char kUsageFirstLine[] = "\033[1mipc unit test usage:\033[m vokarpc_client_test --ipc\n";

class CommandLine : public tooltest::ToolTest {};

// Exit status and reported trouble are separate things here. --mp3dec on a missing file still
// exits 0 because the flow ran, while the same option with one operand or with four exits 1 and
// prints the usage text.
TEST_F(CommandLine, ExitStatusTable) {
    write("in.raw", std::string(1000, 'x'));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;  // part of standard output; usage: the usage text
        bool usage;
    } cases[] = {
        {{}, 1, "error options", false},
        {{"--no-such-option"}, 1, "", true},
        {{"-h"}, 0, "", false},
        {{"-v"}, 0, "", false},
        {{"--help"}, 0, "", true},
        {{"--mp3dec", "in.mp3"}, 1, "", true},
        {{"--mp3dec", path("missing.mp3"), path("out.wav")}, 0, "mp3 offload decoder use:", false},
        {{"--mp3dec", path("missing.mp3"), path("out.wav"), "1"}, 0, "mp3 offload decoder use:", false},
        {{"--mp3dec", "a", "b", "1", "extra"}, 1, "", true},
        {{"--tbuf-file", path("in.raw"), path("o0"), path("o1")}, 0, "tbuf unit test use:", false},
        {{"first", "--tbuf-file", path("in.raw"), path("o0"), path("o1")}, 1, "", true},
        {{"--tbuf-file", path("in.raw"), path("o0")}, 1, "", true},
        {{"--tbuf-file", path("in.raw"), path("o0"), path("o1"), "extra"}, 1, "", true},
        {{"--ipc2"}, 1, "", true},
        {{"--meminfo"}, 1, "", true},
        {{"--log_ctrl"}, 1, "", true},
        {{"--dspplay", path("in.raw")}, 1, "Wrong number of arguments!", true},
        {{"--vsp-awe-dspin", "a", "b", "c", "--times=3"}, 1, "", true},
        {{"--vsp-awe-dspin", "a", "b", "c", "--count", "3"}, 1, "wrong option\nqvl_wake_engine_dspin_test failed", false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.args) line += word + " ";
        dsptest::Run run = tool(c.args);
        // A status means something only for a process that exited by itself, so this is checked
        // before the number.
        EXPECT_TRUE(run.exited) << line;
        EXPECT_EQ(c.status, run.status) << line << "\n" << run.out << run.err;
        EXPECT_TRUE(contains(run.out, c.out)) << line << "\n" << run.out;
        // Comparing for equality tests both directions: a row with usage false fails if the usage
        // text appears. The "--count 3" row must end in "wrong option" without it.
        EXPECT_EQ(c.usage, contains(run.out, kUsageFirstLine)) << line << "\n" << run.out;
    }
    // "-h" and the other short options print nothing at all.
    EXPECT_EQ("", tool({"-V"}).out);
}

TEST_F(CommandLine, UsageTextHasOneBoldEntryPerOptionButHelp) {
    const std::string out = tool({"--help"}).out;
    EXPECT_EQ(0u, out.find(kUsageFirstLine));
    // The reset sequence lacks the digit 1 and is not counted, so each bold title counts once. A
    // new entry in the usage text changes this number.
    EXPECT_EQ(37u, tooltest::count(out, "\033[1m"));
    EXPECT_TRUE(contains(out, "\033[1maacdec Usage:\033[m vokarpc_client_test --aacdec $format $input_file $output_file\n"
                              "  format: [0-RAW, 1-ADIF, 2-ADTS, 6-LATM_MCP1, 7-LATM_MCP0, 10-LOAS]\n"));
    EXPECT_TRUE(contains(out, "\033[1mhifi inside wakeup test Usage:\033[m vokarpc_client_test --hifiwake\n"));
    // The last entry is tinyplay's, under tinycap's title.
    const std::string last = "\033[1mtinycap Usage:\033[m vokarpc_client_test --tinyplay\n";
    // The last occurrence has to start exactly its own length before the end, so nothing may
    // follow tinyplay's entry.
    EXPECT_EQ(out.size() - last.size(), out.rfind(last));
    EXPECT_FALSE(contains(out, "--help"));
}

// Either verdict passes, because the elapsed time depends on the machine. The first pattern allows
// output ahead of the timing line, while the two that start with ^ describe the whole output.
TEST_F(CommandLine, TimingLinesCarryAVerdictOfTheirOwnForm) {
    dsptest::Run ipc = tool({"--ipc"});
    EXPECT_TRUE(tooltest::matches(ipc.out, "\nipc unit test use:[0-9]+ ms, ipc_performance_result_(success|failure)\n$"))
        << ipc.out;
    dsptest::Run flat = tool({"--flatbuf-unit", "one", "two"});
    EXPECT_TRUE(tooltest::matches(
        flat.out, "^Invalid argc=2\nflat buf test use:[0-9]+ ms, flatbuf_performance_result_(success|failure)\n$"))
        << flat.out;
    dsptest::Run ipc1 = tool({"--ipc1"});
    EXPECT_TRUE(tooltest::matches(ipc1.out, "^ipc unit test use:[0-9]+ ms\n$")) << ipc1.out;
}

TEST_F(CommandLine, AbbreviatedOptionIsTheOneItStartsAndAmbiguousIsUnknown) {
    dsptest::Run run = tool({"--pcm_cov"});
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(contains(run.out, "pcm_coverage r=0")) << run.out;
    // Several long options share this prefix, so none is chosen and the run ends like one with an
    // unknown option.
    run = tool({"--pcm"});  // pcm-gain, pcm-loopback, pcm-file ...
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(contains(run.out, kUsageFirstLine));
}

}  // namespace
