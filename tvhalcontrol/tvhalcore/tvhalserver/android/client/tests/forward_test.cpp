// The forwarding pattern of the shipped agent over a server in this process: the arguments as
// the server receives them (converted by type pair, in order), the client mutex held through
// every server call, the trace forms, and the argument checks that skip the call.
#include <regex>

#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

// One row of the conversion table: an agent operation called by name with textual arguments, and
// the server call it must turn into. A suffix such as "@4" on the name picks the overload with
// that many arguments.
struct Conversion {
    std::string operation;
    std::vector<std::string> args;
    // Kept apart from the operation because the two can differ: setDnlpMode with one argument
    // arrives as setDnlpMode1, and cpq_SetBrightness@4 as cpq_SetBrightness1.
    std::string server;     // the server operation
    // Compared as text, so the form counts as well as the value: true and 1 are different, a
    // record is a run of hex digits, a vector stands in brackets with decimal bytes, and a string
    // keeps its quotes.
    std::string arguments;  // as the journal shows them
};

// 60 bytes 01..3c, as the LCD record's.
std::string counting(size_t count) {
    std::string text;
    static const char digits[] = "0123456789abcdef";
    // Counting from 1 keeps zero out of the bytes for the lengths used here, the longest being 76.
    // A byte dropped, moved or replaced by zero filling therefore changes the text. Past 255 the
    // digits would wrap round to 00.
    for (size_t i = 1; i <= count; ++i) {
        // High digit first, then the low one: for 60, 60 >> 4 is 3 and 60 & 15 is 12, which gives
        // "3c".
        text += digits[(i >> 4) & 15];
        text += digits[i & 15];
    }
    return text;
}

// Calls each operation of the table through the agent and compares the one journal entry it
// leaves. The arguments are mostly different from each other, so two that were swapped on the way
// would show.
TEST_F(AgentTest, ArgumentsReachTheServerConvertedByTypePairInOrder) {
    // Shows each kind of conversion by its numbers. Integers gathered into a record are laid out
    // low byte first, so 1, 2, -1 become 01000000, 02000000, ffffffff, while a leading 9 stays a
    // separate argument. A bool goes as true or as 1, depending on the operation. The unsigned
    // 0xffffffff arrives as the signed -1. A length cuts the buffer: "hello" with 3 sends 104 101
    // 108. A length of 0 or -3 sends an empty vector, yet the length itself is passed on
    // unchanged.
    const std::vector<Conversion> table = {
            {"setVideoPattern", {"true", "-5", "6", "0x7"}, "setVideoPattern", "true, -5, 6, 7"},
            {"factorySetBlackStretchEnable", {"true"}, "factorySetBlackStretchEnable", "1"},
            {"factorySetBlackStretchEnable", {"false"}, "factorySetBlackStretchEnable", "0"},
            {"setSourceSwitchInput", {"-1"}, "setSourceSwitchInput", "-1"},
            {"setGammaValue", {"5"}, "setGammaValue", "5"},
            {"QVL_HAL_PANEL_DisplaySetMirror", {"3"}, "panelOSDSetMirror", "3"},
            {"QVL_HAL_SetWakeUpCondition", {"0xffffffff"}, "setWakeUpCondition", "-1"},
            {"setSdrtoHDRMode", {"hdr10"}, "setSdrToHDRMode", "\"hdr10\""},
            {"loadPQSettings", {"1", "2", "3"}, "loadPQSettings", "010000000200000003000000"},
            {"cpq_SetBrightness", {"9"}, "cpq_SetBrightness", "9"},
            {"cpq_SetBrightness@4", {"9", "1", "2", "-1"}, "cpq_SetBrightness1", "9, 0100000002000000ffffffff"},
            {"cpq_SetNoiseReductionMode", {"4", "1", "2", "3"}, "cpq_SetNoiseReductionMode",
             "4, 010000000200000003000000"},
            {"factorySetNoiseReductionParams", {"1", "2", "3", "4", "5", "6"}, "factorySetNoiseReductionParams",
             "010000000200000003000000, 4, 5, 6"},
            {"cpq_SetCurPQParams", {"1", "2", "3", "4", "5", "6", "7"}, "cpq_SetCurPQParams",
             "01000000020000000300000004000000050000000600000007000000"},
            {"setDnlpMode", {"3"}, "setDnlpMode1", "3"},
            {"setDnlpMode@2", {"3", "4"}, "setDnlpMode", "3, 4"},
            {"Cpq_LoadGamma", {"2"}, "cpq_LoadGamma", "2"},
            {"Cpq_LoadGamma@2", {"2", "1"}, "cpq_LoadAutoGamma", "2, 1"},
            {"cPQControlClosed", {}, "cPQControlClose", ""},
            {"QVL_HAL_PANEL_GetBacklightEnable", {"1"}, "panelGetBacklightPowerEnable", "1"},
            {"QVL_HAL_PANEL_Demura_enable", {"true"}, "panelSetDemuraEnable", "true"},
            // A buffer and its length: a vector of exactly that length, the length after it.
            {"QVL_HAL_UART_Write", {"2", "hello", "3"}, "uartWrite", "2, [104 101 108], 3"},
            {"setEdidData", {"5", "1", "0a0b0c", "2"}, "setEdidData", "5, 1, [10 11], 2"},
            {"writeUKeyData", {"key", "0102", "2"}, "writeUKeyData", "\"key\", [1 2], 2"},
            {"QVL_HAL_I2C_Write", {"1", "2", "a1a2", "2", "b1b2b3", "3"}, "i2cWrite",
             "1, 2, [161 162], 2, [177 178 179], 3"},
            {"zhal_cam_write_attribute", {"1", "2", "0a0b", "2"}, "zhal_cam_write_attribute", "1, 2, [10 11], 2"},
            {"zhal_cam_write_data", {"1", "0a0b0c", "1"}, "zhal_cam_write_data", "1, [10], 1"},
            {"cpq_SetGammaTbl_R", {"01000200", "2"}, "cpq_SetGammaTbl_R", "[1 2], 2"},
            {"cpq_SetTconGammaTbl_B", {"01000200", "0"}, "cpq_SetTconGammaTbl_B", "[], 0"},
            {"cpq_SetGammaTbl_G", {"01000200", "-3"}, "cpq_SetGammaTbl_G", "[], -3"},
            // A byte buffer sent as a string: its bytes up to the first zero.
            {"QVL_HAL_SPI_Write", {"1", "2", "3", "61620063"}, "spiWrite", "1, 2, 3, \"ab\""},
            {"QVL_HAL_SPI_Write", {"1", "2", "3", "00"}, "spiWrite", "1, 2, 3, \"\""},
            // Records as one block; what the library's record does not cover goes as zero.
            {"lcdDeviceIOCtl", {"7", counting(60)}, "lcdDeviceIOCtl", "7, " + counting(60) + hexOf(12, "00")},
            {"cpq_SetColorMtxCoef", {counting(40)}, "cpq_SetColorMtxCoef", counting(40)},
            {"cpq_SetRGBOGO", {counting(40)}, "cpq_SetRGBOGO", counting(40)},
            {"cpq_SetColorMtxData", {counting(36)}, "cpq_SetColorMtxData", counting(36)},
            {"cpq_SetCustom_Value", {counting(76)}, "cpq_SetCustom_Value", counting(76)},
            {"atvTune", {counting(40)}, "atvTune", counting(40)},
            {"setPowerOnTime", {"0102030405060708"}, "setPowerOnTime", "0102030405060708"},
            // The HDR table: 596 of the 600 bytes, the last 4 zero.
            {"cpq_SetHDRTMLut", {"0200000003000000" + hexOf(600, "ff")}, "cpq_SetHDRTMLut",
             "0200000003000000" + hexOf(596, "ff") + hexOf(4, "00")},
            // Fixed lengths: 6 bytes of a MAC address, 256 of an EDID.
            {"KeyData_SaveMacAddress", {"0102030405060708"}, "saveMacAddress", "[1 2 3 4 5 6]"},
            {"tvWriteFile", {"/a", "v", "3"}, "tvWriteFile", "\"/a\", \"v\", 3"},
            {"tvWriteSysfs", {"/a", "v"}, "tvWriteSysfs", "\"/a\", \"v\""},
            {"QVL_HAL_Write_Env", {"K", "V"}, "writeEnv", "\"K\", \"V\""},
            {"setSuspendMode", {"1", "2", "3"}, "setSuspendMode", "1, 2, 3"},
            {"gPIOSetDir", {"4", "1"}, "gPIOSetDir", "4, 1"},
    };
    for (const Conversion& c : table) {
        // Names the operation in a failure message, since the checks below are the same lines for
        // every row.
        SCOPED_TRACE(c.operation);
        // Without this the entry of the previous row would still be in the journal, and the row
        // would not be judged by its own call alone.
        server->clearJournal();
        call(c.operation, c.args);
        const auto entry = onlyEntry();
        // The name is checked as well as the arguments, because overloads and operations with
        // similar parameters could otherwise be wired to the wrong server call unnoticed.
        EXPECT_EQ(entry.name, c.server);
        EXPECT_EQ(entry.arguments, c.arguments);
    }

    // Kept out of the table because the expected text is built by a loop. The operation takes no
    // length and sends 256 bytes: the two given, 1 and 2, followed by 254 zeros.
    server->clearJournal();
    call("UpdataEdidDataWithPort", {"3", "0102"});
    const auto edid = onlyEntry();
    EXPECT_EQ(edid.name, "UpdataEdidDataWithPort");
    std::string expected = "3, [1 2";
    // Starts at 2 because the bytes 1 and 2 are already in the text; running to 255 brings the
    // total to 256.
    for (int i = 2; i < 256; ++i) expected += " 0";
    EXPECT_EQ(edid.arguments, expected + "]");
}

// Every server call finds the client mutex taken, as another thread sees it.
TEST_F(AgentTest, TheClientMutexIsHeldThroughEveryServerCall) {
    // Switched on before the first operation, so that the count of calls made without the mutex
    // covers the whole run.
    server->probing = true;
    // Walks the shared list of operations instead of naming them here, so an operation added to
    // that list is covered without a change to this test. The sample arguments have to pass the
    // operation's own argument checks, or it would return before reaching the server and prove
    // nothing about the mutex.
    for (const auto& op : tvhal_agent_call::operations()) {
        SCOPED_TRACE(op.name);
        op.call(*agent, op.sampleArguments(), 0);
    }
    // Guards the next line against passing for nothing: a count of 0 calls without the mutex means
    // little if hardly any call arrived. If many operations stopped at their argument checks, the
    // total would fall to 300 or below and fail here.
    EXPECT_GT(server->calls.load(), 300);
    EXPECT_EQ(server->callsWithoutTheMutex.load(), 0);
    // And it is free again afterwards.
    EXPECT_TRUE(clientMutexFreeSeenFromAnotherThread());
}

// One row of the trace table: an operation, its arguments as text, and what its first log line
// must look like.
struct TraceCase {
    std::string operation;
    std::vector<std::string> args;
    // A regular expression, so brackets and full stops that are meant literally have to be
    // escaped.
    std::string line;  // a pattern of the first line; empty: the operation logs nothing
};

// Pins the exact wording of the entry lines, which differ between operations. Tidying a message,
// even its spacing, makes the row fail.
TEST_F(AgentTest, EachTraceFormIsLoggedOnEntry) {
    // Matches an opening bracket, a name made of letters, underscores and full stops, and the @
    // sign. A digit, slash or hyphen in that name would not match. The row then goes on with the
    // function's name.
    const std::string P = "^\\[[A-Za-z_.]+@";  // the prefix, up to the function's name
    // Source line numbers are matched as [0-9]+, so code can move without breaking a row. Most
    // patterns are tied to the start of the line, by P or by their own ^; the rows for
    // QVL_HAL_SetWakeUpCondition and QVL_HAL_SetPowermode are not, so text before the bracket is
    // accepted there. The $ makes the end exact: the blank after "gamma_curve=4" and after
    // "entery" is part of the expected text. Arguments appear as the operation prints them, so a
    // condition of 255 has to read 0xff.
    const std::vector<TraceCase> table = {
            {"OpenTv", {}, ""},
            {"getAllmMode", {}, P + "getAllmMode:[0-9]+\\]: \\[getAllmMode:[0-9]+\\] start$"},
            {"getEdidDataVersion", {"1"}, "^\\[getEdidDataVersion:[0-9]+\\] start$"},
            {"QVL_HAL_SYS_Init", {}, P + "QVL_HAL_SYS_Init:[0-9]+\\]: \\[QVL_HAL_SYS_Init, [0-9]+\\]$"},
            {"QVL_HAL_SPI_Open", {}, P + "QVL_HAL_SPI_Open:[0-9]+\\]: \\[QVL_HAL_SPI_Open, [0-9]+\\], start\\.$"},
            {"QVL_HAL_WDG_Clear", {}, P + "QVL_HAL_WDG_Clear:[0-9]+\\]: \\[QVL_HAL_WDG_Clear, [0-9]+\\] start$"},
            {"gpioInit", {}, P + "gpioInit:[0-9]+\\]: start$"},
            {"FactorySetSsc", {"1", "2", "3", "4"}, P + "FactorySetSsc:[0-9]+\\]: FactorySetSsc:[0-9]+ $"},
            {"QVL_HAL_Write_Env", {"K", "V"}, P + "QVL_HAL_Write_Env:[0-9]+\\]: \\[QVL_HAL_Write_Env, [0-9]+\\]: name:K, value: V\\.$"},
            {"QVL_HAL_SetWakeUpCondition", {"255"}, "\\[QVL_HAL_SetWakeUpCondition, [0-9]+\\], condition: 0xff$"},
            {"QVL_HAL_SetPowermode", {"3"}, "\\[QVL_HAL_SetPowermode, [0-9]+\\], mode: 3$"},
            {"cPQControlClosed", {}, "^\\[cPQControlClosed:[0-9]+\\] init start$"},
            {"Cpq_LoadGamma", {"4"}, "^\\[Cpq_LoadGamma:[0-9]+\\] start gamma_curve=4 $"},
            {"Cpq_LoadGamma@2", {"4", "5"}, "^\\[Cpq_LoadGamma:[0-9]+\\] start gamma_curve=4 gamma_curve_luminance=5$"},
            {"Cpq_SetEotfType", {"2"}, "^\\[Cpq_SetEotfType:[0-9]+\\] start Eotf type=2 $"},
            {"QVL_HAL_GetWakeUpIrKey", {}, P + "QVL_HAL_GetWakeUpIrKey:[0-9]+\\]: \\[QVL_HAL_GetWakeUpIrKey, [0-9]+\\]\\.$"},
            {"getSpdInfo", {}, P + "getSpdInfo:[0-9]+\\]: begin get spdinfo$"},
            {"setPcMode", {"1"}, P + "setPcMode:[0-9]+\\]: setPcMode, [0-9]+\\.$"},
            {"zhal_cam_power_on", {"1"}, P + "zhal_cam_power_on:[0-9]+\\]: \\[zhal_cam_power_on:[0-9]+\\] start$"},
            {"gPIOSetDir", {"1", "2"}, P + "gPIOSetDir:[0-9]+\\]: entery $"},
            {"cpq_SetCustom_Value", {"01"}, P + "cpq_SetCustom_Value:[0-9]+\\]: cpq_SetCustom_Value:[0-9]+ $"},
    };
    for (const TraceCase& c : table) {
        SCOPED_TRACE(c.operation);
        // Made anew for each row and before the call, so that the first line found belongs to this
        // operation and not to the one before.
        tvhost::log::Capture capture;
        call(c.operation, c.args);
        const auto lines = capture.find("", "tvhal_agent");
        // Rows without a pattern end here: the operation must have logged nothing under the tag,
        // and there is no first line to look at.
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // Stops the test if nothing was logged, because lines[0] is read right after. Only that
        // first line is judged; an operation may log more once it has its result.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_DEBUG);
        // Searches within the line instead of matching it whole, which is why the patterns carry
        // their own ^ and $ where position matters. The logged text is added to the failure
        // message, as the pattern alone would not show what differs.
        EXPECT_TRUE(std::regex_search(lines[0].text, std::regex(c.line))) << lines[0].text;
    }
}

// The text of a failed argument check, and the form it takes.
enum class Form { None, Short, Prefixed, PrefixedError };
// One row for a call that has to be refused: what is called, what it returns, and the log line
// that goes with it. The same operation may have several rows, one for each argument that can be
// wrong.
struct Check {
    const char* operation;
    // A direct call instead of an operation name with textual arguments, so a row can pass a null
    // pointer itself and choose which of several pointers is null.
    std::function<int(tvhalAgent&)> call;
    // What the caller sees. It is no uniform error code: depending on the operation a refused call
    // gives 0, -1 or, for GetMemcVersion, 1.
    int value;
    // The words to look for in the log, or null for an operation that refuses silently.
    const char* text;
    // Decides how the line must begin and which priority it has. Short starts with the operation's
    // name in brackets, the prefixed forms have the longer prefix in front, and None means no such
    // line.
    Form form;
};

// Shows for each row three things at once: the value returned, that the server was not called, and
// the log line in its form and priority.
TEST_F(AgentTest, AFailedArgumentCheckSendsNothingAndGivesTheRowsValueAndText) {
    // Valid storage for the arguments that are not under test, so that a row fails on the one bad
    // argument alone. The lambdas hold these arrays by reference; they are declared before the
    // table and so outlive it.
    uint8_t bytes[16] = {};
    char chars[16] = {};
    int ints[4] = {};
    uint32_t u32[4] = {};
    uint16_t u16 = 0;
    // Not every row is a plain null pointer. writeUKeyData and readUKeyData also refuse a length
    // of 0 with a good buffer, getGrayLevel refuses 0 as its first number, and cpq_SetHDRTMLut
    // looks inside the record, so a lut of 1, 2 and a null table is refused like a null lut. Where
    // only one of several pointers is null, as in getVideoCrop, the call must still be refused as
    // a whole. The getVRRInfo row returns its own 0 because the method returns nothing, and the
    // cast on getHDRMetadata's null settles the argument's type.
    const std::vector<Check> table = {
            {"writeProp", [&](tvhalAgent& a) { return a.writeProp(nullptr, chars); }, 0, "param error", Form::Short},
            {"readProp", [&](tvhalAgent& a) { return a.readProp("k", nullptr, chars); }, -1, "param error", Form::Short},
            {"updateMacAddress", [](tvhalAgent& a) { return a.updateMacAddress(nullptr); }, -1, "], param is error", Form::Prefixed},
            {"updateMacAddressToEnvInOrderBak", [](tvhalAgent& a) { return a.updateMacAddressToEnvInOrderBak(nullptr); }, -1, "], param is error", Form::Prefixed},
            {"writeUKeyData", [&](tvhalAgent& a) { return a.writeUKeyData("k", bytes, 0); }, -1, "], param is error", Form::Prefixed},
            {"writeUKeyData", [&](tvhalAgent& a) { return a.writeUKeyData(nullptr, bytes, 2); }, -1, "], param is error", Form::Prefixed},
            {"readUKeyData", [&](tvhalAgent& a) { return a.readUKeyData("k", bytes, 0); }, -1, "], param is error", Form::Prefixed},
            {"QVL_HAL_ENERGY_GetPWMParameter", [&](tvhalAgent& a) { return a.QVL_HAL_ENERGY_GetPWMParameter(0, u32, nullptr, u32); }, -1, "] start", Form::PrefixedError},
            {"QVL_HAL_PANEL_LocalDimmingGetMicroDimWH", [&](tvhalAgent& a) { return a.QVL_HAL_PANEL_LocalDimmingGetMicroDimWH(ints, nullptr); }, -1, "] start", Form::PrefixedError},
            {"QVL_HAL_PANEL_LocalDimmingGetMicroDimData", [](tvhalAgent& a) { return a.QVL_HAL_PANEL_LocalDimmingGetMicroDimData(2, 2, nullptr); }, -1, "] start", Form::PrefixedError},
            {"QVL_HAL_PANEL_DisplayGetMirror", [](tvhalAgent& a) { return a.QVL_HAL_PANEL_DisplayGetMirror(nullptr); }, -1, "] start", Form::PrefixedError},
            {"getVRRInfo", [](tvhalAgent& a) { a.getVRRInfo(nullptr); return 0; }, 0, "] param is NULL", Form::Prefixed},
            {"zhal_cam_get_dev", [](tvhalAgent& a) { return a.zhal_cam_get_dev(1, nullptr); }, 0, "] param error", Form::Prefixed},
            {"zhal_cam_is_card_insert", [](tvhalAgent& a) { return a.zhal_cam_is_card_insert(1, nullptr); }, 0, "] param error", Form::Prefixed},
            {"zhal_cam_write_attribute", [](tvhalAgent& a) { return a.zhal_cam_write_attribute(1, 2, nullptr, 3); }, 0, "param error", Form::Short},
            {"zhal_cam_write_data", [](tvhalAgent& a) { return a.zhal_cam_write_data(1, nullptr, 3); }, 0, "param error", Form::Short},
            {"zhal_cam_is_ready", [](tvhalAgent& a) { return a.zhal_cam_is_ready(1, nullptr); }, 0, "param error", Form::Short},
            {"zhal_cam_get_interrupt_mode", [](tvhalAgent& a) { return a.zhal_cam_get_interrupt_mode(nullptr); }, 0, "param error", Form::Short},
            {"zhal_cam_read_attribute", [&](tvhalAgent& a) { return a.zhal_cam_read_attribute(1, 2, 3, bytes, nullptr); }, 0, "param error", Form::Short},
            {"zhal_cam_read_io", [](tvhalAgent& a) { return a.zhal_cam_read_io(1, 2, nullptr); }, 0, "param error", Form::Short},
            {"zhal_cam_read_data", [&](tvhalAgent& a) { return a.zhal_cam_read_data(1, 2, nullptr, &u16); }, 0, "param error", Form::Short},
            {"setEdidData", [](tvhalAgent& a) { return a.setEdidData(tv_source_input_t_hidl::SOURCE_HDMI1, 0, nullptr, 4); }, 0, "param error", Form::Short},
            {"UpdataEdidDataWithPort", [](tvhalAgent& a) { return a.UpdataEdidDataWithPort(1, nullptr); }, 0, "param error", Form::Short},
            {"cPQControlInit", [](tvhalAgent& a) { return a.cPQControlInit(nullptr); }, 0, "param error", Form::Short},
            {"cpq_SetGammaTbl_B", [](tvhalAgent& a) { return a.cpq_SetGammaTbl_B(nullptr, 4); }, 0, "param error", Form::Short},
            {"cpq_SetTconGammaTbl_R", [](tvhalAgent& a) { return a.cpq_SetTconGammaTbl_R(nullptr, 4); }, 0, "param error", Form::Short},
            {"setPQDBPath", [](tvhalAgent& a) { return a.setPQDBPath(nullptr); }, 0, nullptr, Form::None},
            {"tvWriteFile", [&](tvhalAgent& a) { return a.tvWriteFile("/p", nullptr, 2); }, 0, "param error", Form::Short},
            {"tvWriteSysfs", [](tvhalAgent& a) { return a.tvWriteSysfs(nullptr, "v"); }, 0, "param error", Form::Short},
            {"getVideoCrop", [&](tvhalAgent& a) { return a.getVideoCrop(ints, ints, nullptr, ints); }, 0, "] param error", Form::Prefixed},
            {"getPanelResolution", [&](tvhalAgent& a) { return a.getPanelResolution(nullptr, ints); }, 0, "] param error", Form::Prefixed},
            {"getMatrixData", [&](tvhalAgent& a) { return a.getMatrixData({}, 1, 2, bytes, nullptr, bytes); }, 0, "] param error", Form::Prefixed},
            {"getEdidData", [&](tvhalAgent& a) { return a.getEdidData(tv_source_input_t_hidl::SOURCE_HDMI1, 0, bytes, nullptr); }, 0, "param error", Form::Short},
            {"getGrayLevel", [&](tvhalAgent& a) { return a.getGrayLevel(0, 5, bytes); }, 0, nullptr, Form::None},
            {"getGrayLevel", [](tvhalAgent& a) { return a.getGrayLevel(2, 3, nullptr); }, 0, nullptr, Form::None},
            {"getFeatureSupport", [](tvhalAgent& a) { return a.getFeatureSupport(1, nullptr); }, 0, "param error", Form::Short},
            {"cpq_GetColorMtxData", [](tvhalAgent& a) { return a.cpq_GetColorMtxData(nullptr); }, 0, nullptr, Form::None},
            {"getHDRMetadata", [](tvhalAgent& a) { return a.getHDRMetadata(static_cast<hdr_metadata_info_t_hidl*>(nullptr)); }, 0, nullptr, Form::None},
            {"cpq_GetPQVersion", [&](tvhalAgent& a) { return a.cpq_GetPQVersion(bytes, nullptr); }, -1, nullptr, Form::None},
            {"cpq_Zhal_GetPQVersion", [](tvhalAgent& a) { return a.cpq_Zhal_GetPQVersion(nullptr, 8); }, -1, "param error", Form::Short},
            {"getVideoHistParam", [](tvhalAgent& a) { return a.getVideoHistParam(nullptr); }, 0, "] param error", Form::Prefixed},
            {"tvReadSysfs", [&](tvhalAgent& a) { return a.tvReadSysfs(nullptr, chars); }, -1, nullptr, Form::None},
            {"getColorSysterm", [](tvhalAgent& a) { return a.getColorSysterm(nullptr); }, 0, nullptr, Form::None},
            {"GetMemcVersion", [](tvhalAgent& a) { return a.GetMemcVersion(nullptr, 8); }, 1, "param error", Form::Short},
            {"startScreenCap", [&](tvhalAgent& a) { uint64_t b = 0; return a.startScreenCap(1, 0, 0, 9, 9, 64, 64, &b, nullptr); }, 0, "param is NULL", Form::Short},
            // The pointers the Parts leave untested: no call, "param error", -1 (0 for CI CAM).
            {"getSignalInfo", [](tvhalAgent& a) { return a.getSignalInfo(nullptr); }, -1, "param error", Form::Short},
            {"qvlGetPreSignalInfo", [](tvhalAgent& a) { return a.qvlGetPreSignalInfo(nullptr); }, -1, "param error", Form::Short},
            {"qvlgetLatencyMode", [](tvhalAgent& a) { return a.qvlgetLatencyMode(nullptr); }, -1, "param error", Form::Short},
            {"getInputTiming", [](tvhalAgent& a) { return a.getInputTiming(nullptr); }, -1, "param error", Form::Short},
            {"getHistogram", [](tvhalAgent& a) { return a.getHistogram(nullptr); }, -1, "param error", Form::Short},
            {"Cpq_GetGamma", [](tvhalAgent& a) { return a.Cpq_GetGamma({}, "n", nullptr); }, -1, "param error", Form::Short},
            {"Cpq_GetGamma", [&](tvhalAgent& a) { return a.Cpq_GetGamma({}, nullptr, &u16); }, -1, "param error", Form::Short},
            {"setSdrtoHDRMode", [](tvhalAgent& a) { return a.setSdrtoHDRMode(nullptr); }, -1, "param error", Form::Short},
            {"cpq_SetRGBOGO", [](tvhalAgent& a) { return a.cpq_SetRGBOGO(nullptr); }, -1, "param error", Form::Short},
            {"cpq_SetColorMtxData", [](tvhalAgent& a) { return a.cpq_SetColorMtxData(nullptr); }, -1, "param error", Form::Short},
            {"cpq_SetCustom_Value", [](tvhalAgent& a) { return a.cpq_SetCustom_Value(nullptr); }, -1, "param error", Form::Short},
            {"cpq_SetHDRTMLut", [](tvhalAgent& a) { return a.cpq_SetHDRTMLut(nullptr); }, -1, "param error", Form::Short},
            {"cpq_SetHDRTMLut", [](tvhalAgent& a) { hdr_tone_mapping_s lut{1, 2, nullptr}; return a.cpq_SetHDRTMLut(&lut); }, -1, "param error", Form::Short},
            {"cpq_SetColorMtxCoef", [](tvhalAgent& a) { return a.cpq_SetColorMtxCoef(nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_READ_Env", [](tvhalAgent& a) { return a.QVL_HAL_READ_Env("k", nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_Write_Env", [](tvhalAgent& a) { return a.QVL_HAL_Write_Env("k", nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_Get_Chip_ID", [](tvhalAgent& a) { return a.QVL_HAL_Get_Chip_ID(nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_GetWakeUpIrKey", [](tvhalAgent& a) { return a.QVL_HAL_GetWakeUpIrKey(nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_GetWakeUpCondition", [](tvhalAgent& a) { return a.QVL_HAL_GetWakeUpCondition(nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_SPI_Read", [](tvhalAgent& a) { return a.QVL_HAL_SPI_Read(1, 2, 3, nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_SPI_Write", [](tvhalAgent& a) { return a.QVL_HAL_SPI_Write(1, 2, 3, nullptr); }, -1, "param error", Form::Short},
            {"KeyData_SaveMacAddress", [](tvhalAgent& a) { return a.KeyData_SaveMacAddress(nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_UART_Read", [](tvhalAgent& a) { return a.QVL_HAL_UART_Read(1, nullptr, 4); }, -1, "param error", Form::Short},
            {"QVL_HAL_UART_Write", [](tvhalAgent& a) { return a.QVL_HAL_UART_Write(1, nullptr, 4); }, -1, "param error", Form::Short},
            {"QVL_HAL_I2C_Read", [&](tvhalAgent& a) { return a.QVL_HAL_I2C_Read(1, 2, bytes, 1, nullptr, 4); }, -1, "param error", Form::Short},
            {"QVL_HAL_I2C_Write", [&](tvhalAgent& a) { return a.QVL_HAL_I2C_Write(1, 2, nullptr, 1, bytes, 4); }, -1, "param error", Form::Short},
            {"QVL_HAL_PANEL_GetInfo", [](tvhalAgent& a) { return a.QVL_HAL_PANEL_GetInfo(nullptr); }, -1, "param error", Form::Short},
            {"QVL_HAL_PANEL_GetBacklightPWM", [](tvhalAgent& a) { return a.QVL_HAL_PANEL_GetBacklightPWM({}, {}, 1, nullptr, {}); }, -1, "param error", Form::Short},
            {"QVL_HAL_PANEL_SetTconBinPath", [](tvhalAgent& a) { return a.QVL_HAL_PANEL_SetTconBinPath(nullptr); }, -1, "param error", Form::Short},
            {"getVideoAxis", [&](tvhalAgent& a) { return a.getVideoAxis(ints, nullptr, ints, ints); }, -1, "param error", Form::Short},
            {"getSpdInfo", [](tvhalAgent& a) { return a.getSpdInfo(nullptr); }, -1, "param error", Form::Short},
            {"gpioGetGpioByName", [](tvhalAgent& a) { return a.gpioGetGpioByName(nullptr); }, -1, "param error", Form::Short},
    };
    for (const Check& c : table) {
        // Several rows share an operation name, so on a failure the value and text in the message
        // help to tell which of them it was.
        SCOPED_TRACE(c.operation);
        server->clearJournal();
        // Started after the journal is cleared and before the call, so both records describe this
        // row only.
        tvhost::log::Capture capture;
        EXPECT_EQ(c.call(*agent), c.value);
        // The check has to come before the server call: an entry here would mean that a bad
        // argument had been sent on, or used, before it was refused.
        EXPECT_TRUE(journal().empty());
        std::vector<tvhost::log::Line> lines;
        // For a silent row the search is for "param", the word the refusals have in common apart
        // from those that say "] start". Other lines the operation may log, such as its entry
        // trace, do not count against it.
        for (const auto& line : capture.find(c.text != nullptr ? c.text : "param", "tvhal_agent")) {
            // An error-priority check text may share its words with the debug start line.
            if (c.form != Form::PrefixedError || line.priority == ANDROID_LOG_ERROR) lines.push_back(line);
        }
        // Handled before the size check below, which demands a line.
        if (c.form == Form::None) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // Exactly one line: none would mean a silent refusal, two that the check reported twice.
        // It also protects the reads of lines[0] that follow.
        ASSERT_EQ(lines.size(), 1u);
        switch (c.form) {
            case Form::Short:
                // rfind with position 0 can match only at the very start, so this is a "begins
                // with" test. For readProp the line has to open with "[readProp:"; a prefixed line
                // has another name and an @ before the operation and would fail.
                EXPECT_EQ(lines[0].text.rfind(std::string("[") + c.operation + ":", 0), 0u) << lines[0].text;
                break;
            case Form::Prefixed:
            case Form::PrefixedError:
                EXPECT_TRUE(prefixed(lines[0], c.operation)) << lines[0].text;
                break;
            // Not reached, since these rows have left the loop body above; the case lets the
            // switch name each value of Form.
            case Form::None:
                break;
        }
        // Of the forms that log, only PrefixedError is written at error priority. The other
        // refusals are debug lines, so a log filtered to errors does not show them.
        EXPECT_EQ(lines[0].priority, c.form == Form::PrefixedError ? ANDROID_LOG_ERROR : ANDROID_LOG_DEBUG);
    }
}

}  // namespace
}  // namespace tvhal_agent_test
