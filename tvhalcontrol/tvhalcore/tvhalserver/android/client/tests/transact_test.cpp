// The transact command channel and the audio command message over the simulated server: the
// words each command sends, the replies read back, the SPD infoframe's trace, and the audio
// message's vectors.
#include "AudioApiManager.h"
#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

// The commands here share one transaction, code 320, and are told apart by a command number at the
// front of the message. The simulated server journals that number and the bytes after it, and
// transactReply replaces its answer for one command number with a result and a list of bytes. The
// audio message is separate, with its own code 283.
class Transact : public AgentTest {};

struct Sent {
    std::string operation;
    std::vector<std::string> args;
    std::string arguments;  // doTransactCmd's, as the journal shows them
};

TEST_F(Transact, EachCommandSendsItsArgumentsAsWords) {
    // Each argument travels as a 32-bit word, low byte first: 0x01020304 is shown as 4 3 2 1, and
    // -1 as four times 255. GetMemcVersion and getMemcDemoMode take an argument but send no word
    // for it.
    const std::vector<Sent> table = {
            {"setEmittingLightStatus", {"1", "2", "3", "4", "5"},
             "1, [1 0 0 0 2 0 0 0 3 0 0 0 4 0 0 0 5 0 0 0]"},
            {"tvin_afd_Snow_Ctrl", {"0x01020304"}, "2, [4 3 2 1]"},
            {"setShopMode_state", {"-1"}, "3, [255 255 255 255]"},
            {"setPcMode", {"1"}, "4, [1 0 0 0]"},
            {"setPvrEncSwitch", {"1"}, "5, [1 0 0 0]"},
            {"getPvrEncSwitch", {}, "6, []"},
            {"getAtvScanStatus", {}, "7, []"},
            {"getDtvPlayingStatus", {}, "8, []"},
            {"setDtvPlayingStatus", {"2"}, "9, [2 0 0 0]"},
            {"GetMemcVersion", {"16"}, "10, []"},
            {"getVodVideoControl", {}, "11, []"},
            {"getMemcDemoMode", {"7"}, "12, []"},
            {"SetHDR10PlusLuminMapping", {"1", "2"}, "13, [1 0 0 0 2 0 0 0]"},
            {"SetMemcDeJudderLevel", {"3", "4"}, "14, [3 0 0 0 4 0 0 0]"},
            {"getSpdInfo", {}, "0, []"},
    };
    for (const Sent& s : table) {
        SCOPED_TRACE(s.operation);
        // onlyEntry expects a single call in the journal, so the previous row's call has to go
        // first.
        server->clearJournal();
        call(s.operation, s.args);
        const auto entry = onlyEntry();
        EXPECT_EQ(entry.code, 320u);
        EXPECT_EQ(entry.arguments, s.arguments);
    }
}

TEST_F(Transact, RepliesReadBackWhatTheSetCommandsStored) {
    EXPECT_EQ(agent->setPvrEncSwitch(1), 0);
    EXPECT_TRUE(agent->getPvrEncSwitch());
    EXPECT_EQ(agent->setPvrEncSwitch(0), 0);
    EXPECT_FALSE(agent->getPvrEncSwitch());
    EXPECT_EQ(agent->setMemcDemoMode(9), 0);
    // The 7 passed in has no effect while the server answers; it comes back only when there is no
    // server, as checked at the end.
    EXPECT_EQ(agent->getMemcDemoMode(7), 9);
    EXPECT_EQ(agent->setDtvPlayingStatus(3), 0);
    EXPECT_EQ(agent->getDtvPlayingStatus(), 3);
    EXPECT_EQ(agent->setVodVideoControl(true), 0);
    EXPECT_EQ(agent->getVodVideoControl(), 1);
    // A reply without its word reads as 0, as the parcel reads past its end.
    transactReply(12, "0, []");
    EXPECT_EQ(agent->getMemcDemoMode(7), 0);
    // Low byte first, these bytes form 0x01000000, so the low byte alone is zero. The answer is
    // still true, because the whole word is tested.
    transactReply(6, "0, [0 0 0 1]");
    EXPECT_TRUE(agent->getPvrEncSwitch());
    disconnect();
    EXPECT_EQ(agent->getMemcDemoMode(7), 7);
    EXPECT_FALSE(agent->getPvrEncSwitch());
}

TEST_F(Transact, TheCommandsTraceEntryResultAndTheirAbsentServer) {
    {
        tvhost::log::Capture capture;
        EXPECT_EQ(agent->setPcMode(1), 0);
        EXPECT_TRUE(capture.contains("]: setPcMode, ", "tvhal_agent"));
        EXPECT_TRUE(capture.contains("]: setPcMode, ret = 0.", "tvhal_agent"));
    }
    {
        tvhost::log::Capture capture;
        agent->getDtvPlayingStatus();
        // This getter leaves no trace when the server answers; with the server gone it does log,
        // as the last loop shows.
        EXPECT_TRUE(capture.find("", "tvhal_agent").empty());
    }
    {
        transactReply(11, "5, []");
        tvhost::log::Capture capture;
        // The reply has no words, so the 5 can only be the transaction's result, which this getter
        // returns as its value.
        EXPECT_EQ(agent->getVodVideoControl(), 5);
        const auto lines = capture.find("] ret:5", "tvhal_agent");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    }
    disconnect();
    for (auto command : std::vector<std::function<void()>>{[&] { agent->setPcMode(1); },
                                                           [&] { agent->getDtvPlayingStatus(); },
                                                           [&] { agent->getVodVideoControl(); }}) {
        tvhost::log::Capture capture;
        command();
        EXPECT_TRUE(capture.contains("service not connected!!!!", "tvhal_agent"));
    }
}

TEST_F(Transact, SpdInfoFillsTheFrameAndTracesItsSourceName) {
    spd_infoframe_st frame{};
    tvhost::log::Capture capture;
    EXPECT_EQ(agent->getSpdInfo(&frame), 0);
    EXPECT_EQ(frame.pkttype, 0x83);
    EXPECT_EQ(frame.source_info, 8);
    EXPECT_TRUE(capture.contains("source_info=0x8 (Game)\n", "tvhal_agent"));
    EXPECT_TRUE(capture.contains("vendor_name=QUORVEL\n", "tvhal_agent"));
    EXPECT_TRUE(capture.contains("end get spdinfo", "tvhal_agent"));

    // Names filling their fields without a terminator, and a code past the table.
    std::string reply = "0, [131 1 25 0";
    // Builds the 32 bytes of a frame: 4 of header, 8 of vendor name, 16 of description, then the
    // source code 20 with three zeros. Both names use their full width, so the trace must stop at
    // the field's end; otherwise the vendor name would run on into the description.
    for (char c : std::string("ABCDEFGH") + std::string("0123456789abcdef")) reply += " " + std::to_string(int(c));
    reply += " 20 0 0 0]";
    transactReply(0, reply);
    tvhost::log::Capture unterminated;
    EXPECT_EQ(agent->getSpdInfo(&frame), 0);
    EXPECT_TRUE(unterminated.contains("vendor_name=ABCDEFGH\n", "tvhal_agent"));
    EXPECT_TRUE(unterminated.contains("vendor_desc=0123456789abcdef\n", "tvhal_agent"));
    // 20 is 0x14, beyond the codes that have a name, and is traced as reserved.
    EXPECT_TRUE(unterminated.contains("source_info=0x14 (reserved)\n", "tvhal_agent"));

    // A reply shorter than the frame leaves it as it was.
    transactReply(0, "4, [1 2 3]");
    spd_infoframe_st kept{};
    kept.pkttype = 0x42;
    EXPECT_EQ(agent->getSpdInfo(&kept), 4);
    EXPECT_EQ(kept.pkttype, 0x42);

    disconnect();
    tvhost::log::Capture absent;
    EXPECT_EQ(agent->getSpdInfo(&kept), -1);
    // The spelling is that of the agent's own log text and must match it letter for letter.
    EXPECT_TRUE(absent.contains("serice not connected!!!!", "tvhal_agent"));
}

TEST_F(Transact, AudioCommandsSendTheCommandFirstReplaceTheValuesAndAppendTheStrings) {
    // The reply holds the result, then the values, then the strings, in the order in which the
    // call hands them back.
    reply(283, "7, [10 20], [\"x\" \"y\" \"z\"]");
    std::vector<uint32_t> values = {1, 2};
    std::vector<std::string> strings = {"s"};
    std::vector<uint32_t> outValues = {9, 9, 9};
    std::vector<std::string> outStrings = {"a", "b"};
    EXPECT_EQ(agent->dispatchAudioCmd(5, values, strings, outValues, outStrings), 7);
    const auto entry = onlyEntry();
    EXPECT_EQ(entry.code, 283u);
    EXPECT_EQ(entry.arguments, "[5 1 2], [\"s\"]");
    // The command is inserted at the front of the caller's own vector, so {1, 2} becomes {5, 1,
    // 2}. A caller that reuses the vector for a second call would send the old command as a value.
    EXPECT_EQ(values, (std::vector<uint32_t>{5, 1, 2}));
    // The two output lists behave differently: the old values 9, 9, 9 are gone, while the strings
    // "a" and "b" stay in front of the new ones.
    EXPECT_EQ(outValues, (std::vector<uint32_t>{10, 20}));
    EXPECT_EQ(outStrings, (std::vector<std::string>{"a", "b", "x", "y", "z"}));

    // The static front hands everything on unchanged.
    std::vector<uint32_t> again = {3};
    // Cleared by hand because strings are appended; without this the size checked below would be 8
    // instead of 3.
    outStrings.clear();
    EXPECT_EQ(AudioApiManager::dispatchAudioCmd(6, again, strings, outValues, outStrings), 7);
    EXPECT_EQ(again, (std::vector<uint32_t>{6, 3}));
    EXPECT_EQ(outStrings.size(), 3u);

    // Without a server: 0 and nothing logged; the command stays in the caller's list.
    disconnect();
    tvhost::log::Capture capture;
    std::vector<uint32_t> alone = {4};
    outValues = {1};
    EXPECT_EQ(agent->dispatchAudioCmd(8, alone, strings, outValues, outStrings), 0);
    // The command goes into the list before the server is looked for, so the list is changed even
    // though nothing is sent; the output values stay as they were.
    EXPECT_EQ(alone, (std::vector<uint32_t>{8, 4}));
    EXPECT_EQ(outValues, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(capture.find("", "tvhal_agent").empty());
}

}  // namespace
}  // namespace tvhal_agent_test
