// effecttester as a program against the simulated audio server: its output and exit status for
// each kind of command, and afterwards what the effects received (effect-log, byte for byte),
// what the audio system was told (hal-log) and which effect calls arrived (calls).
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tvhost/testing.h>

#include "audio_test_env.h"

namespace {

using audio_test::serverRequest;

// Runs the built tool as a child process and compares its whole conversation with the simulated
// server. A test passes arguments and standard input to run(), checks the exit status and printed
// text, then asks the server what arrived through effectLog(), halLog() and calls(). The server
// outlives the tests and its logs grow across runs, so a test that wants the records of one run
// alone sends a reset first.
const std::string P = "[AudioEffect] ";
const std::string kPrompt = P + "Please enter param: <EffectIndex> <ParamIndex> <ParamValue/ParamScale>\n";
// Comes before a value times 32768, printed as eight hex digits: 1.0 gives 00008000, 16 gives
// 00080000 and -10 gives FFFB0000.
const std::string kQ15 = ", 16bit normalized data ----> 0x";
const char* kBalanceUuid = "6f33b3a0-578e-11e5-892f-0002a5d5c51b";

struct TesterRun {
    int status;
    std::string out;
};

class EffectTester : public ::testing::Test {
  protected:
    // One server for the whole process (the suite is set up again on every repeat).
    static void SetUpTestSuite() {
        // Keeps the server that is already running; without this return a repeat would start a
        // second one and lose the pointer to the first.
        if (sServer != nullptr) return;
        sServer = new audio_test::Child;
        audio_test::startAudioServer(sServer);
    }
    // A reset that fails stops the test before its body, which would otherwise count records left
    // by an earlier test.
    void SetUp() override { ASSERT_EQ(serverRequest({"reset"}), "ok\n"); }

    // One run of the tool with `input` on its standard input; the trace lines of the effect
    // callback (which come from a framework thread at any time) are left out.
    static TesterRun run(const std::vector<std::string>& args, const std::string& input = "") {
        audio_test::ToolRun tool = audio_test::runTool("effecttester", args, input);
        // Matches the whole line with its newline, so removing it leaves no gap and the tests can
        // compare the output exactly. Being static, the pattern is compiled once.
        static const std::regex trace(R"(\[AudioEffect\] \S+ : effectCallback\(\):line:\d+\n)");
        return {tool.status, std::regex_replace(tool.out, trace, "")};
    }
    // The blocks effects received since the reset: "set|get param=N psize=4 vsize=V value=HEX".
    static std::vector<std::string> effectLog() {
        std::istringstream lines(serverRequest({"effect-log"}));
        std::vector<std::string> records;
        std::string id, type, rest;
        // A line is an id, a type and the record. The two extractions stop at the space before the
        // record, so getline takes " set param=..." and substr(1) below drops that space. Id and
        // type are left out, so a test that drives several effects cannot tell from a record which
        // one received it.
        while (lines >> id >> type && std::getline(lines, rest)) {
            if (!rest.empty()) records.push_back(rest.substr(1));
        }
        return records;
    }
    // Asks for the calls of one name, one line each in the order of the reply. An empty reply
    // gives an empty vector, which the tests use to show that a call did not happen.
    static std::vector<std::string> calls(const std::string& call) {
        std::istringstream lines(serverRequest({"calls", call}));
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);) found.push_back(line);
        return found;
    }
    // Lines the audio system received, such as "USB_GAIN_LEFT=0.500000 1.000000". They add up over
    // several runs until the next reset.
    static std::vector<std::string> halLog() {
        std::istringstream lines(serverRequest({"hal-log"}));
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);) found.push_back(line);
        return found;
    }
    static audio_test::Child* sServer;
};

audio_test::Child* EffectTester::sServer = nullptr;

// The usage lines contain the full path of the program, so the expected help has to be built from
// the same directory.
std::string program() {
    return tvhost::testing::binDir() + "/effecttester";
}

// The number of arguments decides what happens: none gives the general help, one or two give an
// effect's help, and three are enough to start a command.
TEST_F(EffectTester, HelpsAndAnInvalidIndexOnTheCommandLine) {
    TesterRun r = run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, P + "********************Audio Effect Tuning Tool help*****************************\n" + P +
                             "Choice an audio effect to get detail help!\n" + P + "EffectIndex: 0: Quorvel BALANCE\n" + P +
                             "             1: Quorvel TREBLEBASS\n" + P + "             2: Quorvel HPEQ\n" + P +
                             "             3: Quorvel GEQ\n" + P + "             4: DTS VIRTUALX\n" + P + "Usage: " +
                             program() + " <EffectIndex>\n" + P +
                             "******************************************************************************\n");
    // An index outside 0 to 4 has no help page, so nothing is printed and the status is still 0.
    r = run({"7"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Two arguments are still too few for a command. The help depends on the first one alone, and
    // the "x" brings no complaint.
    r = run({"0", "x"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, P + "**********************************Balance***********************************\n" + P +
                             "Quorvel Balance EffectIndex: 0\n" + P + "Usage: " + program() +
                             " 0 <ParamIndex> <ParamValue/ParamScale/gParamBand>\n" + P + "ParamIndex: 0 -> Level\n" + P +
                             "ParamValue: 0 ~ 100\n" + P + "ParamIndex: 1 -> Enable\n" + P +
                             "ParamValue: 0 -> Disable   1 -> Enable\n" + P + "ParamIndex: 4 -> Usb_Balance\n" + P +
                             "ParamValue: 0 ~ 100\n" + P + "ParamIndex: 5 -> Bt_Balance\n" + P + "ParamValue: 0 ~ 100\n" +
                             P + "****************************************************************************\n\n");
    // With three arguments the tool prints its start line before it refuses the index, and now the
    // status is 255.
    r = run({"-1", "0", "0"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, P + "start...\n" + P + "EffectIndex = -1 is invalid\n");
    // No reset happens between the runs above, so this covers all four of them.
    EXPECT_TRUE(calls("createEffect").empty());
}

// One command line with what it must print, return and send. An empty log means the value was
// refused before any block reached the effect.
struct RangeCase {
    std::vector<std::string> args;
    std::string lines;  // between the effect's creation line and the prompt (or the end)
    int status;
    std::vector<std::string> log;  // what the effect received
};

TEST_F(EffectTester, ValuesAreCheckedBeforeTheyReachTheEffect) {
    const std::string failed = P + "Virtualx Test failed\n";
    // Logged values are bytes in memory order, low byte first: 16 is 10000000, -10 is f6ffffff and
    // the float 1.0 is 0000803f. The nan row matters because comparisons with nan are false, so a
    // test for "below the minimum or above the maximum" alone would let it through. A row with a
    // get after its set belongs to a parameter that the tool reads back.
    const RangeCase cases[] = {
        // Integer rows, unsigned bounds.
        {{"4", "31", "0"}, P + "Vritualx: mbhl delay gParamValue = 0 invalid\n" + failed, 255, {}},
        {{"4", "31", "16"}, P + "mbhl delay is 16" + kQ15 + "00080000\n", 0, {"set param=31 psize=4 vsize=4 value=10000000"}},
        {{"4", "42", "0"}, P + "tbhdx high pass filter order is 0" + kQ15 + "00000000\n", 0,
         {"set param=42 psize=4 vsize=4 value=00000000"}},
        {{"4", "5", "-10"}, P + "mbhl balance step is -10" + kQ15 + "FFFB0000\n", 0,
         {"set param=5 psize=4 vsize=4 value=f6ffffff"}},
        // Float rows of both precisions.
        {{"4", "1", "0.0"}, P + "mbhl bypassgain is 0.000000" + kQ15 + "00000000\n", 0,
         {"set param=1 psize=4 vsize=4 value=00000000"}},
        {{"4", "1", "1.0"}, P + "mbhl bypassgain is 1.000000" + kQ15 + "00008000\n", 0,
         {"set param=1 psize=4 vsize=4 value=0000803f"}},
        {{"4", "1", "-0.01"}, P + "Vritualx: mbhl bypass gain gParamValue = -0.010000 invalid\n" + failed, 255, {}},
        {{"4", "1", "nan"}, P + "Vritualx: mbhl bypass gain gParamValue = nan invalid\n" + failed, 255, {}},
        {{"4", "14", "0.064"}, P + "mbhl compressor low threshold is 0.064000" + kQ15 + "00000831\n", 0,
         {"set param=14 psize=4 vsize=4 value=6f12833d"}},
        {{"4", "14", "0.0639"}, P + "Vritualx: mbhl compressor low threshold gParamValue = 0.063900 invalid\n" + failed, 255, {}},
        // Telling rows.
        {{"4", "33", "40"}, P + "rc is 0\n" + P + "app low freq is 40.000000" + kQ15 + "00140000\n", 0,
         {"set param=33 psize=4 vsize=4 value=00002042"}},
        {{"4", "43", "39"}, P + "app spksize = 39 invalid\n" + failed, 255, {}},
        {{"4", "68", "1"}, P + "loudness control target = 1 invalid\n" + failed, 255, {}},
        {{"4", "71", "1"}, P + "aeq enable is 1\n", 0, {"set param=71 psize=4 vsize=4 value=01000000"}},
        {{"4", "11", "50"}, P + "mbhl compressor attack time is 50" + kQ15 + "00190000\n", 0,
         {"set param=11 psize=4 vsize=4 value=32000000", "get param=11 psize=4 vsize=4 value=32000000"}},
        {{"4", "25", "0.5"}, P + "mbhl threshold is 0.500000" + kQ15 + "00004000\n", 0,
         {"set param=25 psize=4 vsize=4 value=0000003f", "get param=25 psize=4 vsize=4 value=0000003f"}},
        {{"4", "78", "1.5", "-12", "0", "12", "3"},
         P + "gVirtualxParam[gParamIndex].params[0] is 1.500000" + kQ15 + "0000C000\n" + P +
                 "gVirtualxParam[gParamIndex].params[1] is -12.000000" + kQ15 + "FFFA0000\n" + P +
                 "gVirtualxParam[gParamIndex].params[2] is 0.000000" + kQ15 + "00000000\n" + P +
                 "gVirtualxParam[gParamIndex].params[3] is 12.000000" + kQ15 + "00060000\n" + P +
                 "gVirtualxParam[gParamIndex].params[4] is 3.000000" + kQ15 + "00018000\n" + P + "rc is 0\n",
         0, {"set param=78 psize=4 vsize=20 value=0000c03f000040c1000000000000404100004040"}},
        {{"4", "81", "6"}, P + "set dts channel num is 6\n", 0, {"set param=81 psize=4 vsize=4 value=06000000"}},
        {{"4", "82", "1"}, P + "Virtualx: Successful\n" + P + "Virtualx: Status is 1 -> Enable" + kQ15 + "00008000\n", 0,
         {"set param=82 psize=4 vsize=4 value=01000000"}},
        {{"4", "92", "0"}, P + "get all VX parameters 0\n", 0, {"set param=92 psize=4 vsize=4 value=00000000"}},
        // Unknown ids.
        {{"4", "48", "0"}, P + "Virtualx: ParamIndex = 48 invalid\n" + failed, 255, {}},
        {{"4", "70", "0"}, P + "Virtualx: ParamIndex = 70 invalid\n" + failed, 255, {}},
        {{"4", "83", "0"}, P + "Virtualx: ParamIndex = 83 invalid\n" + failed, 255, {}},
        // TrebleBass: a refusal ends the run.
        {{"1", "0", "50"}, P + "TrebleBass: Bass is 50 -> 50 level\n", 0, {"set param=0 psize=4 vsize=4 value=32000000",
                                                                          "get param=0 psize=4 vsize=4 value=32000000"}},
        {{"1", "2", "2"}, P + "TrebleBass: Status gParamValue = 2 invalid\n" + P + "TrebleBass Test failed\n", 255, {}},
        // HPEQ and GEQ bands.
        {{"2", "2", "1", "2", "246", "-10", "10"}, "", 0,
         {"set param=2 psize=4 vsize=5 value=0102f6f60a", "get param=2 psize=4 vsize=5 value=0102f6f60a"}},
        {{"2", "2", "0", "-11", "0", "0", "0"}, P + "Hpeq:gParamBand[1] = -11 invalid\n" + P + "HPEQ Test failed\n", 255, {}},
        {{"3", "2", "0", "0", "0", "0", "0", "0", "0", "0", "11"},
         P + "Geq:gParamBands[8] = 11 invalid\n" + P + "GEQ Test failed\n", 255, {}},
    };
    for (const RangeCase& c : cases) {
        // Clears the records of the previous row, since effectLog() below must equal this row's
        // list exactly.
        ASSERT_EQ(serverRequest({"reset"}), "ok\n");
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        // The rows share the same assertions, so the arguments are attached to a failure to show
        // which row it came from.
        SCOPED_TRACE(joined);
        TesterRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        // The echo lines, the creation, the command's lines, then the prompt unless the run ended.
        const std::string createdLine = P + "effect " + c.args[0] + " is enabled\n";
        const size_t created = r.out.find(createdLine);
        // Must stop here when the line is missing: npos plus the length of the line wraps round to
        // a small offset, and the checks below would then compare an unrelated piece of the
        // output.
        ASSERT_NE(created, std::string::npos) << r.out;
        // 9 is the length of "start...\n".
        EXPECT_EQ(r.out.compare(0, P.size() + 9, P + "start...\n"), 0) << r.out;
        const std::string after = r.out.substr(created + createdLine.size());
        // In this table a refusal by TrebleBass leaves without a prompt. The other refusals also
        // give status 255, but the tool prompts once more and stops because its input is empty.
        const bool ends = c.args[0] == "1" && c.status != 0;
        EXPECT_EQ(after, c.lines + (ends ? "" : kPrompt));
        EXPECT_EQ(effectLog(), c.log);
    }
}

// Cuts the output at the creation line and compares what comes before it. If that line were
// missing, find would give npos, substr would return the whole output and the comparison would
// fail.
TEST_F(EffectTester, EchoLinesShowEachValueAsItIsRead) {
    // Bands are echoed as signed bytes, so 246 appears as 246 - 256 = -10, the same as the band
    // after it.
    TesterRun r = run({"2", "2", "1", "2", "246", "-10", "10"});
    EXPECT_EQ(r.out.substr(0, r.out.find(P + "effect 2")),
              P + "start...\n" + P + "EffectIndex:2, ParamIndex:2, ParamBand:1\n" + P +
                      "EffectIndex:2, ParamIndex:2, ParamBand:2\n" + P + "EffectIndex:2, ParamIndex:2, ParamBand:-10\n" +
                      P + "EffectIndex:2, ParamIndex:2, ParamBand:-10\n" + P + "EffectIndex:2, ParamIndex:2, ParamBand:10\n");
    // An array parameter echoes one line per element, here three floats, where parameter 2 below
    // echoes a single scale.
    r = run({"4", "91", "1", "2", "3"});
    EXPECT_EQ(r.out.substr(0, r.out.find(P + "effect 4")),
              P + "start...\n" + P + "EffectIndex:4, ParamIndex:91, grange:1.000000\n" + P +
                      "EffectIndex:4, ParamIndex:91, grange:2.000000\n" + P + "EffectIndex:4, ParamIndex:91, grange:3.000000\n");
    r = run({"4", "2", "0.5"});
    EXPECT_EQ(r.out.substr(0, r.out.find(P + "effect 4")), P + "start...\n" + P + "EffectIndex:4, ParamIndex:2, ParamScale:0.500000\n");
    r = run({"0", "1", "1"});
    EXPECT_EQ(r.out.substr(0, r.out.find(P + "effect 0")), P + "start...\n" + P + "EffectIndex:0, ParamIndex:1, Paramvalue:1\n");
}

// The tool asks the effect for its level count and gain table before it looks at the value, so
// both reads are logged even when the level is refused.
TEST_F(EffectTester, BalanceLevelsAreCheckedAgainstTheEffectsLevelCount) {
    const std::string head = P + "start...\n" + P + "EffectIndex:0, ParamIndex:0, Paramvalue:";
    TesterRun r = run({"0", "0", "100"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, head + "100\n" + P + "effect 0 is enabled\n" + P + "Balance: Level size = 51\n" + P +
                             "Balance: Level is 100 -> 100\n" + kPrompt);
    // A get record shows the block as it arrived, not the answer: the count is logged as zeros
    // although the tool prints 51. The table request has room for 51 floats, 51 * 4 = 204 bytes or
    // 408 hex digits. The last get still carries the 100 (0x64) that was just written.
    EXPECT_EQ(effectLog(), (std::vector<std::string>{
                                   "get param=2 psize=4 vsize=4 value=00000000",
                                   "get param=3 psize=4 vsize=204 value=" + std::string(408, '0'),
                                   "set param=0 psize=4 vsize=4 value=64000000",
                                   "get param=0 psize=4 vsize=4 value=64000000",
                           }));
    for (const char* value : {"101", "-1"}) {
        ASSERT_EQ(serverRequest({"reset"}), "ok\n");
        r = run({"0", "0", value});
        EXPECT_EQ(r.status, 255);
        // The exact comparison also shows that no prompt follows: a refused level ends the run.
        EXPECT_EQ(r.out, head + value + "\n" + P + "effect 0 is enabled\n" + P + "Balance: Level size = 51\n" + P +
                                 "Balance: Level gParamValue = " + value + " invalid\n" + P + "Balance Test failed\n");
        EXPECT_EQ(effectLog().size(), 2u) << "nothing but the two reads";
    }
}

// The gain table of 51 levels the server answers: gain i is i / 50.
TEST_F(EffectTester, BalanceValuesPickAGainAndItsSide) {
    struct Case {
        const char* param;
        const char* value;
        std::string sent;
    };
    const Case cases[] = {
        {"4", "0", "USB_GAIN_RIGHT=0.000000 1.000000"},   {"4", "49", "USB_GAIN_RIGHT=0.480000 1.000000"},
        {"4", "50", "USB_GAIN_LEFT=0.500000 1.000000"},   {"4", "1000", "USB_GAIN_LEFT=1.000000 1.000000"},
        {"4", "-5", "USB_GAIN_RIGHT=0.000000 1.000000"},  {"5", "10", "BT_GAIN_RIGHT=0.100000 1.000000"},
        {"5", "60", "BT_GAIN_LEFT=0.600000 1.000000"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(serverRequest({"reset"}), "ok\n");
        SCOPED_TRACE(std::string(c.param) + " " + c.value);
        TesterRun r = run({"0", c.param, c.value});
        EXPECT_EQ(r.status, 0) << r.out;
        // Comparing with a list of one also proves that the gain was sent once.
        EXPECT_EQ(halLog(), std::vector<std::string>{c.sent}) << r.out;
        // No effect parameter is written for these two.
        for (const std::string& record : effectLog()) EXPECT_EQ(record.compare(0, 3, "get"), 0) << record;
    }
    TesterRun r = run({"0", "5", "10"});
    // The gain line has no newline of its own, so the prompt is expected directly behind the
    // number.
    EXPECT_NE(r.out.find(P + "blrg.left_gain is 1.000000 right gain is 0.100000" + kPrompt), std::string::npos) << r.out;
    r = run({"0", "5", "60"});
    EXPECT_NE(r.out.find(P + "blrg.left_gain is 0.600000 right gain is 1.000000" + kPrompt), std::string::npos) << r.out;

    // The failure stays set on the server, so it applies to the USB run and to the Bluetooth run
    // after it.
    ASSERT_EQ(serverRequest({"fail", "setParameters", "-22"}), "ok\n");
    r = run({"0", "4", "10"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(P + "Balance: Level size = 51\n" + P + "setusbgain: Set gain failed\n" + P + "Balance Test failed\n"),
              std::string::npos)
            << r.out;
    r = run({"0", "5", "10"});
    EXPECT_NE(r.out.find(P + "setbtgain: Set gain failed\n" + P + "Balance Test failed\n"), std::string::npos) << r.out;
}

// Writes a number as the eight hex digits that effect-script takes, low byte first: 60 becomes
// 3c000000. The cast to unsigned keeps the shifts free of sign extension, so -1 becomes ffffffff.
// The ninth char holds the terminator.
std::string hexWord(int32_t value) {
    char text[9];
    const auto bytes = static_cast<uint32_t>(value);
    snprintf(text, sizeof text, "%02x%02x%02x%02x", bytes & 0xff, (bytes >> 8) & 0xff, (bytes >> 16) & 0xff, bytes >> 24);
    return text;
}

// Scripts the answers of the Balance effect: parameter 2 is the level count and parameter 3 the
// gain table. The count is printed as the effect reported it, but the gain is picked from no more
// than the 51 entries that exist.
TEST_F(EffectTester, LevelCountsOutsideTheTableAreBoundedOrRefused) {
    // 60 levels: the table still holds 51 gains, and the mapping uses 51 levels.
    ASSERT_EQ(serverRequest({"effect-script", kBalanceUuid, "2", "0", hexWord(60)}), "ok\n");
    TesterRun r = run({"0", "4", "1000"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(P + "Balance: Level size = 60\n"), std::string::npos);
    // 1000 takes the last of the 51 gains, not an entry at level 59 beyond the end of the table.
    EXPECT_EQ(halLog(), std::vector<std::string>{"USB_GAIN_LEFT=1.000000 1.000000"});
    ASSERT_EQ(serverRequest({"reset"}), "ok\n");
    ASSERT_EQ(serverRequest({"effect-script", kBalanceUuid, "2", "0", hexWord(60)}), "ok\n");
    r = run({"0", "4", "48"});
    // 48 still lands on gain 24, 0.48. Spread over 60 levels it would have landed near gain 28,
    // about 0.56.
    EXPECT_EQ(halLog(), std::vector<std::string>{"USB_GAIN_RIGHT=0.480000 1.000000"});
    r = run({"0", "4", "50"});
    // There was no reset after the run with 48, so its line comes first.
    EXPECT_EQ(halLog(), (std::vector<std::string>{"USB_GAIN_RIGHT=0.480000 1.000000", "USB_GAIN_LEFT=0.500000 1.000000"}));

    // A gain whose text is longer than any fixed buffer would hold goes whole.
    ASSERT_EQ(serverRequest({"reset"}), "ok\n");
    // Replaces the table with 1e30 as its first gain, caf24971 in memory order, followed by 50
    // zero floats of eight digits each. Value 0 picks that first gain, whose text has 31 digits
    // before the point.
    ASSERT_EQ(serverRequest({"effect-script", kBalanceUuid, "3", "0", "caf24971" + std::string(400, '0')}), "ok\n");
    r = run({"0", "4", "0"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(halLog(), std::vector<std::string>{"USB_GAIN_RIGHT=1000000015047466219876688855040.000000 1.000000"});

    // No levels: the gain cannot be picked.
    ASSERT_EQ(serverRequest({"reset"}), "ok\n");
    // With a count of 0 there is no gain to pick, so the run must fail before the audio system is
    // told anything, for USB and Bluetooth alike.
    ASSERT_EQ(serverRequest({"effect-script", kBalanceUuid, "2", "0", hexWord(0)}), "ok\n");
    for (const char* param : {"4", "5"}) {
        r = run({"0", param, "10"});
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.out.find(P + "Balance: Level size = 0\n" + P + "Balance: Level size = 0 invalid\n" + P +
                             "Balance Test failed\n"),
                  std::string::npos)
                << r.out;
    }
    EXPECT_TRUE(halLog().empty());
}

// The first command comes from the arguments and later ones from standard input, with a prompt
// before each read. Numbers are separated by any white space, so one line may hold several
// commands.
TEST_F(EffectTester, TheLoopReadsCommandsUntilItsInputEnds) {
    // An invalid EffectIndex: its line, and the next number starts the next command.
    TesterRun r = run({"4", "4", "1"}, "9 0 4 4 2\n");
    // The status stays 255 although the last command succeeded.
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(kPrompt + P + "EffectIndex = 9 is invalid\n" + kPrompt + P +
                         "EffectIndex:4, ParamIndex:4, Paramvalue:2\n" + P + "mbhl volume step is 2" + kQ15 + "00010000\n" +
                         kPrompt),
              std::string::npos)
            << r.out;
    // Input that simply ends is not an input error.
    EXPECT_EQ(r.out.find("Erorr"), std::string::npos);
    // The first and the last match are the same, so the second command used the effect that the
    // first one had created.
    EXPECT_EQ(r.out.find("effect 4 is enabled"), r.out.rfind("effect 4 is enabled"));

    // A word is skipped silently while input follows; a word at the end is reported.
    ASSERT_EQ(serverRequest({"reset"}), "ok\n");
    // The 4 before abc is lost with the word: the tool prompts again and takes 4 4 3 as a fresh
    // command. That is why two prompts stand side by side in the expected text. After xyz nothing
    // is left to read, so the error line follows another prompt.
    r = run({"4", "4", "1"}, "4 abc 4 4 3\nxyz\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(kPrompt + kPrompt + P + "EffectIndex:4, ParamIndex:4, Paramvalue:3\n" + P + "mbhl volume step is 3" +
                         kQ15 + "00018000\n" + kPrompt + kPrompt + P + "Erorr input! Pls Retry!\n"),
              std::string::npos)
            << r.out;
    // 24 is the length of the error line with its newline, so nothing may be printed after it.
    EXPECT_EQ(r.out.size(), r.out.rfind("Erorr input! Pls Retry!\n") + 24) << "the run ends there";
    const std::vector<std::string> log = effectLog();
    EXPECT_EQ(log, (std::vector<std::string>{"set param=4 psize=4 vsize=4 value=01000000",
                                             "set param=4 psize=4 vsize=4 value=03000000"}));

    // Scale ids read a float in the loop; array ids read one integer and send the array the
    // command line left.
    ASSERT_EQ(serverRequest({"reset"}), "ok\n");
    // The arguments fill the array with 1, 2 and 3. The later 4 91 7 supplies a number that is
    // echoed and goes no further.
    r = run({"4", "91", "1", "2", "3"}, "4 2 0.25\n4 91 7\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(P + "EffectIndex:4, ParamIndex:2, ParamScale:0.250000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(P + "EffectIndex:4, ParamIndex:91, Paramvalue:7\n"), std::string::npos) << r.out;
    // The first and third records are equal, which shows that the scale command in between left
    // the array alone. 0000803e is 0.25 as a float.
    EXPECT_EQ(effectLog(), (std::vector<std::string>{"set param=91 psize=4 vsize=12 value=0000803f0000004000004040",
                                                     "set param=2 psize=4 vsize=4 value=0000803e",
                                                     "set param=91 psize=4 vsize=12 value=0000803f0000004000004040"}));
}

// Drives all five effects in one process, two of them twice, to check that a second command reuses
// the effect and that the end of input disables every one.
TEST_F(EffectTester, EffectsAreCreatedOnceAndDisabledInIndexOrderAtTheEnd) {
    TesterRun r = run({"1", "0", "10"}, "1 1 20\n0 1 1\n2 0 1\n3 0 1\n4 4 5\n0 1 0\n");
    EXPECT_EQ(r.status, 0) << r.out;
    for (int index = 0; index < 5; ++index) {
        const std::string created = P + "effect " + std::to_string(index) + " is enabled\n";
        EXPECT_NE(r.out.find(created), std::string::npos) << index;
        // Equal first and last positions mean that the line was printed exactly once.
        EXPECT_EQ(r.out.find(created), r.out.rfind(created)) << index;
    }
    EXPECT_NE(r.out.find(P + "TrebleBass: Treble is 20 -> 20 level\n"), std::string::npos);
    EXPECT_NE(r.out.find(P + "Balance: Status is 0 -> Disable\n"), std::string::npos);
    // The level count is asked once: it is cached while it is not 0.
    int countReads = 0;
    // rfind with position 0 tests for a prefix, and the space after the 2 keeps ids such as 20
    // out. The records do not name their effect, so this count works only because no other command
    // here reads a parameter 2. Balance gets two commands but must ask once.
    for (const std::string& record : effectLog()) countReads += record.rfind("get param=2 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(countReads, 1);
    // Created in the order the commands named them (TrebleBass, Balance, HPEQ, GEQ, Virtual:X),
    // disabled in EffectIndex order.
    // "setEffectEnabled ID true|false" per call.
    std::vector<std::pair<std::string, std::string>> enables;
    for (const std::string& line : calls("setEffectEnabled")) {
        std::istringstream words(line);
        std::string call, id, enabled;
        words >> call >> id >> enabled;
        enables.emplace_back(id, enabled);
    }
    // Five calls that enable and five that disable. The loops below index up to 9, so a wrong
    // count has to stop the test here.
    ASSERT_EQ(enables.size(), 10u) << serverRequest({"calls"});
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(enables[i].second, "true") << i;
    // Gives for each EffectIndex the position at which it was created: Balance, index 0, came
    // second and TrebleBass, index 1, came first. The ids are known only from the log, so the
    // disabling calls are matched to the enabling ones through this table.
    const size_t order[] = {1, 0, 2, 3, 4};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(enables[5 + i].first, enables[order[i]].first) << i;
        EXPECT_EQ(enables[5 + i].second, "false") << i;
    }
}

// Array parameters need all their values on the command line. The rows give HPEQ three of its five
// bands, GEQ eight of its nine, and two Virtualx arrays too few floats.
TEST_F(EffectTester, TooFewValuesPrintTheHelpAndSendNothing) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"2", "2", "1", "2", "3"},
                                                 std::vector<std::string>{"3", "2", "1", "2", "3", "4", "5", "6", "7", "8"},
                                                 std::vector<std::string>{"4", "77", "1", "2"},
                                                 std::vector<std::string>{"4", "88", "1", "2", "3", "4", "5", "6", "7", "8", "9"}}) {
        TesterRun r = run(args);
        // Help shown for an incomplete command counts as a failure, while help that was asked for
        // gives status 0.
        EXPECT_EQ(r.status, 255) << args[1];
        const std::string banner = args[0] == "2"   ? "*********************************HPEQ***************************************"
                                   : args[0] == "3" ? "*********************************GEQ****************************************"
                                                    : "*********************************Virtualx***********************************";
        // Compares only the beginning: two prefixes, the 9 characters of "start...\n", the banner
        // and its newline. The rest of the help is not checked here.
        EXPECT_EQ(r.out.compare(0, 2 * P.size() + 9 + banner.size() + 1, P + "start...\n" + P + banner + "\n"), 0) << r.out;
        // The comma belongs to the echo lines, so the "ParamIndex:" entries of the help do not
        // match.
        EXPECT_EQ(r.out.find(", ParamIndex:"), std::string::npos) << "no value echoed";
    }
    EXPECT_TRUE(calls("createEffect").empty());
    EXPECT_TRUE(effectLog().empty());
}

// Creation can fail at two points, each with its own message. Either way the run stops without a
// prompt, after the value was echoed and before a parameter is sent.
TEST_F(EffectTester, AFailedCreationEndsTheRun) {
    ASSERT_EQ(serverRequest({"fail", "createEffect", "-22"}), "ok\n");
    TesterRun r = run({"0", "1", "1"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, P + "start...\n" + P + "EffectIndex:0, ParamIndex:1, Paramvalue:1\n" + P + "set effect parameters failed\n" +
                             P + "create Balance effect failed\n");
    // Takes the first failure back; otherwise createEffect would fail again and the run would not
    // get as far as initCheck.
    ASSERT_EQ(serverRequest({"fail", "createEffect", "0"}), "ok\n");
    ASSERT_EQ(serverRequest({"fail", "AudioEffect::initCheck", "-19"}), "ok\n");
    r = run({"4", "4", "1"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, P + "start...\n" + P + "EffectIndex:4, ParamIndex:4, Paramvalue:1\n" + P + "init audio effect failed\n" +
                             P + "create Virtualx effect failed\n");
    // Nothing was reset in between, so this holds for both failed runs.
    EXPECT_TRUE(effectLog().empty());
}

}  // namespace
