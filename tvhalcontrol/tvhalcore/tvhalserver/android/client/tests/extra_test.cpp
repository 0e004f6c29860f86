// The operations with a rule of their own: node paths kept per index, the screen capture with
// its size default and busy flag, the histogram failure mark, results that count only when the
// server says OK, and SourceManager's forwarding rows.
#include <atomic>
#include <thread>

#include <screencontrol/screengrab_control.h>

#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

namespace grab = screengrab::control;

// Node indexes no other case of this process has asked for.
uint32_t freshIndex() {
    // Hands out 1000 on the first call, 1001 on the next, and so on. The counter is static, so it
    // runs on through the whole process: a test run twice still gets new indexes. The "never
    // answered" check below depends on that, since an index used earlier could already have a path
    // kept for it.
    static std::atomic<uint32_t> next{1000};
    return next++;
}

// The path expected for an index when no reply has been scripted for it: index 1000 gives
// "/sys/class/tvhal/node1000". Because the index is part of the text, a path delivered for the
// wrong index shows up in a plain comparison.
std::string nodePath(uint32_t index) {
    return "/sys/class/tvhal/node" + std::to_string(index);
}

TEST_F(AgentTest, NodePathsStayPerIndexAndReadableWhileOtherThreadsAsk) {
    const uint32_t a = freshIndex();
    const uint32_t b = freshIndex();
    // The fresh numbers are cast straight to the enum type, so the test can use as many distinct
    // indexes as it likes without needing named enumerators.
    const auto index = [](uint32_t i) { return static_cast<ConstCharforSysFsNodeIndex_hidl>(i); };
    // Both raw pointers are kept to the end of the test and read again after many more calls. That
    // is how the lifetime of the returned text is checked, not just its content on return.
    const char* firstA = agent->getSysNode(index(a));
    const char* firstB = agent->getSysNode(index(b));
    ASSERT_EQ(std::string(firstA), nodePath(a));
    std::atomic<int> wrong{0};
    // Each thread compares the text after getSysNode has returned, so the other thread's calls can
    // fall between the two steps. With one buffer shared by the indexes, thread a could then read
    // the path of b. The counter is atomic because both threads may raise it.
    auto ask = [&](uint32_t i) {
        for (int n = 0; n < 300; ++n) {
            const char* path = agent->getSysNode(index(i));
            if (std::string(path) != nodePath(i)) ++wrong;
        }
    };
    std::thread one(ask, a);
    std::thread two(ask, b);
    // Both joins must come before the count is read and before the locals go out of scope: the
    // lambda holds wrong and agent by reference.
    one.join();
    two.join();
    EXPECT_EQ(wrong.load(), 0);
    // What was handed out first still reads the same.
    EXPECT_EQ(std::string(firstA), nodePath(a));
    // By now each index has been asked 300 more times, so a pointer into storage rewritten with
    // something else, or freed, would not reliably read the same here.
    EXPECT_EQ(std::string(firstB), nodePath(b));

    // An empty answer keeps the index's own path; an index never answered gives "".
    reply(279, "0, \"\"");
    // The scripted reply holds for more than one call: this line and the next both depend on the
    // empty answer. The first falls back on the path kept for a, while the fresh index has nothing
    // kept and so gives the empty text.
    EXPECT_EQ(std::string(agent->getSysNode(index(a))), nodePath(a));
    EXPECT_EQ(std::string(agent->getSysNode(index(freshIndex()))), "");
    // A new path for an index leaves the old one readable.
    reply(279, "0, \"/sys/other\"");
    // A non-empty answer does replace what a returns from now on. The text behind firstA has to
    // live on separately, because callers may still hold the earlier pointer.
    EXPECT_EQ(std::string(agent->getSysNode(index(a))), "/sys/other");
    EXPECT_EQ(std::string(firstA), nodePath(a));
}

// Fixture for the capture tests. The record of captures and the no-instance and failing switches
// belong to the screengrab namespace rather than to the fixture object, so they are reset on both
// sides of a test to keep one case from affecting the next.
class ScreenCapture : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        grab::reset();
    }
    // Undoes SetUp in reverse order: the capture state first, the agent fixture last.
    void TearDown() override {
        grab::reset();
        AgentTest::TearDown();
    }
};

TEST_F(ScreenCapture, AnInappropriateSizeCapturesAt1920x1080AndTheCallerFreesThePixels) {
    uint64_t buffer = 0;
    uint32_t size = 0;
    tvhost::log::Capture capture;
    // Only the width of 4000 is out of the ordinary, yet both numbers are replaced: the capture is
    // 1920 by 1080, not 1920 by 500. The region 10, 20, 30, 40 is passed on as given.
    EXPECT_EQ(agent->startScreenCap(1, 10, 20, 30, 40, 4000, 500, &buffer, &size), 0);
    // An assertion rather than an expectation, because the address is dereferenced just below.
    ASSERT_NE(buffer, 0u);
    // The size follows the replaced resolution: 1920 * 1080 = 2073600, where the requested one
    // would give 2000000.
    EXPECT_EQ(size, 1920u * 1080u);
    const auto* pixels = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(buffer));
    // Offset 1920 * 3 + 5 = 5765 is column 5 of row 3 only if rows are 1920 wide, so this also
    // proves the row length. The last argument is the capture type, 1.
    EXPECT_EQ(pixels[1920 * 3 + 5], grab::patternAt(5, 3, 1));
    // The pixels come back as an address in a 64-bit integer and belong to the caller, who
    // releases them with free. The cast through uintptr_t brings the number to pointer width
    // first.
    free(reinterpret_cast<void*>(static_cast<uintptr_t>(buffer)));
    const auto made = grab::captures();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].left, 10);
    EXPECT_EQ(made[0].bottom, 40);
    EXPECT_EQ(made[0].width, 1920);
    EXPECT_EQ(made[0].height, 1080);
    EXPECT_EQ(made[0].type, 1);
    EXPECT_TRUE(capture.contains("inappropriate resolution: 4000 * 500, use default 1920*1080", "tvhal_agent"));
    EXPECT_TRUE(capture.contains("zoom capture, count times: ", "tvhal_agent"));

    // A size that fits is kept; no TV HAL server is needed.
    disconnect();
    // 64 * 32 = 2048 is reported, so a fitting size is not rounded up to the default. The region
    // of -1 values is accepted as well.
    EXPECT_EQ(agent->startScreenCap(2, -1, -1, -1, -1, 64, 32, &buffer, &size), 0);
    EXPECT_EQ(size, 64u * 32u);
    free(reinterpret_cast<void*>(static_cast<uintptr_t>(buffer)));
    // Counts both captures of this test, since nothing has reset the record in between.
    EXPECT_EQ(grab::captures().size(), 2u);
}

TEST_F(ScreenCapture, NoSizePlaceABusyCaptureOrNoClientCapturesNothing) {
    // Both outputs start at 5, a value no path here writes, so an untouched output can be told
    // from one set to zero.
    uint64_t buffer = 5;
    uint32_t size = 5;
    EXPECT_EQ(agent->startScreenCap(1, 0, 0, 1, 1, 64, 64, &buffer, nullptr), 0);
    EXPECT_EQ(agent->startScreenCap(1, 0, 0, 1, 1, 64, 64, nullptr, &size), 0);
    // While the flag is set a call returns at once with 0 and leaves the outputs alone. It has to
    // be cleared again before the later cases, which expect the outputs to be written.
    tvhal_agent::TestPeer::setCaptureBusy(agent, true);
    EXPECT_EQ(agent->startScreenCap(1, 0, 0, 1, 1, 64, 64, &buffer, &size), 0);
    tvhal_agent::TestPeer::setCaptureBusy(agent, false);
    EXPECT_TRUE(grab::captures().empty());
    EXPECT_EQ(buffer, 5u);
    EXPECT_EQ(size, 5u);

    // Past the argument and busy checks the outputs are set to zero when no capture is made. The
    // return value is still 0, so a caller can tell only from the buffer and size that there are
    // no pixels.
    grab::setNoInstance(true);
    EXPECT_EQ(agent->startScreenCap(1, 0, 0, 1, 1, 64, 64, &buffer, &size), 0);
    EXPECT_EQ(buffer, 0u);
    EXPECT_EQ(size, 0u);
    grab::setNoInstance(false);
    grab::setFailing(true);
    EXPECT_EQ(agent->startScreenCap(1, 0, 0, 1, 1, 64, 64, &buffer, &size), 0);
    EXPECT_EQ(buffer, 0u);
    EXPECT_EQ(size, 0u);
    // The one recorded capture is the failing attempt: it reached the capture client, while the
    // case without an instance did not.
    EXPECT_EQ(grab::captures().size(), 1u);
}

TEST_F(AgentTest, AHistogramTheServerCouldNotTakeIsMarkedAndReportedWhateverCameBefore) {
    vpp_hist_param_s hist;
    // Fills the record with a known byte first, so that fields the copy skips can be told from
    // fields it writes.
    std::memset(&hist, 0x5a, sizeof hist);
    reply(120, "0, " + hexOf(1036, "01"));
    EXPECT_EQ(agent->getHistogram(&hist), 0);
    EXPECT_EQ(hist.sum, 0x01010101u);
    EXPECT_EQ(hist.gamma[63], 0x0101);
    EXPECT_EQ(hist.reserved[0], 0x5a);  // the bytes the library does not copy
    EXPECT_EQ(hist.bright[31], 0x01010101u);
    // The leading 1 is a failed result. None of the 02 bytes may arrive: sum becomes the mark
    // 1000000, and width still holds 0x01010101 from the good answer before.
    reply(120, "1, " + hexOf(1036, "02"));
    tvhost::log::Capture capture;
    EXPECT_EQ(agent->getHistogram(&hist), -1);
    EXPECT_EQ(hist.sum, 1000000u);
    EXPECT_EQ(hist.width, 0x01010101u);
    EXPECT_TRUE(capture.contains("] getHistogram failed", "tvhal_agent"));
    // The mark answers -1 even without a server.
    disconnect();
    EXPECT_EQ(agent->getHistogram(&hist), -1);

    // getVideoHistParam goes by the caller's own record: a sum of 1000000 gives -1 and a sum of 3
    // gives 0, both with the server disconnected.
    ve_hist_s video{1000000, 0, 0, 0};
    EXPECT_EQ(agent->getVideoHistParam(&video), -1);
    video.sum = 3;
    EXPECT_EQ(agent->getVideoHistParam(&video), 0);
}

// Values-if-ok and the other rules that look at the Result_hidl, against a failing one.
TEST_F(AgentTest, ResultsCountOnlyWhenTheServerSaysOk) {
    // The first number of a reply is the Result_hidl, where 0 is OK. With 1 the outputs keep 1 + 2
    // + 3 = 6; had they been copied, the sum would be 18. The return value is 0 either way, so it
    // does not show whether values arrived.
    reply(247, "1, 5, 6, 7");
    uint32_t f = 1, d = 2, p = 3;
    EXPECT_EQ(agent->QVL_HAL_ENERGY_GetPWMParameter(0, &f, &d, &p), 0);
    EXPECT_EQ(f + d + p, 6u);
    reply(247, "0, 5, 6, 7");
    EXPECT_EQ(agent->QVL_HAL_ENERGY_GetPWMParameter(0, &f, &d, &p), 0);
    EXPECT_EQ(f, 5u);
    EXPECT_EQ(p, 7u);

    reply(273, "1, 2");
    PANEL_MIRROR_MODE mode = PANEL_MIRROR_NONE;
    EXPECT_EQ(agent->QVL_HAL_PANEL_DisplayGetMirror(&mode), 0);
    EXPECT_EQ(mode, PANEL_MIRROR_NONE);
    reply(75, "1, 0102030405060708");
    vdin_vrr_info_t_hidl vrr{};
    agent->getVRRInfo(&vrr);
    EXPECT_EQ(vrr.status, 0u);
    reply(159, "1, 4");
    EXPECT_EQ(agent->getVideoResolutionToFmt(), 0);
    reply(159, "0, 4");
    EXPECT_EQ(agent->getVideoResolutionToFmt(), 4);
    reply(201, "1, \"x\"");
    // Starts as "abc" so that both wrong outcomes are visible: neither the server's "x" nor the
    // fallback "d" may be copied in on a failed result.
    char value[4] = "abc";
    char fallback[] = "d";
    EXPECT_EQ(agent->readProp("k", value, fallback), 0);
    EXPECT_STREQ(value, "abc");

    // Results the Part takes whatever the Result_hidl says.
    reply(267, "1, 3");
    EXPECT_EQ(agent->QVL_HAL_PANEL_GetFreerunVfreq(), PANEL_DISPLAY_FREERUN_VFREQ_hidl::VFREQ_120HZ);
    reply(13, "1, 5");
    EXPECT_EQ(agent->getCurrentSourceInputLock(), 5);
    reply(307, "1, 9");
    int inserted = 0;
    EXPECT_EQ(agent->zhal_cam_is_card_insert(1, &inserted), 0);
    EXPECT_EQ(inserted, 9);
    // 512 bytes fill the 256 entries of 16 bits. Unlike the three replies before it, this one is
    // dropped on a failed result: the entries stay 0 instead of 0x0101, and only the log tells, as
    // the call still returns 0.
    reply(161, "1, " + hexOf(512, "01"));
    uint16_t table[256] = {};
    tvhost::log::Capture capture;
    EXPECT_EQ(agent->Cpq_GetGamma(VPP_GAMMA_CURVE_DEFAULT, "n", table), 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_TRUE(capture.contains("] Cpq_GetGamma failed", "tvhal_agent"));
}

TEST_F(AgentTest, TheZeroRowsDropTheServersAnswerAndTheFreerunLineShowsTheValue) {
    // 77 is scripted so that a forwarded answer would be noticed. The 0 is not a constant of the
    // method, though: after the disconnect colorMatrixType gives -1.
    server->script(166, 77);
    EXPECT_EQ(agent->colorMatrixType(1), 0);
    server->script(171, 77);
    EXPECT_EQ(agent->getDlgStatus(), 0);
    server->script(194, 77);
    EXPECT_EQ(agent->tvWriteFile("/a", const_cast<char*>("v"), 1), 0);
    disconnect();
    EXPECT_EQ(agent->colorMatrixType(1), -1);
    tvhost::log::Capture capture;
    EXPECT_EQ(agent->QVL_HAL_PANEL_GetFreerunVfreq(), PANEL_DISPLAY_FREERUN_VFREQ_hidl::VFREQ_NONE);
    EXPECT_TRUE(capture.contains("] vfreq=8", "tvhal_agent"));
}

// SourceManager: a table of its rows against the journal, and its values without an agent.
struct SourceRow {
    // Turns the outcome into text, so that methods returning numbers, a record or nothing fit in
    // one table; void methods give "void".
    std::function<std::string(SourceManager&)> call;
    uint32_t code;           // 0: nothing reaches the server
    std::string arguments;
    // The text expected from a manager that has no agent; "-" leaves that half of the check out.
    std::string withoutAgent;
};

std::string text(int value) { return std::to_string(value); }

TEST_F(AgentTest, SourceManagerRowsReachTheJournalOrGiveTheirFixedValues) {
    // OpenTv has code 4. Its answer of 11 is not looked at in the loop but in the log check at the
    // end.
    server->script(4, 11);
    // The two DtvPlayingStatus rows share code 320 and differ in the number sent first: 9 to set,
    // with the value 2 as four bytes, low byte first, and 8 to get, with an empty vector.
    const std::vector<SourceRow> rows = {
            {[](SourceManager& m) { return text(m.OpenTv()); }, 4, "", "-"},
            {[](SourceManager& m) { return text(m.CloseTv()); }, 5, "", "-"},
            {[](SourceManager& m) { return text(m.OpenwindowsSizeThread()); }, 6, "", "-"},
            {[](SourceManager& m) { return text(m.StopTvLock()); }, 20, "", "0"},
            {[](SourceManager& m) { return text(m.IsDVISignal()); }, 18, "", "0"},
            {[](SourceManager& m) { return text(m.signalResumeDetect(3)); }, 179, "3", "0"},
            {[](SourceManager& m) { return text(m.signalPauseDetect()); }, 22, "", "0"},
            {[](SourceManager& m) { return text(m.signalPauseDetectAndStop()); }, 178, "", "0"},
            {[](SourceManager& m) { return text(m.KillMediaServerClient()); }, 21, "", "0"},
            {[](SourceManager& m) { return text(m.MediaServerClientIsExit()); }, 23, "", "0"},
            {[](SourceManager& m) { return text(m.getHDMIFrameRate()); }, 11, "", "0"},
            {[](SourceManager& m) { return text(m.getAllmMode()); }, 12, "", "0"},
            {[](SourceManager& m) { return text(m.getInputSourceIsHdmi()); }, 14, "", "0"},
            {[](SourceManager& m) { return text(m.getHdmiStableStatus()); }, 15, "", "0"},
            {[](SourceManager& m) { return text(m.canSwitchDlgAfterSwitchSource()); }, 26, "", "0"},
            {[](SourceManager& m) { return text(m.setDtvPlayingStatus(2)); }, 320, "9, [2 0 0 0]", "0"},
            {[](SourceManager& m) { return text(m.getDtvPlayingStatus()); }, 320, "8, []", "0"},
            {[](SourceManager& m) { return text(m.GetSourceConnectStatus(SOURCE_HDMI2)); }, 10, "6", "0"},
            {[](SourceManager& m) { return text(m.GetCurrentSourceInputLock()); }, 13, "", "-1"},
            {[](SourceManager& m) { return std::string(m.GetCurrentSignalInfo().fmt ? "set" : "zero"); }, 7, "", "zero"},
            {[](SourceManager& m) { return text(m.SetSourceSwitchInput(SOURCE_HDMI1)); }, 8, "5", "0"},
            {[](SourceManager& m) { return text(m.CloseSourceInput(SOURCE_DTV)); }, 9, "11", "0"},
            {[](SourceManager& m) { m.SetCurrentTransfSourceInputLock(SOURCE_AV1); return std::string("void"); }, 24, "1", "void"},
            {[](SourceManager& m) { m.setSourceStrWakeUp(true); return std::string("void"); }, 19, "true", "void"},
            {[](SourceManager& m) { m.setHdmiStableStatus(false); return std::string("void"); }, 16, "false", "void"},
            {[](SourceManager& m) { m.updateHdrGameModeStatus(true); return std::string("void"); }, 17, "true", "void"},
            {[](SourceManager& m) { m.onDynamicRangeChangeCallback(4); return std::string("void"); }, 25, "4", "void"},
            {[](SourceManager& m) { return text(m.GetCurrentWindowSource()); }, 0, "", "-1"},
            {[](SourceManager& m) { return text(m.GetCurrentTransfSourceInputLock()); }, 0, "", "-1"},
            {[](SourceManager& m) { return text(m.getCurrentSourceStsInfo(SOURCE_TV)); }, 0, "", "0"},
            {[](SourceManager& m) { return text(m.SwitchPort(TVIN_PORT_NULL)); }, 0, "", "0"},
            {[](SourceManager& m) { return text(m.Audio_DisConnectSource(SOURCE_TV)); }, 0, "", "0"},
            {[](SourceManager& m) { return text(m.InitAudioDefaultValue()); }, 0, "", "0"},
            {[](SourceManager& m) { return text(m.isSourceSwitching()); }, 0, "", "0"},
            {[](SourceManager& m) { return text(m.SetSource(SOURCE_TV)); }, 0, "", "0"},
            {[](SourceManager& m) { return text(m.getVideoDisplayStatus()); }, 0, "", "0"},
            {[](SourceManager& m) { m.check_dvi_signal(SOURCE_TV); return std::string("void"); }, 0, "", "void"},
            {[](SourceManager& m) { m.SetHdmiEdidPath(SOURCE_TV, "/p"); return std::string("void"); }, 0, "", "void"},
    };
    SourceManager* withAgent = tvhal_agent::TestPeer::sourceManagerWith(agent);
    SourceManager* without = tvhal_agent::TestPeer::sourceManagerWith(nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Cleared for each row, so that the entries read next come from this row's call alone.
        server->clearJournal();
        rows[i].call(*withAgent);
        const auto entries = journal();
        if (rows[i].code == 0) {
            EXPECT_TRUE(entries.empty());
        } else {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].code, rows[i].code);
            EXPECT_EQ(entries[0].arguments, rows[i].arguments);
        }
        if (rows[i].withoutAgent != "-") {
            EXPECT_EQ(rows[i].call(*without), rows[i].withoutAgent);
            // The journal has not been cleared since the call with an agent, so an unchanged size
            // means that the manager without one sent nothing.
            EXPECT_EQ(journal().size(), entries.size());
        }
    }
    // The logged three give the agent's result.
    tvhost::log::Capture capture;
    EXPECT_EQ(withAgent->OpenTv(), 11);
    const auto lines = capture.find("[OpenTv,", "zhalclient_SourceManager");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("], ret: 11."), std::string::npos);
    tvhal_agent::TestPeer::destroy(withAgent);
    tvhal_agent::TestPeer::destroy(without);
}

}  // namespace
}  // namespace tvhal_agent_test
