// PanelManager and PlatformManager over the shipped agent and the simulated server: each
// forwarding row reaches its server operation with its arguments in order, gives the agent's
// value when not connected, and the operations that only answer send nothing.
#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "PanelManager.h"
#include "PlatformManager.h"
#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

// Calls the panel and platform managers and checks what arrives in the journal of a simulated
// server. A table pairs each call with the operation name and argument text expected there; one
// test walks it while connected, and another walks it again after disconnect(). Calls with their
// own behaviour are tested outside the table: records and values filled from scripted replies,
// answers given without traffic, and creation of the shared instances. The managers are singletons
// and the journal keeps growing, so a test clears the journal before a call whose entry must stand
// alone.
struct PanelRow {
    const char* name;
    // The manager comes in at call time and is not captured, so the same row serves both the
    // connected and the disconnected walk.
    std::function<int(PanelManager&)> call;
    std::string server;     // the server operation
    std::string arguments;  // as the journal shows them
    // The agent's operations with outputs give 0 once called, also when not connected; the
    // others give the server's answer, -1 when not connected.
    bool outputs = false;
};

// The output targets are function statics because the lambdas write to them after this function
// has returned. Statics need no capture, so a lambda can name them directly; a plain local here
// would dangle. Every call builds a new vector, but the vectors share these targets.
std::vector<PanelRow> panelRows() {
    static int width = 0, height = 0;
    static uint8_t data[16];
    static PANEL_MIRROR_MODE mirror;
    static uint32_t pwm = 0;
    static lcd_optical_info_s lcd{};
    // Words 0 to 14 get the values 1 to 15, and the rest of the record stays zero from lcd{}. The
    // expected text is therefore fifteen little-endian words, 01000000 up to 0f000000, followed by
    // 12 zero bytes; a word out of place would show.
    for (uint32_t i = 0; i < 15; ++i) lcd.words[i] = i + 1;
    // B and L are locals, so the rows that need them capture them by value. They carry different
    // numbers, 1 and 2, which appear as the last argument in the expected texts.
    const auto B = PANEL_BACKLIGHT_PANEL_INDEX(1);
    const auto L = PANEL_LCD_PANEL_INDEX(2);
    return {
            {"SetTconBinPath", [](PanelManager& m) { return m.QVL_HAL_PANEL_SetTconBinPath("/t.bin"); },
             "panelSetTconBinPath", "\"/t.bin\""},
            {"GetBacklight", [](PanelManager& m) { return m.QVL_HAL_PANEL_GetBacklight(); }, "panelGetBacklight", ""},
            {"SetBacklight", [](PanelManager& m) { return m.QVL_HAL_PANEL_SetBacklight(-7); }, "panelSetBacklight", "-7"},
            {"SetBacklightEnable", [B](PanelManager& m) { return m.QVL_HAL_PANEL_SetBacklightEnable(true, B); },
             "panelSetBacklightEnable", "true, 1"},
            {"SetBacklightPWM",
             [B](PanelManager& m) {
                 // Five different values, 3, 4, 5, 6 and 1, so swapping two arguments on the way
                 // would change the journal text.
                 return m.QVL_HAL_PANEL_SetBacklightPWM(PANEL_BACKLIGHT_MODE(3), 4, PANEL_BACKLIGHT_DIMINGTYPE(5), 6, B);
             },
             "panelSetBacklightPWM", "3, 4, 5, 6, 1"},
            {"SetFreerunVfreq", [](PanelManager& m) { return m.QVL_HAL_PANEL_SetFreerunVfreq(DISPLAY_FreerunVfreq(3)); },
             "panelSetFreerunVfreq", "3"},
            {"SetPanelMode", [](PanelManager& m) { return m.QVL_HAL_PANEL_SetPanelMode(DISPLAY_PixelClockMode(2)); },
             "panelSetPanelMode", "2"},
            {"GetMicroDimWH", [](PanelManager& m) { return m.QVL_HAL_PANEL_LocalDimmingGetMicroDimWH(&width, &height); },
             "panelLocalDimmingGetMicroDimWH", "", true},
            {"GetMicroDimData", [](PanelManager& m) { return m.QVL_HAL_PANEL_LocalDimmingGetMicroDimData(2, 2, data); },
             "panelLocalDimmingGetMicroDimData", "2, 2", true},
            {"DisplaySetMirror", [](PanelManager& m) { return m.QVL_HAL_PANEL_DisplaySetMirror(PANEL_MIRROR_XY); },
             "panelOSDSetMirror", "3"},
            {"DisplayGetMirror", [](PanelManager& m) { return m.QVL_HAL_PANEL_DisplayGetMirror(&mirror); },
             "panelOSDGetMirror", "", true},
            {"SetFilePath", [](PanelManager& m) { return m.QVL_HAL_PANEL_SetFilePath("/p.ini"); }, "panelSetFilePath",
             "\"/p.ini\""},
            {"GET_VRR_FREQ", [](PanelManager& m) { return m.QVL_HAL_GET_VRR_FREQ(); }, "getVrrFrameRate", ""},
            {"SetBacklightOffPolicy",
             [](PanelManager& m) { return m.QVL_HAL_PANEL_SetBacklightOffPolicy(EN_BACKLIGHT_OFF_POLICY(2)); },
             "panelSetBacklightOffPolicy", "2"},
            {"SetLocaldimingDuty", [](PanelManager& m) { return m.QVL_HAL_PANEL_SetLocaldimingDuty(40); },
             "panelSetLocaldimingDuty", "40"},
            {"GetBacklightType", [](PanelManager& m) { return m.QVL_HAL_PANEL_GetBacklightType(); },
             "panelGetBacklightType", ""},
            {"LCD_Device_IOCtl", [](PanelManager& m) { return m.QVL_HAL_LCD_Device_IOCtl(9, lcd); }, "lcdDeviceIOCtl",
             "9, 010000000200000003000000040000000500000006000000070000000800000009000000"
             "0a0000000b0000000c0000000d0000000e0000000f000000" + hexOf(12, "00")},
            {"TconlessTypeChose", [](PanelManager& m) { return m.QVL_HAL_PANEL_TconlessTypeChose(); },
             "panelTconlessTypeChose", ""},
            {"Demura_enable", [](PanelManager& m) { return m.QVL_HAL_PANEL_Demura_enable(true); },
             "panelSetDemuraEnable", "true"},
            {"RemoveTconlessBinFile", [](PanelManager& m) { return m.QVL_HAL_PANEL_RemoveTconlessBinFile(5); },
             "panelRemoveTconlessBinFile", "5"},
            {"SetPanelPowerEnable_TvServer",
             [L](PanelManager& m) { return m.QVL_HAL_PANEL_SetPanelPowerEnable_TvServer(false, L); },
             "panelSetPanelPowerEnable", "false, 2"},
            {"GetBacklightEnable_TvServer", [B](PanelManager& m) { return m.QVL_HAL_PANEL_GetBacklightEnable_TvServer(B); },
             "panelGetBacklightPowerEnable", "1"},
            {"SetSSLevel_Q9_TvServer", [L](PanelManager& m) { return m.QVL_HAL_PANEL_SetSSLevel_Q9_TvServer(11, L); },
             "panelSetSSLevel_Q9", "11, 2"},
            {"SetSSFreq_Q9_TvServer", [L](PanelManager& m) { return m.QVL_HAL_PANEL_SetSSFreq_Q9_TvServer(12, L); },
             "panelSetSSFreq_Q9", "12, 2"},
            {"GetSSInfo_TvServer", [L](PanelManager& m) { return m.QVL_HAL_PANEL_GetSSInfo_TvServer("ss", L); },
             "panelGetSSInfo", "\"ss\", 2"},
            {"GetBacklightPWM_TvServer",
             [B](PanelManager& m) {
                 // The output pointer is not part of the request: five parameters go in, but the
                 // expected text has four numbers, 3, 4, 5 and 1.
                 return m.QVL_HAL_PANEL_GetBacklightPWM_TvServer(PANEL_BACKLIGHT_MODE(3), PANEL_BACKLIGHT_DIMINGTYPE(4), 5,
                                                                 &pwm, B);
             },
             "panelGetBacklightPWM", "3, 4, 5, 1", true},
    };
}

TEST_F(AgentTest, EveryPanelRowReachesItsServerOperationWithItsArgumentsInOrder) {
    PanelManager& panel = *PanelManager::getInstance();
    std::set<std::string> servers;
    for (const PanelRow& row : panelRows()) {
        SCOPED_TRACE(row.name);
        // Without this, the entries of earlier rows would still be there and the entry read below
        // could not be tied to this row.
        server->clearJournal();
        const int result = row.call(panel);
        const auto entry = onlyEntry();
        EXPECT_EQ(entry.name, row.server);
        EXPECT_EQ(entry.arguments, row.arguments);
        // For a row with outputs the return value is fixed at 0 and says nothing about the
        // server's answer, so it is compared with the constant and not with the journal.
        if (row.outputs) {
            EXPECT_EQ(result, 0);
        } else {
            // The journal holds the answer as text, hence the conversion. Comparing with the
            // recorded answer proves that the value was handed through, whatever number the
            // simulated server chose.
            EXPECT_EQ(std::to_string(result), entry.answer);
        }
        servers.insert(entry.name);
    }
    EXPECT_EQ(servers.size(), panelRows().size());  // no two rows share a server operation
}

TEST_F(AgentTest, PanelRowsGiveTheAgentsValueWhenNotConnected) {
    disconnect();
    PanelManager& panel = *PanelManager::getInstance();
    for (const PanelRow& row : panelRows()) {
        SCOPED_TRACE(row.name);
        // A 0 from a row with outputs appears here as well as in the connected walk, so callers
        // cannot use it to tell whether the server was reached.
        EXPECT_EQ(row.call(panel), row.outputs ? 0 : -1);
    }
    // Starts at a real frequency so that the NONE expected below can only come from the call: a
    // failed read overwrites the caller's variable.
    DISPLAY_FreerunVfreq vfreq = DISPLAY_FREERUN_VFREQ_50HZ;
    EXPECT_EQ(panel.QVL_HAL_PANEL_GetFreerunVfreq(&vfreq), -1);
    EXPECT_EQ(vfreq, DISPLAY_FREERUN_VFREQ_NONE);
    // Nothing clears the journal during this test, so one check at the end covers all the rows and
    // the frequency read.
    EXPECT_TRUE(journal().empty());
}

TEST_F(AgentTest, TheFreerunFrequencyIsStoredAndTheNoAnswerValueIsAFailure) {
    PanelManager& panel = *PanelManager::getInstance();
    DISPLAY_FreerunVfreq vfreq = DISPLAY_FREERUN_VFREQ_NONE;
    // In this scripted reply the first number is the status and the second is the frequency. "0,
    // 1" makes the call return 0 and store the 60HZ value.
    reply(267, "0, 1");
    tvhost::log::Capture capture;
    EXPECT_EQ(panel.QVL_HAL_PANEL_GetFreerunVfreq(&vfreq), 0);
    EXPECT_EQ(vfreq, DISPLAY_FREERUN_VFREQ_60HZ);
    EXPECT_TRUE(capture.contains("vfreq=1 value=1", "zhalserver_PanelManager"));
    // The status is 0 again, but the value 8 turns the result into -1. The variable still held
    // 60HZ from the first call and must be reset to NONE, so failure is decided by the value and
    // not by the status alone.
    reply(267, "0, 8");
    EXPECT_EQ(panel.QVL_HAL_PANEL_GetFreerunVfreq(&vfreq), -1);
    EXPECT_EQ(vfreq, DISPLAY_FREERUN_VFREQ_NONE);
}

TEST_F(AgentTest, ThePanelRecordIsCopiedMemberByMember) {
    PanelManager& panel = *PanelManager::getInstance();
    ST_PANEL_INFO_T_hidl sent{};
    // The name bytes rise from 1 while the model bytes below fall from 200, so mixing up the two
    // arrays or shifting one by a byte makes a comparison fail.
    for (size_t i = 0; i < sizeof sent.name; ++i) sent.name[i] = static_cast<uint8_t>(i + 1);
    sent.id = 0x1122334455667788ull;
    sent.width = 3840;
    sent.height = 2160;
    for (size_t i = 0; i < sizeof sent.model; ++i) sent.model[i] = static_cast<uint8_t>(200 - i);
    sent.type = 7;
    // The highest and lowest bits are both set, so a copy through a narrower type would lose one
    // of them.
    sent.flags = 0x80000001u;
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    // Dumps the record's memory as two hex digits per byte, high half first, which is the form the
    // scripted reply takes. The first name byte, 1, becomes "01", and the first model byte, 200,
    // becomes "c8".
    const auto* bytes = reinterpret_cast<const uint8_t*>(&sent);
    for (size_t i = 0; i < sizeof sent; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    // The answer 5 is neither 0 nor -1, so getting it back shows that the server's result is
    // passed on unchanged.
    reply(249, "5, " + hex);
    ST_PANEL_INFO_T info;
    // Any member the call fails to copy keeps its 0xee bytes and misses the comparison below.
    memset(&info, 0xee, sizeof info);
    EXPECT_EQ(panel.QVL_HAL_PANEL_GetInfo(&info), 5);
    // The source and the destination are two separate record types, so they are compared member by
    // member and not as one block of memory.
    EXPECT_EQ(memcmp(info.name, sent.name, sizeof info.name), 0);
    EXPECT_EQ(info.id, sent.id);
    EXPECT_EQ(info.width, 3840u);
    EXPECT_EQ(info.height, 2160u);
    EXPECT_EQ(memcmp(info.model, sent.model, sizeof info.model), 0);
    EXPECT_EQ(info.type, 7u);
    EXPECT_EQ(info.flags, 0x80000001u);

    // The successful read above left an entry behind; it has to go before the empty journal can
    // prove that a null pointer is refused without a server call.
    server->clearJournal();
    EXPECT_EQ(panel.QVL_HAL_PANEL_GetInfo(nullptr), -1);
    EXPECT_TRUE(journal().empty());
}

TEST_F(AgentTest, PanelOperationsThatOnlyAnswerSendNothing) {
    PanelManager& panel = *PanelManager::getInstance();
    char path[8] = "x";
    uint8_t bytes[4] = {};
    uint32_t words[4] = {};
    // The value 5 here and the "x" in path are markers. Both are checked after the calls to show
    // that the caller's memory was left alone.
    EN_BACKLIGHT_OFF_POLICY policy = EN_BACKLIGHT_OFF_POLICY(5);
    // The calls run in list order while this vector is being built, and the results are compared
    // afterwards. A mismatch is therefore reported by its index: "answer 0" is GetIniPath, the one
    // entry expected to give -1.
    const std::vector<std::pair<int, int>> answers = {
            {panel.QVL_HAL_PANEL_GetIniPath(path), -1},
            {panel.QVL_HAL_PANEL_Init(), 0},
            {panel.QVL_HAL_PANEL_DeInit(), 0},
            {panel.QVL_HAL_PANEL_SetPowerOn(1), 0},
            {panel.QVL_HAL_PANEL_GetBacklightOffPolicy(&policy), 0},
            {panel.QVL_HAL_PANEL_GetLvdsSpreadRatio(), 0},
            {panel.QVL_HAL_PANEL_SetVboSpread(1, 2), 0},
            {panel.QVL_HAL_PANEL_DemuraFormat(bytes, 4, bytes, 4), 0},
            {panel.QVL_HAL_PANEL_AutoAccFormat(words, words, words, words, words, words, bytes, 4), 0},
            {panel.QVL_HAL_PANEL_AutoAccBody_Type1(1, bytes, "n", 1, 2, 3, 4, 5, 6, 7, 8), 0},
            {panel.QVL_HAL_PANEL_CRCType2(bytes, 4), 0},
            {panel.QVL_HAL_PANEL_PGammaType4(), 0},
            {panel.QVL_HAL_PANEL_AutoAccType0(3), 0},
    };
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i].first, answers[i].second) << "answer " << i;
    // GetBacklightOffPolicy returned 0 and yet left the variable as it was, so its 0 must not be
    // read as "policy filled in".
    EXPECT_EQ(policy, EN_BACKLIGHT_OFF_POLICY(5));
    EXPECT_STREQ(path, "x");
    EXPECT_TRUE(journal().empty());
}

TEST_F(AgentTest, PlatformNodesAreTheServersPaths) {
    PlatformManager& platform = *PlatformManager::getInstance();
    EXPECT_STREQ(platform.getSysNode(DISPLAY_MODE), "/sys/class/display/mode");
    EXPECT_EQ(platform.platformInit(), 0);
    platform.printVersionInfo();
    // Read after platformInit and printVersionInfo, so a single getSysNode entry also shows that
    // neither of those two sent anything.
    const auto entry = onlyEntry();
    EXPECT_EQ(entry.name, "getSysNode");
    // The node constant travels as its number: DISPLAY_MODE appears as 58.
    EXPECT_EQ(entry.arguments, "58");
}

TEST_F(AgentTest, ManagersAreMadeOnceUnderConcurrentFirstUseAndAgainAfterExit) {
    // Drops any instances left by earlier tests. Otherwise the threads would simply find a
    // finished object and the race for first creation would not be exercised.
    PanelManager::exitInstance();
    PlatformManager::exitInstance();
    std::vector<std::thread> threads;
    std::atomic<PanelManager*> panels[8];
    std::atomic<PlatformManager*> platforms[8];
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop changes it while threads are starting.
        // The rest is captured by reference, which holds because the threads are joined before
        // those locals go away. Each thread writes its own slot.
        threads.emplace_back([&, i] {
            panels[i] = PanelManager::getInstance();
            platforms[i] = PlatformManager::getInstance();
        });
    }
    // The slots are read after this point, when each of them has been written.
    for (auto& t : threads) t.join();
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(panels[i].load(), panels[0].load());
        EXPECT_EQ(platforms[i].load(), platforms[0].load());
    }
    PanelManager::exitInstance();
    // The new pointer is not compared with the old ones, since an allocator may hand out the same
    // address again. A call that gets the server's answer back shows instead that the new instance
    // works.
    PanelManager* again = PanelManager::getInstance();
    ASSERT_NE(again, nullptr);
    server->clearJournal();
    const int answer = again->QVL_HAL_PANEL_SetBacklight(3);
    EXPECT_EQ(std::to_string(answer), onlyEntry().answer);
}

}  // namespace
}  // namespace tvhal_agent_test
