// Every operation of the shipped agent without a server and over a server whose transport fails:
// the value each gives, outputs left as they were, and the failure lines of those that test the
// transport. The values are the Parts' own lists; an operation not named in them gives -1 (an
// int), true (a bool) or nothing.
#include <map>
#include <set>

#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

// Not connected: the operations that give something else than -1, true or nothing.
const std::map<std::string, std::string> kNotConnected = {
        // The "0" rows, whose server answer is dropped.
        {"cpq_SetDisplayMode", "0"}, {"setMemcDemoMode", "0"}, {"enableGamutConv", "0"},
        {"enableColorMtxEn", "0"}, {"getDlgStatus", "0"}, {"setDLGOnOff", "0"},
        // GPIO.
        {"gpioGetDir", "0"}, {"gpioInit", "0"}, {"gpioDeInit", "0"}, {"gpioReadBit", "0"},
        {"gpioWriteBit", "0"}, {"gpioSetGpioOutput", "0"}, {"gpioGetGpioOutput", "0"},
        {"gpioGetGpioByName", "0"}, {"gpioCreateGpioNum", "0"}, {"gpioGetGpioIdBaseAddrType", "0"},
        {"gpioGetGpioIdBaseAddr", "0"}, {"gpioInitGpioIdBaseAddr", "0"}, {"gpioBelong2WhichBank", "0"},
        {"gpiopStoreMessage", "0"}, {"gpioInitMessageList", "0"}, {"gpioDeInitMessageList", "0"},
        {"gpioPrintMessageList", "0"},
        // 0 whether or not the server answered.
        {"QVL_HAL_UART_Read", "0"}, {"readProp", "0"}, {"readProp@4", "0"}, {"readUKeyData", "0"},
        {"QVL_HAL_ENERGY_GetPWMParameter", "0"}, {"QVL_HAL_PANEL_LocalDimmingGetMicroDimWH", "0"},
        {"QVL_HAL_PANEL_LocalDimmingGetMicroDimData", "0"}, {"QVL_HAL_PANEL_DisplayGetMirror", "0"},
        {"QVL_HAL_PANEL_GetBacklightPWM", "0"}, {"getColorSysterm", "0"}, {"getSignalInfo", "0"},
        {"getVideoCrop", "0"}, {"getPanelResolution", "0"}, {"getMatrixData", "0"}, {"getEdidData", "0"},
        {"getFeatureSupport", "0"}, {"getHistogram", "0"}, {"cpq_GetColorMtxData", "0"},
        {"getHDRMetadata", "0"}, {"getHDRMetadata@own", "0"}, {"cpq_GetPQVersion", "0"},
        {"cpq_Zhal_GetPQVersion", "0"}, {"getVideoHistParam", "0"}, {"Cpq_GetGamma", "0"},
        {"set3dLutTableData", "0"}, {"startScreenCap", "0"},
        // Presets of the result callbacks.
        {"getSourceHDRType", "0"}, {"getVideoResolutionToFmt", "0"},
        {"QVL_HAL_PANEL_GetFreerunVfreq", "8"},
        {"getCurrentSignalInfo", hexOf(40, "00")}, {"getVideoSurfaceRect", hexOf(16, "00")},
        {"cpq_GetCurPQParams", hexOf(28, "00")}, {"getCurrentSourceInputInfo", hexOf(12, "00")},
        // Transact commands and the audio commands.
        {"getVodVideoControl", "0"}, {"getPvrEncSwitch", "false"}, {"GetMemcVersion", "1"},
        {"getMemcDemoMode", "1"},  // its own argument
        {"dispatchAudioCmd", "0"},
        // The node path of an index never answered.
        {"getSysNode", ""},
};

// A failed transport gives what not being connected gives, but for these.
const std::map<std::string, std::string> kTransportFailed = {
        {"getVideoCrop", "-1"}, {"getEdidData", "-1"}, {"getHistogram", "-1"}, {"dispatchAudioCmd", "-1"},
};

// The lines of a failed transport, and the operations that log them.
const std::map<std::string, std::string> kFailureLines = {
        {"display_set_mute", "] failed"}, {"input_set_mute", "] failed"}, {"setVideoCrop", "] failed"},
        {"setVideoAxis", "] failed"}, {"setVideoScreenMode", "] failed"}, {"setVodVideoPosition", "] failed"},
        {"setVodVideoControl", "] failed"}, {"getVideoAxis", "] failed"}, {"getVideoCrop", "] failed"},
        {"getHistogram", "] failed"}, {"getDtvPlayingStatus", "] failed"}, {"setDtvPlayingStatus", "] failed"},
        {"colorMatrixType", "SERVER_IS_DEAD ["}, {"tvWriteFile", "SERVER_IS_DEAD ["},
        {"tvWriteSysfs", "SERVER_IS_DEAD ["}, {"getEdidData", "] getEdidData failed"},
        {"dispatchAudioCmd", "] clientDispatchCmd failed"},
};

// Outputs an operation changes without the server: the audio command stays in the caller's
// list, and a screen capture does not need the TV HAL server.
const std::set<std::string> kTouchesOutputsAnyway = {"dispatchAudioCmd", "startScreenCap"};
// Operations that do not call the TV HAL server at all.
const std::set<std::string> kNoServerCall = {"startScreenCap", "getHDRMetadata@own", "set3dLutTableData"};

std::string defaultValue(const tvhal_agent_call::Operation& op) {
    const std::string result = op.shape.substr(op.shape.find("-> ") + 3);
    if (result.rfind("bool", 0) == 0) return "true";
    if (result.rfind("void", 0) == 0) return "void";
    return "-1";
}

std::string expected(const tvhal_agent_call::Operation& op, const std::map<std::string, std::string>& table) {
    auto it = table.find(op.name);
    return it != table.end() ? it->second : defaultValue(op);
}

TEST(CallTables, EveryNameOfTheTablesIsAnOperation) {
    for (const auto* table : {&kNotConnected, &kTransportFailed, &kFailureLines}) {
        for (const auto& [name, value] : *table) EXPECT_NE(tvhal_agent_call::find(name), nullptr) << name;
    }
}

class NotConnectedTable : public AgentTest {};

TEST_F(NotConnectedTable, EveryOperationGivesItsValueAndLeavesItsOutputs) {
    disconnect();
    for (const auto& op : tvhal_agent_call::operations()) {
        SCOPED_TRACE(op.name);
        const auto outcome = op.call(*agent, op.sampleArguments(), 0xa5);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        if (op.name != "getSysNode") {
            EXPECT_EQ(outcome.result, expected(op, kNotConnected));
        }
        if (kTouchesOutputsAnyway.count(op.name) == 0) {
            for (const auto& output : outcome.outputs) EXPECT_TRUE(output.untouched) << "arg" << output.position;
        }
    }
    EXPECT_EQ(server->calls.load(), 0);
}

// The transport fails before the server answers, as a dead server's does, or after the server
// called back: the results reach the caller only after an OK transport.
class TransportFailureTable : public AgentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TransportFailureTable, EveryOperationGivesItsValueLeavesItsOutputsAndSaysWhatItTests) {
    (GetParam() ? server->failingAfterAnswer : server->failing) = true;
    std::map<std::string, std::string> failedValues = kNotConnected;
    for (const auto& [name, value] : kTransportFailed) failedValues[name] = value;
    for (const auto& op : tvhal_agent_call::operations()) {
        SCOPED_TRACE(op.name);
        tvhost::log::Capture capture;
        const int callsBefore = server->calls;
        const auto outcome = op.call(*agent, op.sampleArguments(), 0xa5);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(server->calls - callsBefore, kNoServerCall.count(op.name) ? 0 : 1);
        if (op.name != "getSysNode") {
            EXPECT_EQ(outcome.result, expected(op, failedValues));
        }
        if (kTouchesOutputsAnyway.count(op.name) == 0) {
            for (const auto& output : outcome.outputs) EXPECT_TRUE(output.untouched) << "arg" << output.position;
        }
        auto line = kFailureLines.find(op.name);
        if (line == kFailureLines.end()) {
            EXPECT_FALSE(capture.contains("] failed")) << "a failure line of an operation that tests nothing";
            EXPECT_FALSE(capture.contains("SERVER_IS_DEAD"));
        } else {
            const auto lines = capture.find(line->second, "tvhal_agent");
            ASSERT_EQ(lines.size(), 1u);
            const std::string name = op.name.substr(0, op.name.find('@'));
            if (line->second == "SERVER_IS_DEAD [") {
                EXPECT_EQ(lines[0].priority, ANDROID_LOG_DEBUG);
                EXPECT_TRUE(prefixed(lines[0], name)) << lines[0].text;
            } else {
                EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
                EXPECT_EQ(lines[0].text.rfind("[" + name + ":", 0), 0u) << lines[0].text;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterTheAnswer, TransportFailureTable, ::testing::Bool());

}  // namespace
}  // namespace tvhal_agent_test
