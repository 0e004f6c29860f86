// VideoManager, PowerManager, CQvlHalCoreDLGManger and the energy functions over the shipped
// agent and the simulated server: their rows with and without an agent and not connected, and
// the operations with a rule of their own.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <screencontrol/screengrab_control.h>

#include "CQvlHalCoreDLGManger.h"
#include "PowerManager.h"
#include "VideoManager.h"
#include "agent_fixture.h"
#include "energy.h"

namespace tvhal_agent_test {
namespace {

namespace grab = screengrab::control;
using tvhal_agent::TestPeer;

// A manager of its own for one case, with the process's agent or none.
template <class Manager>
struct Made {
    // The agent is handed to TestPeer, which makes the manager; a null agent gives one that has
    // none. The destructor gives the manager back to TestPeer, so it must not be deleted
    // elsewhere.
    explicit Made(tvhalAgent* agent) : manager(TestPeer::managerWith<Manager>(agent)) {}
    ~Made() { TestPeer::destroy(manager); }
    Manager* operator->() { return manager; }
    Manager& operator*() { return *manager; }
    // Owned by this object. Don't copy a Made, as both copies would destroy the same manager.
    Manager* manager;
};

// One operation with fixed arguments, its result turned into an int so that operations of
// different return types share one table.
template <class Manager>
struct Row {
    const char* name;
    std::function<int(Manager&)> call;
    // The result when the manager has no agent; not looked at for a row that sends even then.
    int withoutAgent;
    // The result when there is an agent but its connection is gone. The two can differ, as with
    // isPCFmtForHDMI, which gives 0 without an agent and -1 when not connected.
    int notConnected;
    // Whether a connected call reaches the server (an operation with no test does so even
    // without an agent).
    bool sendsWithoutAgent = false;
};

std::vector<Row<VideoManager>> videoRows() {
    // Static because the lambdas run after this function has returned: they capture nothing and
    // pass the addresses of these variables as output arguments. What the variables hold is not
    // checked.
    static int a, b, c, d;
    static uint8_t bytes[8];
    using V = VideoManager;
    // The two numbers after each lambda are the result without an agent and the result when not
    // connected. A trailing true marks a row that reaches the server even without an agent, here
    // getVRRMode and getVideoFreeZe.
    return {
            {"setVideoPattern", [](V& m) { return m.setVideoPattern(true, 1, 2, 3); }, -1, -1},
            {"setGameMode", [](V& m) { return m.setGameMode(1); }, -1, -1},
            {"setVideoAxis", [](V& m) { return m.setVideoAxis(1, 2, 3, 4); }, -1, -1},
            {"getVideoAxis", [](V& m) { return m.getVideoAxis(&a, &b, &c, &d); }, -1, -1},
            {"setVodVideoPosition", [](V& m) { return m.setVodVideoPosition(1, 2, 3, 4); }, -1, -1},
            {"setVodVideoControl", [](V& m) { return m.setVodVideoControl(true); }, -1, -1},
            {"setVideoScreenMode", [](V& m) { return m.setVideoScreenMode(Video_Screen_Mode_e(2)); }, -1, -1},
            {"setTestPattern", [](V& m) { return m.setTestPattern(1, 2, 3, 4); }, -1, -1},
            {"setGammaPattern", [](V& m) { return m.setGammaPattern(1, 2, 3, 4); }, -1, -1},
            {"setMuteOsd", [](V& m) { return m.setMuteOsd(1); }, -1, -1},
            {"setMuteVideo", [](V& m) { return m.setMuteVideo(true); }, -1, -1},
            {"isPCFmtForHDMI", [](V& m) { return m.isPCFmtForHDMI(); }, 0, -1},
            {"setVideoFreeZe", [](V& m) { return m.setVideoFreeZe(true); }, 0, -1},
            {"setColorSysterm", [](V& m) { return m.setColorSysterm(tvin_sig_fmt_e(3)); }, 0, -1},
            {"waitVfmNoActive", [](V& m) { return m.waitVfmNoActive(5); }, 0, -1},
            {"isFilmModeEnable", [](V& m) { return m.isFilmModeEnable(1); }, 0, -1},
            {"getVodVideoControl", [](V& m) { return m.getVodVideoControl(); }, 0, 0},
            {"setVideoColor", [](V& m) { return m.setVideoColor(1, 2, 3); }, 0, 0},
            {"getPanelResolution", [](V& m) { return m.getPanelResolution(&a, &b); }, 0, 0},
            {"setVRRMode", [](V& m) { return m.setVRRMode(1); }, 0, 0},
            {"setVideoCrop", [](V& m) { return m.setVideoCrop(1, 2, 3, 4); }, 0, 0},
            {"getVideoCrop", [](V& m) { return m.getVideoCrop(&a, &b, &c, &d); }, 0, 0},
            {"setVideoEnable", [](V& m) { return m.setVideoEnable(1); }, 0, 0},
            {"display_set_mute", [](V& m) { return m.display_set_mute(true, false); }, 0, 0},
            {"input_set_mute", [](V& m) { return m.input_set_mute(false, true); }, 0, 0},
            {"setPcMode", [](V& m) { return m.setPcMode(1); }, 0, 0},
            {"getGrayLevelhis", [](V& m) { return m.getGrayLevelhis(2, 2, bytes); }, 0, 0},
            {"getVRRMode", [](V& m) { return m.getVRRMode(); }, 0, -1, true},
            {"getVideoFreeZe", [](V& m) { return m.getVideoFreeZe(); }, 0, -1, true},
            {"getGameMode", [](V& m) { return m.getGameMode(); }, 0, 0},
            {"getBootFinished", [](V& m) { return int(m.getBootFinished()); }, 0, 0},
            {"getHdrMode", [](V& m) { return int(m.getHdrMode()); }, 0, 0},
            {"setColorRangeMode", [](V& m) { return m.setColorRangeMode(tvin_color_range_e(1)); }, 0, 0},
            {"getMatrixData",
             [](V& m) { return m.getMatrixData(tv_qvvecm_matrix_set_type_e(1), 2, 3, bytes, bytes + 1, bytes + 2); },
             0, 0},
            {"isMuteVideo", [](V& m) { return int(m.isMuteVideo()); }, 1, 1},
            {"getHDRType", [](V& m) { return m.getHDRType(); }, -1, -1},
            {"enableSnowByConfig", [](V& m) { return m.enableSnowByConfig(true); }, 0, 0},
            {"switchSnow", [](V& m) { return m.switchSnow(false); }, 0, 0},
    };
}

std::vector<Row<PowerManager>> powerRows() {
    using P = PowerManager;
    // Three of these operations tell the two failures apart: -3 without an agent, -1 when not
    // connected. setLedLogoStatus gives -1 for both and setEmittingLightStatus gives 0 without an
    // agent.
    return {
            {"setLedLogoStatus", [](P& m) { return m.setLedLogoStatus(POWER_LED_PERIOD(1), POWER_LED_STATUS(2), 3); }, -1, -1},
            {"setPowerOnTime", [](P& m) { return m.setPowerOnTime(POWER_TIME_T{{1, 2}}); }, -3, -1},
            {"setSuspendMode", [](P& m) { return m.setSuspendMode(POWER_SUPPORT_MODE_T(1), 2, 3); }, -3, -1},
            {"setSuspend", [](P& m) { return m.setSuspend(); }, -3, -1},
            {"setEmittingLightStatus",
             [](P& m) {
                 return m.setEmittingLightStatus(POWER_EMITTING_LIGHT_DEVICE(1), POWER_EMITTING_LIGHT_PERIOD(2),
                                                 POWER_EMITTING_LIGHT_STATUS(3), 4, 5);
             },
             0, -1},
    };
}

std::vector<Row<CQvlHalCoreDLGManger>> dlgRows() {
    using D = CQvlHalCoreDLGManger;
    // The update operations have their result replaced by 0 through the comma operator, so for
    // them the table checks only what is sent and not a value of the manager.
    return {
            {"updateDlgStatus", [](D& m) { return m.updateDlgStatus(1), 0; }, 0, 0},
            {"getDlgStatus", [](D& m) { return m.getDlgStatus(); }, 0, 0},
            {"updateMuteFlag", [](D& m) { return m.updateMuteFlag(1), 0; }, 0, 0},
            {"getMuteFlag", [](D& m) { return m.getMuteFlag(); }, 0, 0},
            {"updateMemcBooting120hz", [](D& m) { return m.updateMemcBooting120hz(true), 0; }, 0, 0, true},
            {"setDLGDisplay", [](D& m) { return m.setDLGDisplay(true); }, 0, 0},
            {"setDLGOnOff", [](D& m) { return m.setDLGOnOff(true); }, 0, 0},
            {"checkDLGIs120hz", [](D& m) { return m.checkDLGIs120hz(); }, -1, -1},
            {"setShopModeState", [](D& m) { return m.setShopModeState(1); }, 0, -1},
    };
}

// Makes these members of the fixture public, because the function template below is not a member
// and reaches them through a reference.
class Managers : public AgentTest {
public:
    using AgentTest::agent;
    using AgentTest::disconnect;
    using AgentTest::server;
};

// Every row of a manager: without an agent it gives its value and sends nothing (but the
// rows with no test); not connected it gives its value and sends nothing.
template <class Manager>
void expectRowsWithoutAgentAndNotConnected(Managers& test, const std::vector<Row<Manager>>& rows) {
    {
        // The manager without an agent lives only in this block, so it is destroyed before the
        // connection is closed.
        Made<Manager> none(nullptr);
        for (const Row<Manager>& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " without an agent");
            // Cleared for each row, so the entries read after the call belong to that row alone.
            test.server->clearJournal();
            const int result = row.call(*none);
            const auto entries = test.server->journal();
            if (row.sendsWithoutAgent) {
                // tvhalAgent::getInstance() is asked instead: the server's answer.
                ASSERT_EQ(entries.size(), 1u);
                // An empty answer in the journal leaves nothing to compare, so such a row is
                // checked only for having sent one entry.
                if (!entries[0].answer.empty()) {
                    EXPECT_EQ(std::to_string(result), entries[0].answer);
                }
            } else {
                EXPECT_EQ(result, row.withoutAgent);
                EXPECT_TRUE(entries.empty());
            }
        }
    }
    // This has to come after the first half: the rows that send without an agent need a server
    // that still answers.
    test.disconnect();
    Made<Manager> made(test.agent);
    for (const Row<Manager>& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " not connected");
        // The journal is not cleared in this loop, so one check at the end covers all the rows.
        EXPECT_EQ(row.call(*made), row.notConnected);
    }
    // Nothing is cleared here after the last row of the first half. A table should therefore end
    // with a row that sends nothing without an agent, as all three do, or its entry could still be
    // in the journal.
    EXPECT_TRUE(test.server->journal().empty());
}

TEST_F(Managers, VideoRowsWithoutAnAgentAndNotConnected) {
    expectRowsWithoutAgentAndNotConnected<VideoManager>(*this, videoRows());
}
TEST_F(Managers, PowerRowsWithoutAnAgentAndNotConnected) {
    expectRowsWithoutAgentAndNotConnected<PowerManager>(*this, powerRows());
}
TEST_F(Managers, DlgRowsWithoutAnAgentAndNotConnected) {
    expectRowsWithoutAgentAndNotConnected<CQvlHalCoreDLGManger>(*this, dlgRows());
}

// Connected, each row reaches the server once (the two snow rows and setShopModeState through
// transact commands).
TEST_F(Managers, EveryRowReachesTheServerOnceWhenConnected) {
    // The three managers share the fixture's agent, so their calls all end up in the same journal.
    Made<VideoManager> video(agent);
    Made<PowerManager> power(agent);
    Made<CQvlHalCoreDLGManger> dlg(agent);
    // Clears the journal just before the call, so neither the making of the managers nor an
    // earlier row is counted. Exactly one entry also rules out an operation that asks the server
    // twice.
    auto once = [&](const char* name, const std::function<void()>& call) {
        SCOPED_TRACE(name);
        server->clearJournal();
        call();
        EXPECT_EQ(journal().size(), 1u);
    };
    for (const auto& row : videoRows()) once(row.name, [&] { row.call(*video); });
    for (const auto& row : powerRows()) once(row.name, [&] { row.call(*power); });
    for (const auto& row : dlgRows()) once(row.name, [&] { row.call(*dlg); });
}

TEST_F(Managers, SnowSendsOneZeroThreeAndTwoThroughTransactCommandTwo) {
    Made<VideoManager> video(agent);
    // enableSnowByConfig sends 1 for true and 0 for false, while switchSnow sends 3 for true and 2
    // for false. The four calls follow the order of the expected words below.
    video->enableSnowByConfig(true);
    video->enableSnowByConfig(false);
    video->switchSnow(true);
    video->switchSnow(false);
    const auto entries = journal();
    // Must stop the test on a mismatch, since the loop below indexes four entries.
    ASSERT_EQ(entries.size(), 4u);
    const char* words[] = {"2, [1 0 0 0]", "2, [0 0 0 0]", "2, [3 0 0 0]", "2, [2 0 0 0]"};
    for (size_t i = 0; i < 4; ++i) {
        // The four calls share code 320. The arguments begin with the command, 2, and differ only
        // in the first number in the brackets.
        EXPECT_EQ(entries[i].code, 320u);
        EXPECT_EQ(entries[i].arguments, words[i]);
    }
}

// Writes the bytes in memory order, two lowercase digits each with the high half first: a byte
// 0x1f becomes "1f". The tests use it to put a whole record into a scripted reply.
std::string hexBytes(const void* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = static_cast<const uint8_t*>(data)[i];
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

TEST_F(Managers, RecordsAreCopiedMemberByMemberIntoTheCallersTypes) {
    Made<VideoManager> video(agent);
    tvin_info_t_hidl signal{};
    // Each byte gets a value from its position, starting at 1, so a member copied from the wrong
    // offset shows up as a wrong value.
    for (size_t i = 0; i < sizeof signal; ++i) reinterpret_cast<uint8_t*>(&signal)[i] = uint8_t(i + 1);
    // The scripted reply is the result, 0, followed by the record as hex.
    reply(49, "0, " + hexBytes(&signal, sizeof signal));
    tvin_info_s info;
    // The 0xee filling shows which bytes the call leaves alone; a record filled with zeros could
    // not tell an untouched byte from a copied 0.
    memset(&info, 0xee, sizeof info);
    EXPECT_EQ(video->getSignalInfo(&info), 0);
    // The first 38 bytes must match the server's record exactly.
    EXPECT_EQ(memcmp(&info, &signal, 38), 0);
    EXPECT_EQ(info.reserved[0], 0xee);  // bytes 38 and 39 stay
    EXPECT_EQ(info.reserved[1], 0xee);

    tvin_format_t_hidl format{};
    for (size_t i = 0; i < sizeof format; ++i) format.format[i] = uint8_t(i + 1);
    reply(45, "0, " + hexBytes(&format, sizeof format));
    tvin_format_s timing;
    memset(&timing, 0xee, sizeof timing);
    EXPECT_EQ(video->getInputTiming(&timing), 0);
    for (size_t i = 0; i < sizeof timing; ++i) {
        // Only bytes 14 to 17 are taken over, so byte 14 holds 15 and byte 17 holds 18. The others
        // keep the filling, although the reply had values for them too.
        EXPECT_EQ(timing.format[i], i >= 14 && i < 18 ? uint8_t(i + 1) : 0xee) << "byte " << i;
    }

    tvin_latency_t_hidl latency{};
    latency.allm_mode = 0x1234;
    // Set in the reply only to show that it is not passed on: the caller's reserved field keeps
    // its 0xee.
    latency.reserved[0] = 0x55;
    latency.it_content = 0x89abcdef;
    reply(44, "0, " + hexBytes(&latency, sizeof latency));
    tvin_latency_s mode;
    memset(&mode, 0xee, sizeof mode);
    video->qvlgetLatencyMode(&mode);
    EXPECT_EQ(mode.allm_mode, 0x1234);
    EXPECT_EQ(mode.reserved[0], 0xee);
    EXPECT_EQ(mode.it_content, 0x89abcdefu);

    // The first four members, 7, 1, 2 and 3, are checked through the line the call logs, so the
    // capture has to exist before the call.
    vdin_vrr_info_t_hidl vrr{7, 1, 2, 3, 4};
    reply(75, "0, " + hexBytes(&vrr, sizeof vrr));
    vdin_vrr_freesync_param_s param{};
    tvhost::log::Capture capture;
    EXPECT_EQ(video->getVRRInfo(&param), 0);
    EXPECT_TRUE(capture.contains("getVRRInfo:start status:7, mapping:1, localdimming:2, nativecolor:3",
                                 "zhalserver_VideoManager"));
    // A null record is refused with -1, even with a connected agent.
    EXPECT_EQ(video->getVRRInfo(nullptr), -1);

    // Without an agent the caller's records stay as they were.
    Made<VideoManager> none(nullptr);
    memset(&info, 0xee, sizeof info);
    // The result is 0 although nothing was filled in, so without an agent a 0 doesn't tell the
    // caller that the record is valid. The fmt checked next still holds four bytes of the filling.
    EXPECT_EQ(none->getSignalInfo(&info), 0);
    EXPECT_EQ(info.fmt, 0xeeeeeeeeu);
    const tvin_rect_s rect = none->getVideoSurfaceRect();
    // Four values joined by OR give 0 only if each of them is 0, so the rectangle is empty and at
    // the origin.
    EXPECT_EQ(rect.x | rect.y | rect.w | rect.h, 0);
}

TEST_F(Managers, ACaptureWhoseAddressDoesNotFitIsFreedAndRefused) {
    // The captures are kept outside the fixture, so they are reset here and again at the end to
    // keep this test apart from others.
    grab::reset();
    Made<VideoManager> video(agent);
    // The address starts at 77, so the 0 expected later must have been written by the refused
    // call. A caller then finds no stale address.
    uint32_t address = 77, size = 0;
    // Heap addresses of this host are above 4 GiB: the capture cannot be handed over (and is
    // freed, which the leak check of the sanitizer build sees).
    EXPECT_EQ(video->startScreenCap(1, 0, 0, 10, 10, 64, 32, &address, &size), -1);
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(size, 0u);
    // One delivered capture shows that the refusal comes after the picture was taken, at the point
    // where its address has to fit into 32 bits.
    ASSERT_EQ(grab::captures().size(), 1u);
    EXPECT_TRUE(grab::captures()[0].delivered);
    grab::reset();
}

// One display mode with the wanted rate, and what getDisplayVFreq should make of it.
struct ModeCase {
    std::string mode;
    int fps;
    int result;
    // 1 when the caller has to write newMode, 0 when there is nothing to set, whether by rule or
    // by failure.
    int needSet;
    std::string newMode;  // when needSet
    std::string line;     // a line the case logs
};

TEST_F(Managers, TheRefreshRateOfTheDisplayModeIsRewrittenOnlyWhereTheModeAllowsIt) {
    Made<VideoManager> video(agent);
    // A result of 0 with needSet 0 means that the mode is understood but stays: it has the rate
    // already, it is a cvbs mode, or it is a 480 or 576 mode asked for the other rate. -1 means
    // that the mode could not be read or has no digits right before "hz". The long name ends in a
    // good rate, but with 28 + 4 = 32 characters it is refused too.
    const std::vector<ModeCase> cases = {
            {"1080p50hz", 60, 0, 1, "1080p60hz", "current display mode: 1080p50hz"},
            {"1080p60hz", 60, 0, 0, "", "same fps!"},
            {"2160p60hz", 50, 0, 1, "2160p50hz", ""},
            {"480p60hz", 50, 0, 0, "", "can not support 480i&480p 50hz"},
            {"576p50hz", 60, 0, 0, "", "can not support 576i&576p 60hz"},
            {"576cvbs", 50, 0, 0, "", "plug out, no set!"},
            {"480cvbs", 60, 0, 0, "", "plug out, no set!"},
            {"hz", 50, -1, 0, "", "has no refresh rate"},
            {"null", 50, -1, 0, "", "has no refresh rate"},
            {"1080p", 50, -1, 0, "", "has no refresh rate"},
            {"1080pxyhz", 50, -1, 0, "", "has no refresh rate"},
            {std::string(28, 'm') + "60hz", 50, -1, 0, "", "has no refresh rate"},  // 32 characters
            {"", 50, -1, 0, "", "Read DISPLAY_MODE failed!"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode + " at " + std::to_string(c.fps));
        server->setSysfs("/sys/class/display/mode", c.mode);
        // Neither 0 nor 1, so the call has to write needSet in each case, also when it fails.
        int needSet = 7;
        char newMode[40];
        // A marker byte that shows whether the buffer was written: newMode may be filled only when
        // needSet is 1.
        memset(newMode, 0x5a, sizeof newMode);
        // A capture for each case, so a line logged by an earlier one can't satisfy this one.
        tvhost::log::Capture capture;
        EXPECT_EQ(video->getDisplayVFreq(c.fps, &needSet, newMode), c.result);
        EXPECT_EQ(needSet, c.needSet);
        if (c.needSet) {
            EXPECT_EQ(std::string(newMode), c.newMode);
        } else {
            EXPECT_EQ(newMode[0], 0x5a);
        }
        if (!c.line.empty()) {
            EXPECT_FALSE(capture.find(c.line).empty());
        }
    }
}

TEST_F(Managers, SettingTheRefreshRateWritesTheNewModeIntoTheNode) {
    Made<VideoManager> video(agent);
    server->setSysfs("/sys/class/display/mode", "1080p60hz");
    server->clearJournal();
    // The mode already has 60, so the call succeeds without a write. The loop looks only for
    // tvWriteSysfs because reading the current mode may leave entries of its own.
    EXPECT_EQ(video->setDisplayVFreq(60), 0);
    for (const auto& entry : journal()) EXPECT_NE(entry.name, "tvWriteSysfs");
    // Only the digits of the rate change: "1080p60hz" becomes "1080p50hz", read back from the
    // server's node.
    EXPECT_EQ(video->setDisplayVFreq(50), 0);
    std::string mode;
    ASSERT_TRUE(server->sysfs("/sys/class/display/mode", &mode));
    EXPECT_EQ(mode, "1080p50hz");
    server->setSysfs("/sys/class/display/mode", "null");
    // The successful write above is still in the journal and would fail the loop below if it
    // stayed.
    server->clearJournal();
    // A mode without a rate gives -1, and the node is not written.
    EXPECT_EQ(video->setDisplayVFreq(60), -1);
    for (const auto& entry : journal()) EXPECT_NE(entry.name, "tvWriteSysfs");
}

// Made over the fixture's agent: a manager made without one would connect to a server of its own.
TEST_F(Managers, MicroDimmingZonesHoldTheMeanOfTheBrightenedPixels) {
    struct Case {
        uint8_t pixel;
        uint8_t zone;
    };
    Made<VideoManager> made(agent);
    VideoManager* video = made.manager;
    // In a picture of one value the mean of a zone equals each brightened pixel, so the zones show
    // the brightening itself: 100 becomes 113, 0 becomes 3 and 255 stays 255.
    for (const Case& c : std::vector<Case>{{255, 255}, {0, 3}, {100, 113}, {10, 14}}) {
        std::vector<uint8_t> picture(16 * 8, c.pixel);
        // 0x77 is 119, which no case expects, so a zone that was not written would be seen.
        std::vector<uint8_t> zones(4, 0x77);
        // 16 x 8 pixels in 2 x 2 zones, so each zone covers 8 x 4 pixels.
        video->microDimming(picture.data(), zones.data(), 16, 8, 2, 2);
        EXPECT_EQ(zones, std::vector<uint8_t>(4, c.zone)) << "pixel " << int(c.pixel);
    }
    // Each zone its own pixels: the left half 0, the right half 100 (4 x 1 zones of 4 x 2).
    std::vector<uint8_t> picture(16 * 2, 0);
    for (int y = 0; y < 2; ++y) {
        // Columns 8 to 15 are bright. With zones 4 pixels wide these are zones 2 and 3, and zones
        // 0 and 1 stay dark.
        for (int x = 8; x < 16; ++x) picture[y * 16 + x] = 100;
    }
    std::vector<uint8_t> zones(4);
    video->microDimming(picture.data(), zones.data(), 16, 2, 4, 1);
    EXPECT_EQ(zones, (std::vector<uint8_t>{3, 3, 113, 113}));
    // No zones: nothing written.
    uint8_t untouched = 0x77;
    // A zone count of 0 across, then one of -2 down. Either one must stop the call before it
    // writes, as the output here is a single byte.
    video->microDimming(picture.data(), &untouched, 16, 2, 0, 1);
    video->microDimming(picture.data(), &untouched, 16, 2, 1, -2);
    EXPECT_EQ(untouched, 0x77);
}

// Resets the simulated captures around each test, since a picture or a failure set by one test
// would otherwise reach the next.
class GrayLevel : public Managers {
protected:
    void SetUp() override {
        Managers::SetUp();
        grab::reset();
    }
    void TearDown() override {
        grab::reset();
        Managers::TearDown();
    }
};

TEST_F(GrayLevel, TwelveZonesOfTheCaptureAndNoneFromAMissingOrShortOne) {
    Made<VideoManager> video(agent);
    // One byte for each pixel of a 1280 x 720 capture. The value 100 gives 113 here as it does in
    // microDimming.
    grab::setPicture(std::vector<uint8_t>(1280 * 720, 100));
    // One entry more than the 4 x 3 zones; it must keep its -7, which shows that nothing is
    // written past the last zone.
    int out[13];
    for (int& v : out) v = -7;
    EXPECT_EQ(video->getGrayLevel(4, 3, out), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], 113) << "zone " << i;
    EXPECT_EQ(out[12], -7);
    const auto made = grab::captures();
    // One call takes a single capture for all its zones. Its size is fixed at 1280 x 720, whatever
    // the number of zones.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].width, 1280);
    EXPECT_EQ(made[0].height, 720);
    EXPECT_EQ(made[0].type, 1);
    EXPECT_EQ(made[0].left, -1);

    // The zones are 320 x 240: a bright block at zone (1, 2) shows only there.
    std::vector<uint8_t> picture(1280 * 720, 0);
    // Rows 480 to 719 are the third row of zones and columns 320 to 639 the second column. The
    // zones are stored row by row, so the bright one is 2 * 4 + 1 = 9.
    for (int y = 480; y < 720; ++y) {
        for (int x = 320; x < 640; ++x) picture[size_t(y) * 1280 + x] = 255;
    }
    grab::setPicture(picture);
    EXPECT_EQ(video->getGrayLevel(4, 3, out), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], i == 9 ? 255 : 3) << "zone " << i;

    // Filled once for all the refusals below: none of them may write an entry, which the last loop
    // checks.
    for (int& v : out) v = -7;
    // One row of 1280 bytes too few. The size is held against what the zones need, and the capture
    // is refused as a whole instead of being used in part.
    grab::setPicture(std::vector<uint8_t>(1280 * 719, 100));  // a shorter capture
    EXPECT_EQ(video->getGrayLevel(4, 3, out), -1);
    grab::setPicture({});
    grab::setFailing(true);  // no capture
    EXPECT_EQ(video->getGrayLevel(4, 3, out), -1);
    grab::setFailing(false);
    // Zone counts of 0 and below are refused with -1, while microDimming just returns without
    // writing.
    EXPECT_EQ(video->getGrayLevel(0, 3, out), -1);
    EXPECT_EQ(video->getGrayLevel(4, -1, out), -1);
    for (int v : out) EXPECT_EQ(v, -7);
}

TEST_F(Managers, TheEnergyFunctionsGiveZeroWhateverTheAgentAnswers) {
    uint32_t frequency = 0, duty = 0, phase = 0;
    // The reply holds the result and then the three outputs in the order of the parameters:
    // frequency 50, duty 60, phase 70.
    reply(247, "0, 50, 60, 70");
    EXPECT_EQ(QVL_HAL_ENERGY_GetPWMParameter(2, &frequency, &duty, &phase), 0);
    EXPECT_EQ(frequency, 50u);
    EXPECT_EQ(duty, 60u);
    EXPECT_EQ(phase, 70u);
    // Two answers that are not zero. The four calls after them still give 0, so a caller can't
    // learn from the result what the agent answered.
    server->script(243, -5);
    server->script(246, 9);
    EXPECT_EQ(QVL_HAL_ENERGY_SetAnalogBacklight(3), 0);
    EXPECT_EQ(QVL_HAL_ENERGY_SetPWMParameter(1, 2, 3, 4, 5), 0);
    EXPECT_EQ(QVL_HAL_ENERGY_SetLocalDimmingEnable(1), 0);
    EXPECT_EQ(QVL_HAL_ENERGY_GetLocalDimmingEnable(), 0);
    const auto entries = journal();
    // The five calls send one entry each, in order, so index 2 is SetPWMParameter. Its arguments
    // must arrive in the order they were given.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].arguments, "1, 2, 3, 4, 5");
    disconnect();
    // Without a connection the results are the same 0, for the energy functions as well as for the
    // VCOM call at the end.
    EXPECT_EQ(QVL_HAL_ENERGY_SetAnalogBacklight(3), 0);
    EXPECT_EQ(QVL_HAL_ENERGY_GetPWMParameter(2, &frequency, &duty, &phase), 0);
    EXPECT_EQ(QVL_HAL_ENERGY_GetLocalDimmingEnable(), 0);
    EXPECT_EQ(VcomUtils::Qvl_hal_core_VCOM_DisplayVcomBmp("/a.bmp", 1), 0);
}

TEST_F(Managers, OperationsThatOnlyAnswerSendNothing) {
    Made<VideoManager> video(agent);
    Made<PowerManager> power(agent);
    Made<CQvlHalCoreDLGManger> dlg(agent);
    // The vector and the number already hold something, so the checks at the end show that the
    // calls leave their output arguments as they were, although they report 0.
    std::vector<std::string> rates = {"kept"};
    int a = 5;
    EXPECT_EQ(video->getAspectRatio(), 0);
    EXPECT_EQ(video->getFrameRateSupportList(&rates), 0);
    EXPECT_EQ(video->getDtvInfo(&a, &a, &a), 0);
    // The null output is accepted here, as the call only answers 0.
    EXPECT_EQ(video->getGrayLevelX(1, 2, nullptr), 0);
    // Gives no result to check, like bootFinishUpdate below; what counts is that it leaves the
    // journal empty.
    video->startBootExitCheck();
    EXPECT_EQ(power->getLedStatus(POWER_LED_PERIOD(1)), 0);
    EXPECT_EQ(power->setIrWakeup(POWER_IR_WAKEUP_METHOD(1)), 0);
    EXPECT_EQ(dlg->setDLGModeVbyone(1, true), 0);
    EXPECT_EQ(dlg->getDLGMode(), 0);
    dlg->bootFinishUpdate();
    EXPECT_EQ(rates, std::vector<std::string>{"kept"});
    EXPECT_EQ(a, 5);
    // Checked once after all the calls: the agent is connected, so any operation that did send
    // something would have left an entry.
    EXPECT_TRUE(journal().empty());
}

}  // namespace
}  // namespace tvhal_agent_test
