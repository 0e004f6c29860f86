// Overdrive protection and the disabled path's backlight: the protection level per 80-sample
// period by VERSION, the hold, the restart, and the fixed, HDR, factory and warm-up backlight.
#include <log/log_capture.h>
#include <zutils/zutils_sim.h>

#include <vector>

#include "alg_dbc_state.h"
#include "alg_dimming.h"
#include "alg_overdrive.h"
#include "engine_fixture.h"
#include "user_timer.h"

namespace {

using pqalg_test::EngineTest;
using pqalg_test::setPdimCurve;
using zhal_sim::Call;

constexpr int kPeriod = 80;

// VERSION 6 with mixed dimming off maps UI 100 to 142: the ring starts at samples of 100.
class Overdrive : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dbc_constant.u16_config_version = 6;
        dbc_ui_value.ui_backlight = 100;
    }

    // Runs `periods` periods at a constant target and answers the level after each.
    static std::vector<int> run(uint8_t target, int periods) {
        std::vector<int> levels;
        for (int p = 0; p < periods; ++p) {
            for (int k = 0; k < kPeriod; ++k) {
                dbc_runtime.ui1_backlight_cur = target;
                overdriver_protect(&dbc_runtime);
            }
            levels.push_back(dbc_runtime.little_period_count);
        }
        return levels;
    }

    static std::vector<int> ramp(int from, int step, int count) {
        std::vector<int> v;
        for (int k = 0; k < count; ++k) v.push_back(from + step * k);
        return v;
    }
};

TEST_F(Overdrive, ConstantTarget142NeverRaisesTheLevel) {
    EXPECT_EQ(run(142, 200), std::vector<int>(200, 0));
    EXPECT_EQ(g_od_stats.bkaver_now, 100) << "142 counts as 100";
    EXPECT_EQ(dbc_runtime.long_period_count, 0);
}

// Samples of 179 against a ring of 100s. 12section_OD (5 * 10section + now > 696 while fewer than
// 5760 samples) sets first, at the fourth period end (10section 105); section_OD follows at the
// sixth, when the last six periods average 179. From then on one level per period, up to 33.
TEST_F(Overdrive, ConstantTarget255RaisesOneLevelPerPeriodUpTo33) {
    std::vector<int> levels = run(255, 3);
    EXPECT_EQ(levels, std::vector<int>(3, 0));
    EXPECT_FALSE(g_od_stats.od_flags[OD_FLAG_S12]);
    levels = run(255, 1);
    EXPECT_EQ(levels, std::vector<int>{1});
    EXPECT_TRUE(g_od_stats.od_flags[OD_FLAG_S12]);
    EXPECT_EQ(g_od_stats.section[OD_S10], 105u);
    EXPECT_FALSE(g_od_stats.od_flags[OD_FLAG_S1]);
    levels = run(255, 1);
    EXPECT_FALSE(g_od_stats.od_flags[OD_FLAG_S1]) << "the last six periods average 165";
    levels = run(255, 1);
    EXPECT_TRUE(g_od_stats.od_flags[OD_FLAG_S1]);
    EXPECT_EQ(g_od_stats.section[OD_S1], 179u);
    EXPECT_EQ(g_od_stats.bkaver_now, 179);
    EXPECT_EQ(levels, std::vector<int>{3});
    std::vector<int> expected = ramp(4, 1, 30);  // periods 7 to 36
    std::vector<int> held(10, 33);
    expected.insert(expected.end(), held.begin(), held.end());
    EXPECT_EQ(run(255, 40), expected);
}

// From a ring filled at UI 0 the long averages stay low: the first flag is section_OD, at the
// first period end whose last six periods average above 178 (the sixth), then one level a period.
TEST_F(Overdrive, FromUiZeroTheFirstRiseIsWhenTheLastSixPeriodsExceed178) {
    dbc_ui_value.ui_backlight = 0;
    std::vector<int> levels = run(255, 5);
    EXPECT_EQ(levels, std::vector<int>(5, 0));
    const uint32_t fill = g_od_stats.od_period_sums[OD_RING_PERIODS - 1];  // never overwritten yet
    EXPECT_LT(fill, 80u * 20) << "UI 0 fills the ring with low sums";
    EXPECT_EQ(g_od_stats.section[OD_S1], (5u * 80 * 179 + fill) / 480);
    EXPECT_FALSE(g_od_stats.od_flags[OD_FLAG_S1]);
    levels = run(255, 1);
    EXPECT_TRUE(g_od_stats.od_flags[OD_FLAG_S1]);
    EXPECT_EQ(levels, std::vector<int>{1});
    std::vector<int> expected = ramp(2, 1, 32);  // periods 7 to 38
    std::vector<int> held(4, 33);
    expected.insert(expected.end(), held.begin(), held.end());
    EXPECT_EQ(run(255, 36), expected);
}

TEST_F(Overdrive, Version3SetsNoFlagAndTheLevelFallsToZero) {
    ASSERT_EQ(run(255, 40).back(), 33);
    dbc_constant.u16_config_version = 3;
    std::vector<int> expected = ramp(32, -1, 33);
    std::vector<int> zeros(5, 0);
    expected.insert(expected.end(), zeros.begin(), zeros.end());
    EXPECT_EQ(run(255, 38), expected);
}

// After 42 periods at 179 the samples drop to 100: the level falls by one per period until, past
// 5760 samples, the stable average and the period average both sit in 98..100 and 98..103.
// The hold then keeps it, also when the long average flags again (period 97 on).
TEST_F(Overdrive, HoldKeepsTheLevelOnceStableAtTheNormalBacklight) {
    ASSERT_EQ(run(255, 42).back(), 33);
    std::vector<int> falling = run(142, 30);  // periods 43 to 72
    EXPECT_EQ(falling, ramp(32, -1, 30));
    EXPECT_EQ(run(142, 50), std::vector<int>(50, 3));
    EXPECT_EQ(g_od_stats.bkaver_stable, 100);
    EXPECT_TRUE(g_od_stats.od_flags[OD_FLAG_S30]) << "held although a flag is set";
    // The stable average counts the samples after the 3360th: one more boosted period shows in it.
    alg_state_reset_overdrive();
    run(255, 43);
    run(142, 30);
    EXPECT_EQ(g_od_stats.bkaver_stable, 102) << "(80 * 179 + 2400 * 100) / 2480";
    // Version 5 has no hold: the same history falls to 0.
    alg_state_reset_overdrive();
    dbc_constant.u16_config_version = 5;
    run(255, 42);
    EXPECT_EQ(run(142, 80).back(), 0);
}

TEST_F(Overdrive, RestartAfter360000SamplesRefillsTheRingFromTheUiBacklight) {
    for (uint32_t k = 0; k <= 360000; ++k) {
        dbc_runtime.ui1_backlight_cur = 255;
        overdriver_protect(&dbc_runtime);
    }
    ASSERT_EQ(g_od_stats.od_sample_cnt, 360001u);
    EXPECT_EQ(g_od_stats.level, 33);
    dbc_ui_value.ui_backlight = 50;  // reg 85 on the limited curve
    dbc_runtime.ui1_backlight_cur = 85;
    overdriver_protect(&dbc_runtime);
    EXPECT_EQ(g_od_stats.od_sample_cnt, 1u);
    EXPECT_EQ(g_od_stats.level, 0);
    EXPECT_EQ(g_od_stats.od_ring_pos, 0);
    std::array<uint32_t, OD_RING_PERIODS> ring;
    ring.fill(85u * 8000u / 142u);  // 80 samples at the UI backlight
    EXPECT_EQ(g_od_stats.od_period_sums, ring);
    EXPECT_EQ(run(85, 1), std::vector<int>{0});
    EXPECT_EQ(g_od_stats.bkaver_now, 59);
}

TEST_F(Overdrive, DisabledPathBacklight) {
    dbc_constant.u16_config_version = 0;
    setPdimCurve({10, 64, 128, 192, 255});
    dbc_ui_value.ui_backlight = 75;  // reg 192
    const struct {
        const char *what;
        uint32_t mode;  // control mode, 0 none
        bool factory;
        uint8_t target;
    } cases[] = {
        {"fixed 65 %", 7, false, 166},
        {"HDR: the UI backlight", 2, false, 192},
        {"factory: the maximum", 0, true, 255},
        {"otherwise the UI backlight", 0, false, 192},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        alg_dbc_ctrl_state(1);
        alg_dbc_ctrl_state(3);
        if (c.mode != 0) alg_dbc_ctrl_state(c.mode);
        alg_set_p_mode(c.factory ? 1 : 0);
        dbc_runtime.ui1_backlight_pre = 100;
        zhal_sim::clearWrites();
        EXPECT_EQ(alg_dbc_hdr_backlight_proc(&dbc_runtime), 0);
        EXPECT_EQ(dbc_runtime.ui1_backlight_cur, c.target);
        EXPECT_EQ(values(Call::SetDimmingDuty), std::vector<int>{101}) << "one PWM step towards it";
    }
    // Mixed dimming: the analog and PWM pair, twice as fast.
    alg_dbc_ctrl_state(3);
    alg_set_p_mode(0);
    mab_mix_adjust_en = 1;
    alg_dbc_hdr_backlight_proc(&dbc_runtime);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, 2);
    EXPECT_EQ(gt_mix_dimming.ui1_pdim_target, 192);
    EXPECT_EQ(alg_dbc_hdr_backlight_proc(nullptr), 1);
}

// VERSION 6 with mixed dimming on and the curve ending at 140: the maximum is 140.
class WarmUp : public Overdrive {
protected:
    void SetUp() override {
        Overdrive::SetUp();
        zutils_sim::setManualTick(1000);  // the timer only moves when the test calls it
        user_timer_init();
        dbc_ui_value.b_mix_dimming = true;
        setPdimCurve({0, 35, 70, 105, 140});
        alg_set_p_mode(1);
        alg_set_warm_mode(1);
    }

    static uint8_t target() {
        EXPECT_EQ(alg_dbc_hdr_backlight_proc(&dbc_runtime), 0);
        return dbc_runtime.ui1_backlight_cur;
    }

    // The warm-up timer's line in the timer list, "" when there is none.
    static std::string timerLine() {
        tvhost::log::Capture log;
        debug_print_user_timer();
        auto lines = log.find("Id=");
        return lines.empty() ? "" : lines[0].text;
    }
};

TEST_F(WarmUp, BoostedPhaseThenNormalPhaseOnTheTimer) {
    tvhost::log::Capture log;
    EXPECT_EQ(target(), 252) << "1.8 times the maximum";
    EXPECT_TRUE(log.contains("<warmup_on> Create timer start for HIGHT ."));
    EXPECT_NE(timerLine().find("time_left=35000, enable=1, dormant=0"), std::string::npos) << timerLine();
    EXPECT_EQ(target(), 252);
    EXPECT_EQ(alg_dbc_warmup_overdriver_timer(0), 1);  // the 35 s ended
    EXPECT_EQ(target(), 112) << "80 % of the maximum on VERSION 6";
    EXPECT_NE(timerLine().find("time_left=100000, enable=1, dormant=0"), std::string::npos) << timerLine();
    EXPECT_EQ(alg_dbc_warmup_overdriver_timer(0), 1);  // the 100 s ended
    EXPECT_EQ(target(), 252);
    EXPECT_NE(timerLine().find("time_left=35000"), std::string::npos) << timerLine();
    EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, 1);

    dbc_constant.u16_config_version = 5;
    alg_dbc_warmup_overdriver_timer(0);
    EXPECT_EQ(target(), 140) << "the normal phase of VERSION 5 is the maximum";
    alg_dbc_warmup_overdriver_timer(0);

    alg_set_warm_mode(0);
    EXPECT_EQ(target(), 140) << "the phase is over, the factory maximum";
    EXPECT_EQ(alg_dbc_warmup_overdriver_timer(0), 1);
    EXPECT_EQ(timerLine(), "") << "the timer is deleted";
    EXPECT_FALSE(g_warmup_state.created || g_warmup_state.high || g_warmup_state.low);
}

TEST_F(WarmUp, OnlyBoostingVersionsWarmUpAndAFailedTimerIsTriedNextCycle) {
    for (uint16_t version : {0, 1, 4, 7, 8}) {
        dbc_constant.u16_config_version = version;
        EXPECT_EQ(target(), 140) << version;
    }
    EXPECT_EQ(timerLine(), "");
    dbc_constant.u16_config_version = 9;
    zutils_sim::failMutexObtains("user_timer_mutex", 1);
    tvhost::log::Capture log;
    EXPECT_EQ(alg_dbc_hdr_backlight_proc(&dbc_runtime), 1);
    EXPECT_TRUE(log.contains("<warmup_on> Create timer start fail ."));
    EXPECT_FALSE(g_warmup_state.created);
    EXPECT_EQ(target(), 252) << "created on the next cycle";
    EXPECT_TRUE(g_warmup_state.created);
}

}  // namespace
