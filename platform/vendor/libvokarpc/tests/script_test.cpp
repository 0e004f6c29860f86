// The simulated DSPs' script and the control program that writes it and prints the journal.
#include <gtest/gtest.h>

#include <vokarpc/sim.h>
#include <vokarpc/xaudio_ipc.h>

#include "dsp_fixture.h"

namespace {

// Checks the rule grammar by calling checkScript in this process, then runs vokarpcctl as a
// program and makes DSP calls here to see that both sides agree. They meet in the files of the
// runtime directory: the tool writes the script and sources, the calls leave the journal, and the
// tool prints or removes them. So each DspControl test runs the tool first, makes its calls next
// and looks at the files last.
TEST(DspScript, AcceptsEveryRuleForm) {
    EXPECT_EQ("", vokarpc::sim::checkScript("# comment\n"
                                            "fail xAudio_Ipc_Init 1\n"
                                            "wrong msg2 50   # trailing comment\n"
                                            "busy QVL_AWE_PushBuf 3-4\n"
                                            "short pcm_client_readi 2- 100\n"
                                            "fail awe_asr all\n"
                                            "set stall_ms 200\n\n"));
}

TEST(DspScript, NamesTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"explode msg2 1", "line 1: unknown rule explode"},
        {"\nfail nosuchcall 1", "line 2: unknown call nosuchcall"},
        {"fail msg2", "line 1: fail takes CALL WHEN"},
        {"fail msgx 1", "line 1: unknown call msgx"},
        {"wrong msg2 0", "line 1: WHEN must be K, K-L, K- or all, not 0"},
        {"wrong msg2 5-3", "line 1: WHEN must be"},
        {"short pcm_client_readi 1", "line 1: short takes CALL WHEN COUNT"},
        {"short pcm_client_readi 1 -4", "line 1: COUNT must be a number >= 0"},
        {"set nosuch 1", "line 1: unknown setting nosuch"},
        {"set stall_ms soon", "line 1: the value of stall_ms must be a number >= 0"},
    };
    for (const Case& c : cases) {
        // rfind with position 0 can match only at the start, so it gives 0 for a message that
        // begins with the expected text and npos otherwise.
        EXPECT_EQ(0u, vokarpc::sim::checkScript(c.text).rfind(c.error, 0))
            << c.text << " gave: " << vokarpc::sim::checkScript(c.text);
    }
}

class DspControl : public dsptest::DspTest {};

TEST_F(DspControl, ToolWritesTheScriptThatTheDspsObey) {
    // The tool joins its arguments with single spaces, so these three words become the line "fail
    // xAudio_Ipc_Init 2".
    dsptest::Run run = dsptest::runProgram("vokarpcctl", {"script", "fail", "xAudio_Ipc_Init", "2"});
    ASSERT_EQ(0, run.status) << run.err;
    run = dsptest::runProgram("vokarpcctl", {"script", "set", "timer_ms", "5"});
    ASSERT_EQ(0, run.status) << run.err;
    run = dsptest::runProgram("vokarpcctl", {"show"});
    EXPECT_EQ("fail xAudio_Ipc_Init 2\nset timer_ms 5\n", run.out);

    // The rule's 2 counts calls after this reset: the first xAudio_Ipc_Init succeeds, the second
    // returns a negative handle and the third succeeds again.
    vokarpc::sim::reset();
    const int first = xAudio_Ipc_Init(0);
    EXPECT_GE(first, 0);
    EXPECT_LT(xAudio_Ipc_Init(0), 0);
    EXPECT_GE(xAudio_Ipc_Init(1), 0);
    xAudio_Ipc_Deinit(first);

    run = dsptest::runProgram("vokarpcctl", {"journal"});
    ASSERT_EQ(0, run.status);
    // A call that the script made fail is journalled too, with the handle it returned.
    EXPECT_NE(std::string::npos, run.out.find("xAudio_Ipc_Init hifi=0 handle=-1")) << run.out;
}

TEST_F(DspControl, ToolRefusesBadRequestsWithUsageAndStatusTwo) {
    // "a/b" is refused for its slash before the file x is opened, so it ends with status 2 and not
    // with the 1 of an unreadable file.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"script"}, {"script", "fail", "nosuchcall", "1"}, {"source", "a/b", "x"}, {"journal", "extra"}, {"dance"},
    };
    for (const auto& args : bad) {
        dsptest::Run run = dsptest::runProgram("vokarpcctl", args);
        EXPECT_EQ(2, run.status) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(std::string::npos, run.err.find("usage: vokarpcctl")) << run.err;
    }
    EXPECT_EQ(0u, dsptest::runProgram("vokarpcctl", {"settings"}).out.find("stall_ms 3000  "));
}

TEST_F(DspControl, JournalAndScriptMissingIsStatusOneResetRemovesThem) {
    dsptest::Run run = dsptest::runProgram("vokarpcctl", {"journal"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("nothing has used the simulated DSPs here yet")) << run.err;
    EXPECT_EQ(1, dsptest::runProgram("vokarpcctl", {"show"}).status);

    const std::string file = dsptest::scratchDir("ctl") + "/bytes";
    dsptest::writeFile(file, "abc");
    ASSERT_EQ(0, dsptest::runProgram("vokarpcctl", {"source", "capture-D1", file}).status);
    EXPECT_EQ("abc", dsptest::readFile(vokarpc::sim::sourcePath("capture-D1")));
    // The arguments are well formed and only the file is absent, hence 1 and not 2.
    EXPECT_EQ(1, dsptest::runProgram("vokarpcctl", {"source", "capture-D1", file + ".missing"}).status);
    xAudio_Ipc_Init(5);
    ASSERT_TRUE(dsptest::fileExists(vokarpc::sim::journalPath()));
    ASSERT_EQ(0, dsptest::runProgram("vokarpcctl", {"reset"}).status);
    EXPECT_FALSE(dsptest::fileExists(vokarpc::sim::journalPath()));
    EXPECT_FALSE(dsptest::fileExists(vokarpc::sim::sourcePath("capture-D1")));
}

}  // namespace
