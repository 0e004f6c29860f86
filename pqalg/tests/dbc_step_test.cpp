// The per-frame step through the HAL trace: start delay, no-signal backlight, contrast stepping
// and its cadence, and the backlight dimming steps.
#include <metamap/record.h>

#include <cstring>

#include "alg_dbc_state.h"
#include "alg_dimming.h"
#include "alg_hdr_so.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using pqalg_test::setPdimCurve;
using zhal_sim::Call;

// Drives whole frames through alg_dbc_step and judges them mainly by the simulated HAL's record of
// writes, so a frame that should stay silent is checked by an empty list.
class DbcStep : public EngineTest {};

TEST_F(DbcStep, StartDelayHoldsTheFirstWritesUnlessInFactoryMode) {
    dbc_constant.u16_start_d = 5;
    gt_ctrl_flag.e_dbc_switch = 0;
    feedFrame(oneBin(16), 128);
    // With a delay of 5, frames 1 to 4 must write nothing and leave g_dbc_started false; the fifth
    // call, after the loop, sets it and writes the duty in that same frame.
    for (int frame = 1; frame < 5; ++frame) {
        alg_dbc_step();
        ASSERT_TRUE(zhal_sim::writes().empty()) << "frame " << frame;
        EXPECT_FALSE(g_dbc_started);
    }
    alg_dbc_step();
    EXPECT_TRUE(g_dbc_started);
    EXPECT_FALSE(zhal_sim::writes(Call::SetDimmingDuty).empty());
}

TEST_F(DbcStep, FactoryModeSkipsTheStartDelay) {
    alg_set_p_mode(1);
    alg_dbc_step();
    EXPECT_TRUE(g_dbc_started);
    // Factory mode disables DBC: the disabled path aims at the maximum and takes one step.
    EXPECT_EQ(dbc_runtime.ui1_backlight_cur, 255);
    EXPECT_EQ(values(Call::SetDimmingDuty), std::vector<int>{1});
}

TEST_F(DbcStep, NoSignalBacklightAfter50FramesOr300DuringAChannelChange) {
    // A delay of 1 is over within the first frame, so the silence checked below comes from the
    // no-signal wait and not from the start delay.
    dbc_constant.u16_start_d = 1;
    alg_set_dbc_inputsource(15);
    alg_set_dbc_video_status(0);
    g_signal_connect = false;
    g_no_signal_backlight = 150;  // out of range: replaced by 11
    for (bool channel_change : {false, true}) {
        SCOPED_TRACE(channel_change);
        // The wait is counted in a global, so each pass has to start it from 0; the loop then runs
        // 49 or 299 frames, one short of the limit.
        g_no_signal_cnt = 0;
        alg_dbc_set_change_channel_flag(channel_change);
        alg_dbc_set_change_channel_flag(channel_change);  // the first update after start is skipped
        zhal_sim::clearWrites();
        int needed = channel_change ? 300 : 50;
        for (int frame = 1; frame < needed; ++frame) alg_dbc_step();
        EXPECT_TRUE(zhal_sim::writes(Call::SetDimmingDuty).empty());
        alg_dbc_step();
        EXPECT_EQ(dbc_runtime.ui1_contrast_cur, 128);
        // The curve points lie 25 apart from 0 to 100, so 11 falls on the first segment: 10 + (64
        // - 10) * 11 / 25 = 33.76, cut to 33.
        EXPECT_EQ(dbc_runtime.ui1_backlight_cur, 33) << "reg(11) on 10, 64, 128, 192, 255";
        EXPECT_EQ(g_no_signal_backlight, 11);
        EXPECT_EQ(zhal_sim::writes(Call::SetDimmingDuty).size(), 1u);
        EXPECT_EQ(zhal_sim::writes(Call::SetContrast).size(), 1u);
    }
}

class ContrastStep : public EngineTest {
protected:
    // Returns only the contrast values written in these frames, as the trace is cleared first; the
    // contrast reached and the cadence counters carry over from one run to the next.
    std::vector<int> run(int frames) {
        zhal_sim::clearWrites();
        for (int f = 0; f < frames; ++f) alg_dbc_contrast_step(&dbc_runtime);
        return values(Call::SetContrast);
    }
};

TEST_F(ContrastStep, StepOfThreeCoversSevenInThreeFrames) {
    dbc_runtime.ui1_contrast_pre = 100;
    dbc_runtime.ui1_contrast_cur = 107;
    gt_dbc_sync_arg.ui1_contrast_step = 3;
    // 100 goes to 103 and 106; a third full step would give 109, past the target, so it is cut to
    // 107.
    EXPECT_EQ(run(3), (std::vector<int>{103, 106, 107}));
    EXPECT_EQ(run(2), (std::vector<int>{107})) << "the equal case writes once, then stays silent";
    g_contrast_ui_changed = true;
    EXPECT_EQ(run(1), (std::vector<int>{107})) << "until the UI contrast changes";
    dbc_runtime.ui1_contrast_cur = 99;
    EXPECT_EQ(run(4), (std::vector<int>{104, 101, 99, 99})) << "the last step stops at the target, written once more";
}

TEST_F(ContrastStep, CadenceRunOnePauseTwoStepsOneFrameInThree) {
    dbc_runtime.ui1_contrast_pre = 100;
    dbc_runtime.ui1_contrast_cur = 200;
    // One step and two pause frames make a period of three. The target is 100 away, so the silent
    // frames come from the pause and not from having arrived.
    gt_dbc_sync_arg.ui1_contrast_run = 1;
    gt_dbc_sync_arg.ui1_contrast_pause = 2;
    std::vector<int> written;
    for (int f = 0; f < 3; ++f) {
        zhal_sim::clearWrites();
        alg_dbc_contrast_step(&dbc_runtime);
        written.push_back(static_cast<int>(zhal_sim::writes(Call::SetContrast).size()));
    }
    EXPECT_EQ(written, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_pause, 0) << "the period ended: back to run 1, pause 0";
    // alg_dbc_scene_change_proc picks a cadence from the distances only while this flag is set, so
    // the step has to raise it when the period ends.
    EXPECT_EQ(gt_dbc_sync_arg.b_sync_ready, 1);
}

TEST_F(ContrastStep, ShorterPauseMidPeriodDoesNotFreezeStepping) {
    dbc_runtime.ui1_contrast_pre = 100;
    dbc_runtime.ui1_contrast_cur = 200;
    gt_dbc_sync_arg.ui1_contrast_run = 1;
    gt_dbc_sync_arg.ui1_contrast_pause = 3;
    // Run 1 and pause 3 make a period of four frames, so three leave the pause counter part way,
    // already above the 0 set next; the period must end on passing the limit too, not only on
    // matching it.
    run(3);  // one step, two pause frames
    // A fast contrast decrease resets the cadence to run 1, pause 0 in the middle of the pause.
    gt_dbc_sync_arg.ui1_contrast_pause = 0;
    EXPECT_FALSE(run(3).empty()) << "with an equality test the pause counter would have to wrap first";
}

class Dimming : public EngineTest {
protected:
    // Gives the targets for backlight b, PWM first and analog second. A failed call is recorded
    // but does not stop the test, so both values start at 0.
    static std::pair<int, int> mix(uint8_t b) {
        uint8_t p = 0, a = 0;
        EXPECT_EQ(alg_dbc_get_mix_dimming_target(b, &p, &a), 0);
        return {p, a};
    }
};

TEST_F(Dimming, DefaultMixCurveIsPwmOnlyWithAnalogAt128) {
    for (int b = 0; b <= 255; ++b) {
        auto pa = mix(static_cast<uint8_t>(b));
        ASSERT_EQ(pa.first, b);
        ASSERT_EQ(pa.second, 128);
    }
    EXPECT_EQ(alg_dbc_get_mix_dimming_target(1, nullptr, nullptr), 1);
}

TEST_F(Dimming, VersionThreeScalesTheAnalogValueAroundTheCorner) {
    dbc_constant.u16_config_version = 3;
    dbc_ui_value.b_mix_dimming = true;
    mab_ap = 255;
    dbc_constant.ui1_adim_corner = 200;
    EXPECT_EQ(mix(100).second, 180);
    // This 0 stays in force to the end of the test: version 3 lifts the result to 1, version 2
    // passes 0 through, and with the 12V flag set the same request gives 25.
    mab_a_2d = 0;
    EXPECT_EQ(mix(100).second, 1);
    dbc_constant.u16_config_version = 2;
    EXPECT_EQ(mix(100).second, 0) << "version 2 is not scaled";
    mab_Power_12V_flag = 1;
    tvhost::log::Capture log;
    EXPECT_EQ(mix(100).second, 25);
    EXPECT_TRUE(log.contains("eGpioStatus != mab_Power_12V_flag"));
}

TEST_F(Dimming, DimmingDownLowersTheAnalogValueFirstAndBrighteningThePwmValue) {
    struct Case {
        const char *name;
        uint8_t pdim, pdim_target, adim, adim_target;
        // Each entry is target:value, where target 0 is the PWM duty and 1 the analog one.
        std::vector<std::string> trace;
    } cases[] = {
        // Analog 129, 128; found there: rewritten once and the turn passes; PWM 199, 198, rewritten once.
        {"down", 200, 198, 130, 128, {"1:129", "1:128", "1:128", "0:199", "0:198", "0:198"}},
        // PWM 199, 200, rewritten once as the turn passes in the same frame; then analog 129, 130.
        {"up", 198, 200, 128, 130, {"0:199", "0:200", "0:200", "1:129", "1:130", "1:130"}},
    };
    mab_mix_adjust_en = 1;
    mab_version = 2;  // a fixed step of 1
    alg_mix_dimming &m = gt_mix_dimming;
    for (const Case &c : cases) {
        zhal_sim::clearWrites();
        // The turn flags and the mix values are globals that the previous case moved on, so each
        // case sets them all again.
        b_pdim_turn = true;
        b_adim_turn = true;
        m.ui1_pdim_pre = c.pdim;
        m.ui1_pdim_target = c.pdim_target;
        m.ui1_adim_pre = c.adim;
        m.ui1_adim_target = c.adim_target;
        std::vector<std::string> trace;
        for (int f = 0; f < 6; ++f) alg_dbc_mix_adjust_backlight(&dbc_runtime);
        for (const auto &w : zhal_sim::writes(Call::SetDimmingDuty)) trace.push_back(std::to_string(w.target) + ":" + std::to_string(w.value));
        EXPECT_EQ(trace, c.trace) << c.name;
    }
}

TEST_F(Dimming, BacklightCadenceRunThreePauseTwo) {
    dbc_runtime.ui1_backlight_pre = 100;
    dbc_runtime.ui1_backlight_cur = 200;
    gt_dbc_sync_arg.ui1_dim_run = 3;
    gt_dbc_sync_arg.ui1_dim_pause = 2;
    // Cleared first, so that the 1 read at the end shows that the finished period raised it.
    gt_dbc_sync_arg.b_sync_ready = 0;
    std::vector<int> written;
    for (int f = 0; f < 6; ++f) {
        zhal_sim::clearWrites();
        alg_dbc_adjust_backlight(&dbc_runtime);
        written.push_back(static_cast<int>(zhal_sim::writes(Call::SetDimmingDuty).size()));
    }
    // Three steps and two pauses fill the period; the cadence then falls back to run 1, pause 0,
    // which is why the sixth frame steps again.
    EXPECT_EQ(written, (std::vector<int>{1, 1, 1, 0, 0, 1}));
    EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_run, 1);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_pause, 0);
    EXPECT_EQ(gt_dbc_sync_arg.b_sync_ready, 1);
}

TEST_F(Dimming, DutyRecordsCarryTheCurveTheKindAndZeros) {
    setPdimCurve({10, 64, 128, 192, 255});
    alg_dbc_set_backlight_pdim(187);
    alg_dimming_set_adim(99);
    auto writes = zhal_sim::writes(Call::SetDimmingDuty);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].text(), "duty mode=0 val=187 pts=10,64,128,192,255 kind=2");
    // The analog record has its own five points; setPdimCurve changes those of the PWM record.
    EXPECT_EQ(writes[1].text(), "duty mode=1 val=99 pts=56,95,140,192,255 kind=2");
    for (const auto &w : writes) {
        ASSERT_EQ(w.bytes.size(), 26u);
        for (size_t i = 7; i < 26; ++i) EXPECT_EQ(w.bytes[i], 0);
    }
}

TEST_F(Dimming, DolbyWithoutHalSupportHoldsUntilModeSixteen) {
    mab_mix_adjust_en = 1;
    b_dolby_backlight_support = false;
    gt_mix_dimming.ui1_pdim_pre = 150;
    gt_mix_dimming.ui1_adim_pre = 90;
    alg_dbc_ctrl_state(15);
    for (int f = 0; f < 3; ++f) {
        alg_dbc_mix_adjust_backlight(&dbc_runtime);
        alg_dbc_adjust_backlight(&dbc_runtime);
    }
    EXPECT_TRUE(zhal_sim::writes().empty());
    alg_dbc_ctrl_state(16);
    // The targets equal the values held through mode 15, so the writes that follow restore these
    // levels, PWM first, and do not move towards new ones.
    gt_mix_dimming.ui1_pdim_target = 150;
    gt_mix_dimming.ui1_adim_target = 90;
    alg_dbc_mix_adjust_backlight(&dbc_runtime);
    auto writes = zhal_sim::writes(Call::SetDimmingDuty);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0].text().substr(0, 17), "duty mode=0 val=1");
    EXPECT_EQ(writes[0].value, 150);
    EXPECT_EQ(writes[1].target, 1u);
    EXPECT_EQ(writes[1].value, 90);
    EXPECT_EQ(g_dolby_exit_pending, 0);
}

TEST_F(Dimming, SmartQBoostScalesAboveTheFullScaleValue) {
    b_backlight_is_boost = true;
    dbc_constant.u16_config_version = 7;
    dbc_ui_value.b_mix_dimming = true;
    setPdimCurve({0, 35, 70, 105, 140});  // reg(100) = 140, within the group's limit
    // 161 is 115 percent of the curve's top, 140, and 140 * 115 / 100 gives 161 again, so a value
    // above the curve's end is carried through and not cut to 140.
    alg_dbc_update_smartq_backlight(161);
    EXPECT_EQ(dbc_runtime.ui1_backlight_cur, 161) << "ratio and gain 115";
    alg_dbc_update_smartq_backlight(0);
    EXPECT_EQ(dbc_runtime.ui1_backlight_cur, 1) << "0 is taken as 1";
}

TEST_F(Dimming, PowerUpStartPointsAndBoostSwitch) {
    mab_mix_adjust_en = 1;
    mab_po_up_p = 56;
    mab_po_up_a = 255;
    alg_dbc_power_up_dimming_init();
    EXPECT_EQ(gt_mix_dimming.ui1_pdim_pre, 56);
    EXPECT_EQ(gt_mix_dimming.ui1_adim_pre, 255);
    // The single backlight value starts from the PWM point, 56, and not from the analog 255.
    EXPECT_EQ(dbc_runtime.ui1_backlight_pre, 56);
    EXPECT_TRUE(zhal_sim::writes().empty()) << "nothing is written at power-up";
    dbc_constant.u16_config_version = 5;
    metamap_sim::reset();
    alg_hdr_map_so();
    // Drops the calls recorded so far, so the comparison below sees just the one made by
    // alg_dbc_boost_init.
    metamap_sim::reset();
    alg_dbc_boost_init();
    EXPECT_TRUE(b_backlight_is_boost);
    EXPECT_EQ(metamap_sim::calls("fpi_mataData_mapping_set_hardward_info"),
              std::vector<std::string>{"fpi_mataData_mapping_set_hardward_info(0,1)"});
    auto props = zutils_sim::pq::writes();
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0].id, 3);
    EXPECT_EQ(props[0].data, std::vector<uint8_t>{1});
}

}  // namespace
