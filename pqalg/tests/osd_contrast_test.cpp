// OSD contrast, the local-dimming halo adjust and the suspend monitor.
#include <log/log_capture.h>
#include <zutils/zutils_sim.h>

#include <array>
#include <vector>

#include "alg_config.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dimming.h"
#include "alg_osd_contrast.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using zhal_sim::Call;

namespace pq = zutils_sim::pq;

// These tests put the engine's global inputs into a chosen state, call one of its per-cycle
// functions, and compare the result with the globals and with the writes the simulated HAL and PQ
// service recorded. OSD contrast goes from a configured value to a UI value, then through a curve
// to a register that is approached in steps. The halo adjust turns OSD pixel counts into a share
// flag. The suspend monitor picks up a stored request and turns it into backlight duties. Recorded
// writes accumulate within a test until they are cleared, so later expectations often include
// earlier writes.
class OsdContrast : public EngineTest {};

// A configured value from 11 to 49 is taken when video is present and the mode is HDR or Dolby; if
// either condition fails, the neutral 50 is used instead. The rows at 10 and 50 sit just outside
// both ends of that range and leave the input alone.
TEST_F(OsdContrast, SelectionTakesOsdBlCorrectForHdrVideoOnly) {
    const struct {
        const char *what;
        int32_t configured;
        int32_t video_status;
        uint32_t mode;  // control mode: 2 HDR, 15 Dolby, 3 neither
        int32_t expected;
    } cases[] = {
        {"30 with HDR", 30, 1, 2, 30},     {"30 with Dolby", 30, 1, 15, 30}, {"30 without HDR", 30, 1, 3, 50},
        {"30 without video", 30, 0, 2, 50}, {"11 with HDR", 11, 1, 2, 11},    {"49 with HDR", 49, 1, 2, 49},
        {"60 changes nothing", 60, 1, 2, 77}, {"50 changes nothing", 50, 1, 2, 77},
        {"10 changes nothing", 10, 1, 2, 77},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        // The control mode outlives a loop pass, because the fixture is set up once per test.
        // Modes 3 and 16 go first so that "30 without HDR", which follows the Dolby row, can
        // really fall back to 50.
        alg_dbc_ctrl_state(3);
        alg_dbc_ctrl_state(16);
        alg_dbc_ctrl_state(c.mode);
        g_config_ini.osd_contrast = c.configured;
        alg_set_dbc_video_status(c.video_status);
        // 77 is neither a configured value nor the fallback 50, so finding it afterwards proves
        // that the handler wrote nothing.
        g_dbc_input_param.osd_contrast = 77;
        alg_osd_contrast_handle();
        EXPECT_EQ(g_dbc_input_param.osd_contrast, c.expected);
    }
}

TEST_F(OsdContrast, UiValuesAndTheirRegisterCurve) {
    const struct {
        int32_t ui;
        // UI 60 lies 10 steps into the segment from 50 to 75, which runs from 128 to 192: 128 + 10
        // * 64 / 25 = 153.6, cut to 153. UI 150 is capped to 100 when it is read, so the curve
        // never sees it.
        uint8_t read, reg;
    } cases[] = {{0, 0, 0}, {25, 25, 64}, {50, 50, 128}, {60, 60, 153}, {100, 100, 255}, {150, 100, 255}};
    for (auto c : cases) {
        g_dbc_input_param.osd_contrast = c.ui;
        EXPECT_EQ(alg_get_ui_osd_contrast(), c.read) << c.ui;
        EXPECT_EQ(alg_dbc_get_osd_contrast_reg(alg_get_ui_osd_contrast()), c.reg) << c.ui;
    }
}

// From the start value 128 towards UI 100 (255) by 4: 32 stepping frames, the last shortened.
TEST_F(OsdContrast, StepsOnTheContrastCadence) {
    g_dbc_input_param.osd_contrast = 100;
    // Of the 34 calls, 31 write full steps from 132 to 252, one writes the shortened step to 255
    // and one repeats 255. The last is already silent, which is why 33 writes are expected.
    for (int frame = 0; frame < 34; ++frame) alg_dbc_osd_contrast_proc();
    std::vector<int> expected;
    for (int v = 132; v <= 252; v += 4) expected.push_back(v);
    expected.push_back(255);
    expected.push_back(255);  // found at the target: written once more
    EXPECT_EQ(values(Call::SetOsdInfo), expected);
    EXPECT_EQ(expected.size(), 33u);
    for (int frame = 0; frame < 5; ++frame) alg_dbc_osd_contrast_proc();
    EXPECT_EQ(values(Call::SetOsdInfo).size(), 33u) << "then silent";

    // Back down at run 1, pause 1 (the contrast cadence): one write every other frame.
    zhal_sim::clearWrites();
    // The target drops to 128 while the register stands at 255, so the first step down gives 251.
    // The second call falls into the pause and writes nothing.
    g_dbc_input_param.osd_contrast = 50;
    gt_dbc_sync_arg.ui1_contrast_run = 1;
    gt_dbc_sync_arg.ui1_contrast_pause = 1;
    alg_dbc_osd_contrast_proc();
    alg_dbc_osd_contrast_proc();
    EXPECT_EQ(values(Call::SetOsdInfo), std::vector<int>{251});
    alg_osd_contrast_realtime(0, 0, 1);  // step 0 counts as 1
    alg_dbc_osd_contrast_proc();
    EXPECT_EQ(values(Call::SetOsdInfo), (std::vector<int>{251, 250}));
}

TEST_F(OsdContrast, RealTimeModeWritesTheTargetAtOnce) {
    // The register starts at the value the default UI setting asks for, so this call must stay
    // silent; otherwise the single 255 expected below would not stand alone.
    alg_dbc_osd_contrast_proc();
    EXPECT_TRUE(zhal_sim::writes(Call::SetOsdInfo).empty()) << "128 already";
    alg_osd_contrast_realtime(1, 2, 5);
    EXPECT_EQ(dbc_osd_contrast_period_ms(), 50u);
    // Mode 1 goes from 128 to 255 in one write, without the steps of 4. The second call adds
    // nothing, unlike the stepping mode, which repeats the target once.
    g_dbc_input_param.osd_contrast = 100;
    alg_dbc_osd_contrast_proc();
    alg_dbc_osd_contrast_proc();
    EXPECT_EQ(values(Call::SetOsdInfo), std::vector<int>{255});
    alg_osd_contrast_realtime(2, 2, 1);  // mode 2: the writer is bypassed
    // Moving the UI to 0 gives the writer a new target, so the unchanged list shows the bypass and
    // not just a lack of work.
    g_dbc_input_param.osd_contrast = 0;
    alg_dbc_osd_contrast_proc();
    EXPECT_EQ(values(Call::SetOsdInfo), std::vector<int>{255});
}

// Returns the payloads of PQ writes with id 14, oldest first. Nothing clears them during the halo
// test, so its counts run from the start of that test.
std::vector<std::vector<uint8_t>> shareFlagsSent() {
    std::vector<std::vector<uint8_t>> sent;
    for (const auto &w : pq::writes()) {
        if (w.id == 14) sent.push_back(w.data);
    }
    return sent;
}

// The OSD is asked once every 51 cycles; 35 % of the full-screen pixels counts as shown.
TEST_F(OsdContrast, HaloAdjustOnQx5bSetsTheOsdShareFlagOnAChange) {
    g_config_ini.kestrin_qx5b = true;
    // The answer is two 32-bit words, full-screen pixels first and shown pixels second. It is a
    // standing default, so one setting serves the query at cycle 51 and the next one 51 cycles
    // later.
    auto osd = [](uint32_t full, uint32_t shown) {
        zhal_sim::setDefault(Call::GetOsdPixelInfo, 0, zhal_sim::bytesOf(std::array<uint32_t, 2>{full, shown}));
    };
    // Only the answer of the last call is returned, so each expectation below judges the final
    // cycle of its batch.
    auto cycles = [](int n) {
        bool last = false;
        for (int k = 0; k < n; ++k) last = alg_dbc_set_ldm_halo_adjust();
        return last;
    };
    osd(1000, 350);
    // Fifty cycles stop just before the first query. Every later batch of 51 therefore ends
    // exactly on a query, and its result is that of the fresh pixel counts.
    EXPECT_FALSE(cycles(50));
    EXPECT_EQ(zhal_sim::calls(Call::GetOsdPixelInfo), 0);
    EXPECT_TRUE(cycles(1));
    EXPECT_EQ(zhal_sim::calls(Call::GetOsdPixelInfo), 1);
    EXPECT_EQ(shareFlagsSent(), (std::vector<std::vector<uint8_t>>{{1}}));
    EXPECT_TRUE(cycles(51));
    EXPECT_EQ(shareFlagsSent().size(), 1u) << "no change, no send";
    osd(1000, 349);
    EXPECT_FALSE(cycles(51)) << "34.9 %";
    EXPECT_EQ(shareFlagsSent().back(), std::vector<uint8_t>{0});
    // With a full-screen count of 0 there is no share to work out and the answer is false. The
    // flag was already 0, so nothing is sent, and the same holds for the failed query that
    // follows.
    osd(0, 0);
    EXPECT_FALSE(cycles(51));
    zhal_sim::setDefault(Call::GetOsdPixelInfo, -1);
    tvhost::log::Capture log;
    EXPECT_FALSE(cycles(51));
    EXPECT_TRUE(log.contains("zhal_video_get_osd_pixel_info not success!!"));
    EXPECT_EQ(shareFlagsSent().size(), 2u);

    g_config_ini.kestrin_qx5b = false;
    int asked = zhal_sim::calls(Call::GetOsdPixelInfo);
    // 120 cycles span two query periods of 51, so a query that did not depend on QX5B would show
    // up here.
    EXPECT_FALSE(cycles(120));
    EXPECT_EQ(zhal_sim::calls(Call::GetOsdPixelInfo), asked) << "without QX5B nothing is asked";
}

TEST_F(OsdContrast, OsdShownWhenBothCountsAreNonZero) {
    const struct {
        int32_t result;
        uint32_t full, shown;
        bool shown_answer;
    } cases[] = {{0, 100, 1, true}, {0, 100, 0, false}, {0, 0, 5, false}, {-1, 100, 50, false}};
    for (auto c : cases) {
        // Each case scripts the answer for its own call. There is no 51-cycle wait and no 35 %
        // threshold here: 1 pixel of 100 is enough. The -1 row has counts that would mean shown,
        // so it proves that the result code is checked first.
        zhal_sim::script(Call::GetOsdPixelInfo, c.result, zhal_sim::bytesOf(std::array<uint32_t, 2>{c.full, c.shown}));
        EXPECT_EQ(alg_dbc_is_osd_shown(), c.shown_answer) << c.full << "/" << c.shown;
    }
}

class SuspendMonitor : public EngineTest {};

TEST_F(SuspendMonitor, NothingIsRequestedAtStart) {
    EXPECT_EQ(suspend_flag_for_dbc, SUSPEND_NONE);
    alg_dbc_suspend_monitor();
    EXPECT_TRUE(zhal_sim::writes().empty());
    EXPECT_FALSE(bBacklightOff);
}

TEST_F(SuspendMonitor, ResumeWithPwmOnlyDimmingWrites77Once) {
    // Setting the flag only stores a request, 1 for resume and 0 for suspend; the duty is written
    // when the monitor runs.
    alg_set_dbc_str_onoff(1);
    alg_dbc_suspend_monitor();
    EXPECT_EQ(values(Call::SetDimmingDuty), std::vector<int>{77});
    EXPECT_EQ(zhal_sim::writes(Call::SetDimmingDuty)[0].target, 0u) << "PWM";
    // All three remembered values take the 77, the analog one too, although only PWM was written.
    EXPECT_EQ(dbc_runtime.ui1_backlight_pre, 77);
    EXPECT_EQ(gt_mix_dimming.ui1_pdim_pre, 77);
    EXPECT_EQ(gt_mix_dimming.ui1_adim_pre, 77);
    EXPECT_FALSE(bBacklightOff);
    EXPECT_EQ(suspend_flag_for_dbc, SUSPEND_HANDLED);
    alg_dbc_suspend_monitor();
    alg_set_dbc_str_onoff(1);  // the same request again is no change
    alg_dbc_suspend_monitor();
    EXPECT_EQ(values(Call::SetDimmingDuty).size(), 1u);
}

TEST_F(SuspendMonitor, SuspendWithMixedDimmingWritesAnalogThenPwmZero) {
    mab_mix_adjust_en = 1;
    // These two start opposite to what is expected after the suspend, so the later checks fail if
    // the monitor leaves them alone.
    g_dolby_exit_pending = 1;
    b_pdim_turn = false;
    alg_set_dbc_str_onoff(0);
    alg_dbc_suspend_monitor();
    auto duties = zhal_sim::writes(Call::SetDimmingDuty);
    ASSERT_EQ(duties.size(), 2u);
    EXPECT_EQ(duties[0].text(), "duty mode=1 val=0 pts=56,95,140,192,255 kind=2");
    EXPECT_EQ(duties[1].target, 0u);
    EXPECT_EQ(duties[1].value, 0);
    EXPECT_TRUE(bBacklightOff);
    EXPECT_EQ(g_dolby_exit_pending, 0);
    EXPECT_TRUE(b_pdim_turn && b_adim_turn);
    // The suspend duties have to be dropped first, because the next check requires that the step
    // writes nothing at all.
    zhal_sim::clearWrites();
    alg_dbc_step();
    EXPECT_TRUE(zhal_sim::writes().empty()) << "no step while the backlight is off";

    alg_set_dbc_str_onoff(1);
    alg_dbc_suspend_monitor();
    duties = zhal_sim::writes(Call::SetDimmingDuty);
    ASSERT_EQ(duties.size(), 2u) << "resume: analog 77, then PWM 77";
    EXPECT_EQ(duties[0].target, 1u);
    EXPECT_EQ(duties[0].value, 77);
    EXPECT_EQ(duties[1].target, 0u);
    EXPECT_EQ(duties[1].value, 77);
    // Unlike the PWM-only resume, the remembered values do not stay at the 77 just written.
    EXPECT_EQ(gt_mix_dimming.ui1_pdim_pre, 56) << "the power-up start points were taken again";
    EXPECT_EQ(gt_mix_dimming.ui1_adim_pre, 255);
}

TEST_F(SuspendMonitor, ResumeWhileTheDolbyBacklightIsHeldWrites255) {
    // Mode 15 must be active before the monitor runs, since it changes the resume duty from 77 to
    // 255; the remembered backlight follows the value written.
    alg_dbc_ctrl_state(15);
    alg_set_dbc_str_onoff(1);
    alg_dbc_suspend_monitor();
    EXPECT_EQ(values(Call::SetDimmingDuty), std::vector<int>{255});
    EXPECT_EQ(dbc_runtime.ui1_backlight_pre, 255);
}

// A request that arrives while the monitor applies the last one is taken by the next cycle.
TEST_F(SuspendMonitor, ARequestArrivingDuringTheLastOneIsNotLost) {
    alg_set_dbc_str_onoff(1);
    bool asked = false;
    // The listener runs inside the HAL write, so the suspend request lands while the monitor is
    // still busy with the resume. The guard lets it ask once, however many writes follow.
    zhal_sim::setWriteListener([&](const zhal_sim::Write &) {
        if (asked) return;
        asked = true;
        alg_set_dbc_str_onoff(0);  // the set suspends while the resume is written
    });
    alg_dbc_suspend_monitor();
    zhal_sim::setWriteListener(nullptr);
    // The monitor must not mark the request as handled after its write, or the suspend would be
    // lost. The first pass still ends as a resume, with the backlight on, and the second pass
    // writes the 0.
    EXPECT_EQ(suspend_flag_for_dbc, SUSPEND_REQUESTED);
    EXPECT_FALSE(bBacklightOff);
    alg_dbc_suspend_monitor();
    EXPECT_EQ(values(Call::SetDimmingDuty), (std::vector<int>{77, 0}));
    EXPECT_TRUE(bBacklightOff);
}

}  // namespace
