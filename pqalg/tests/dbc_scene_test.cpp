// Scene-change smoothing, the cadence that makes backlight and contrast arrive together, and
// the curves the targets use. Every expectation is worked out by hand from the rules.
#include "alg_dimming.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using pqalg_test::setPdimCurve;

struct Cadence {
    int run, pause;
    bool operator==(const Cadence &o) const { return run == o.run && pause == o.pause; }
};

std::ostream &operator<<(std::ostream &out, const Cadence &c) { return out << "(" << c.run << "," << c.pause << ")"; }

class SceneChange : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setCadence({1, 0}, {1, 0});
    }

    // The backlight `dB` and the contrast `dC` away from their targets (negative: above them).
    static void distances(int dB, int dC) {
        dbc_runtime.ui1_backlight_pre = 100;
        dbc_runtime.ui1_backlight_cur = static_cast<uint8_t>(100 + dB);
        dbc_runtime.ui1_contrast_pre = 100;
        dbc_runtime.ui1_contrast_cur = static_cast<uint8_t>(100 + dC);
        gt_dbc_sync_arg.b_sync_ready = 1;
    }

    static void setCadence(Cadence dim, Cadence contrast) {
        gt_dbc_sync_arg.ui1_dim_run = static_cast<uint8_t>(dim.run);
        gt_dbc_sync_arg.ui1_dim_pause = static_cast<uint8_t>(dim.pause);
        gt_dbc_sync_arg.ui1_contrast_run = static_cast<uint8_t>(contrast.run);
        gt_dbc_sync_arg.ui1_contrast_pause = static_cast<uint8_t>(contrast.pause);
    }

    static Cadence dimCadence() { return {gt_dbc_sync_arg.ui1_dim_run, gt_dbc_sync_arg.ui1_dim_pause}; }
    static Cadence contrastCadence() { return {gt_dbc_sync_arg.ui1_contrast_run, gt_dbc_sync_arg.ui1_contrast_pause}; }

    static void frame() { ASSERT_EQ(alg_dbc_scene_change_proc(&dbc_runtime), 0); }
};

// No scene flags: the slower value gets run/pause frames from twice the ratio of the distances,
// then short contrast distances slow the contrast further.
TEST_F(SceneChange, CadenceFollowsTheRatioOfTheDistances) {
    const struct {
        int dB, dC;
        Cadence dim, contrast;
    } cases[] = {
        {20, 21, {1, 0}, {1, 0}},   // r = 2
        {20, 30, {2, 1}, {1, 0}},   // r = 3
        {10, 20, {1, 1}, {1, 0}},   // r = 4
        {8, 20, {2, 3}, {1, 0}},    // r = 5
        {10, 30, {1, 2}, {1, 0}},   // r = 6: the backlight steps one frame in three
        {6, 21, {1, 2}, {1, 0}},    // r = 7
        {5, 20, {1, 3}, {1, 0}},    // r = 8
        {5, 23, {1, 3}, {1, 0}},    // r = 9
        {4, 20, {1, 4}, {1, 0}},    // r = 10
        {2, 30, {1, 4}, {1, 0}},    // r = 30
        {30, 20, {1, 0}, {2, 1}},   // the contrast waits instead: r = 3
        {60, 20, {1, 0}, {1, 2}},   // r = 6
        {150, 15, {1, 0}, {1, 4}},  // r = 20
        {-30, -20, {1, 0}, {2, 1}}, // distances are taken either way
        {15, 15, {1, 0}, {1, 1}},   // r = 2, then dB/dC < 2 with dC below 20
        {5, 5, {1, 0}, {1, 2}},     // and dC below 10
        {30, 12, {1, 0}, {2, 3}},   // r = 5; dB/dC = 2 keeps it
        {25, 10, {1, 0}, {2, 3}},   // dC 10 is not below 10
        {25, 9, {1, 0}, {1, 2}},    // dC 9 is
        {5, 15, {1, 2}, {1, 1}},    // backlight r = 6, contrast slowed as dC < 20
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "dB " << c.dB << " dC " << c.dC);
        setCadence({1, 0}, {1, 0});
        distances(c.dB, c.dC);
        frame();
        EXPECT_EQ(dimCadence(), c.dim);
        EXPECT_EQ(contrastCadence(), c.contrast);
        EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_step, 1);
        EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, 1);
        EXPECT_EQ(gt_dbc_sync_arg.b_sync_ready, 0);
    }
    EXPECT_EQ(alg_dbc_scene_change_proc(nullptr), 1);
}

TEST_F(SceneChange, ANewCadenceWaitsForThePeriodToEnd) {
    setCadence({3, 3}, {3, 3});
    distances(10, 30);
    gt_dbc_sync_arg.b_sync_ready = 0;
    frame();
    EXPECT_EQ(dimCadence(), (Cadence{3, 3}));
    EXPECT_EQ(contrastCadence(), (Cadence{3, 3}));
    // dB below dC restarts the contrast period; dB at or above it leaves its counters.
    gt_dbc_sync_arg.ui1_contrast_cnt = 1;
    gt_dbc_sync_arg.ui1_contrast_pause_cnt = 1;
    distances(30, 10);
    frame();
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_cnt, 1);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_pause_cnt, 1);
    distances(10, 30);
    frame();
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_cnt, 0);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_pause_cnt, 0);
}

struct Transition {
    uint8_t from, to;
    bool *flag;
    int gain;
    int frames;  // frames the gain lasts once the scene is back to normal; 0: while the scene lasts
};

TEST_F(SceneChange, TransitionsRaiseTheStepGainForTheirTime) {
    const Transition cases[] = {
        {SCENE_NORMAL, SCENE_PURE_BLACK, &g_scene_change_NtoB, 2, 0},
        {SCENE_PURE_BLACK, SCENE_NORMAL, &g_scene_change_BtoN, 5, 15},
        {SCENE_NORMAL, SCENE_LOGO, &g_scene_change_NtoL, 2, 0},
        {SCENE_LOGO, SCENE_NORMAL, &g_scene_change_LtoN, 2, 3},
    };
    for (const Transition &t : cases) {
        SCOPED_TRACE(testing::Message() << int(t.from) << " to " << int(t.to));
        alg_state_reset_dbc_step();
        alg_dbc_sync_arg_init();
        pre_scene = t.from;
        cur_scene = t.to;
        distances(0, 0);
        int held = t.frames == 0 ? 4 : t.frames;
        for (int f = 0; f < held; ++f) {
            frame();
            ASSERT_TRUE(*t.flag) << "frame " << f;
            EXPECT_EQ(step_gain, t.gain) << "frame " << f;
            EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, t.gain) << "frame " << f;
        }
        if (t.frames == 0) cur_scene = SCENE_BLACK;  // the scene ends (to one without a transition)
        frame();
        EXPECT_FALSE(*t.flag);
        EXPECT_EQ(step_gain, 1);
        EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, 1);
    }
    // Moves between black, pure black and logo start none of them.
    for (auto move : {std::pair<uint8_t, uint8_t>{SCENE_PURE_BLACK, SCENE_LOGO}, {SCENE_BLACK, SCENE_LOGO},
                      {SCENE_LOGO, SCENE_PURE_BLACK}, {SCENE_NORMAL, SCENE_BLACK}}) {
        alg_state_reset_dbc_step();
        pre_scene = move.first;
        cur_scene = move.second;
        frame();
        EXPECT_FALSE(g_scene_change_NtoB || g_scene_change_BtoN || g_scene_change_NtoL || g_scene_change_LtoN)
                << int(move.first) << " to " << int(move.second);
        EXPECT_EQ(pre_scene, move.second) << "the previous scene follows";
    }
}

// While the step is boosted the backlight distance counts a quarter in the cadence.
TEST_F(SceneChange, BoostedStepsCountAQuarterOfTheBacklightDistance) {
    pre_scene = SCENE_NORMAL;
    cur_scene = SCENE_PURE_BLACK;  // gain 2
    distances(40, 20);             // dB 10 < dC: the backlight waits, r = 4
    frame();
    EXPECT_EQ(dimCadence(), (Cadence{1, 1}));
    EXPECT_EQ(contrastCadence(), (Cadence{1, 0}));

    // A logo frame boosts without a transition; the contrast then steps dC / dB at a time.
    alg_state_reset_dbc_step();
    alg_dbc_sync_arg_init();
    cur_scene = SCENE_NORMAL;
    dbc_video_info.b_logo = 1;
    distances(40, 20);
    frame();
    EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, 1);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_step, 2);
    EXPECT_EQ(contrastCadence(), (Cadence{1, 0}));
    EXPECT_EQ(dimCadence(), (Cadence{1, 0}));
}

// A bright frame whose contrast must fall far steps it by 5, starting a new period at once.
TEST_F(SceneChange, FastContrastDecreaseOnBrightFrames) {
    const struct {
        uint8_t apl;
        int dC;
        bool fast;
    } starts[] = {{91, -41, true}, {90, -41, false}, {91, -40, false}, {91, 41, false}};
    for (auto s : starts) {
        SCOPED_TRACE(testing::Message() << "apl " << int(s.apl) << " dC " << s.dC);
        alg_state_reset_dbc_step();
        setCadence({1, 0}, {2, 3});
        dbc_video_info.ui1_cur_apl = s.apl;
        distances(0, s.dC);
        frame();
        EXPECT_EQ(g_contrast_fast_down, s.fast);
        EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_step, s.fast ? 5 : 1);
        if (s.fast) {
            EXPECT_EQ(contrastCadence(), (Cadence{1, 0}));
        }
    }
    // Once started it goes on while the picture stays bright and more than 10 is left to fall;
    // the new cadence is not replaced by the ratio rule in that frame.
    const struct {
        uint8_t apl;
        int dC;
        bool fast;
    } goes_on[] = {{91, -11, true}, {91, -10, false}, {90, -30, false}};
    for (auto g : goes_on) {
        SCOPED_TRACE(testing::Message() << "then apl " << int(g.apl) << " dC " << g.dC);
        alg_state_reset_dbc_step();
        dbc_video_info.ui1_cur_apl = 120;
        distances(0, -50);
        frame();
        ASSERT_TRUE(g_contrast_fast_down);
        setCadence({1, 0}, {1, 0});
        dbc_video_info.ui1_cur_apl = g.apl;
        distances(5, g.dC);  // the ratio rule would give the backlight (1, 1)
        frame();
        EXPECT_EQ(g_contrast_fast_down, g.fast);
        EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_step, g.fast ? 5 : 1);
        if (g.fast) {
            EXPECT_EQ(dimCadence(), (Cadence{1, 0})) << "no ratio cadence while the period restarts";
            EXPECT_EQ(gt_dbc_sync_arg.b_sync_ready, 0);
        }
    }
}

// A backlight that has moved one way for many frames slows down further when little is left.
TEST_F(SceneChange, LongRampsSlowTheBacklight) {
    enum Kind { PURE_BLACK, LOGO, NORMAL };
    const struct {
        const char *what;
        Kind kind;
        int down, up, dB, dC;
        int dim_step, contrast_step;
        Cadence dim, contrast;
        bool contrast_period_kept;  // dB at or above dC at the end: the contrast period goes on
    } cases[] = {
        // Pure black leaving to normal (gain 5, dB a quarter): 31 frames and dB < 3.
        {"pb quarter step", PURE_BLACK, 31, 0, 8, 2, 1, 1, {1, 0}, {1, 3}, true},
        {"pb dC at 4 dB", PURE_BLACK, 31, 0, 8, 8, 1, 1, {1, 0}, {1, 2}, true},
        {"pb dC above 4 dB", PURE_BLACK, 31, 0, 8, 9, 5, 4, {1, 0}, {1, 2}, false},
        {"pb 30 frames", PURE_BLACK, 30, 0, 8, 8, 5, 4, {1, 0}, {1, 2}, false},
        {"pb half step", PURE_BLACK, 31, 0, 12, 6, 2, 1, {1, 0}, {1, 2}, true},
        {"pb 24 frames", PURE_BLACK, 24, 0, 20, 10, 2, 1, {1, 0}, {1, 1}, true},
        {"pb 23 frames", PURE_BLACK, 23, 0, 20, 10, 5, 2, {1, 0}, {1, 1}, false},
        // Logo leaving to normal (gain 2).
        {"logo half step", LOGO, 24, 0, 20, 10, 1, 1, {1, 0}, {1, 1}, true},
        {"logo 23 frames", LOGO, 23, 0, 20, 10, 2, 2, {1, 0}, {1, 1}, false},
        // Neither: the backlight cadence slows instead.
        {"normal 31", NORMAL, 31, 0, 9, 27, 1, 1, {1, 2}, {1, 0}, true},
        {"normal 31 rising", NORMAL, 0, 31, 9, 27, 1, 1, {1, 2}, {1, 0}, true},
        {"normal dC above 3 dB", NORMAL, 31, 0, 9, 28, 1, 1, {1, 2}, {1, 0}, false},
        {"normal dB 10", NORMAL, 31, 0, 10, 5, 1, 1, {1, 0}, {1, 2}, true},
        {"normal 81", NORMAL, 81, 0, 20, 30, 1, 1, {1, 1}, {1, 0}, true},
        {"normal 80", NORMAL, 80, 0, 20, 30, 1, 1, {2, 1}, {1, 0}, false},
        {"normal 81 dB 30", NORMAL, 81, 0, 30, 30, 1, 1, {1, 0}, {1, 0}, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        alg_state_reset_dbc_step();
        alg_dbc_sync_arg_init();
        dbc_video_info = alg_dbc_video_info{};
        if (c.kind == PURE_BLACK) {
            dbc_video_info.b_blackpure = 1;
            pre_scene = SCENE_PURE_BLACK;
        } else if (c.kind == LOGO) {
            dbc_video_info.b_logo = 1;
            pre_scene = SCENE_LOGO;
        }
        cur_scene = SCENE_NORMAL;
        dbc_runtime.ui1_bl_down_cnt = static_cast<uint8_t>(c.down);
        dbc_runtime.ui1_bl_up_cnt = static_cast<uint8_t>(c.up);
        gt_dbc_sync_arg.ui1_contrast_cnt = 1;
        distances(c.dB, c.dC);
        frame();
        EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_cnt, c.contrast_period_kept ? 1 : 0);
        EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, c.dim_step);
        EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_step, c.contrast_step);
        EXPECT_EQ(dimCadence(), c.dim);
        EXPECT_EQ(contrastCadence(), c.contrast);
    }
}

// With mixed dimming the backlight distance is that of both channels, and their targets are set.
TEST_F(SceneChange, MixedDimmingCountsBothChannels) {
    mab_mix_adjust_en = 1;
    dbc_ui_value.b_mix_dimming = true;  // default curve: PWM target = the value, analog 128
    gt_mix_dimming.ui1_pdim_pre = 100;
    gt_mix_dimming.ui1_adim_pre = 120;
    distances(10, 20);  // backlight target 110: dB = 10 + 8
    frame();
    EXPECT_EQ(gt_mix_dimming.ui1_pdim_target, 110);
    EXPECT_EQ(gt_mix_dimming.ui1_adim_target, 128);
    EXPECT_EQ(dimCadence(), (Cadence{1, 0})) << "r = 2 * 20 / 18";
    EXPECT_EQ(contrastCadence(), (Cadence{1, 0}));
}

TEST_F(SceneChange, CurveA1IsLimitedTo20Through30) {
    const struct {
        uint8_t a1, read;
    } cases[] = {{40, 30}, {31, 30}, {30, 30}, {25, 25}, {20, 20}, {19, 20}, {10, 20}};
    for (auto c : cases) {
        dbc_curve.ui1_low_a1 = c.a1;
        EXPECT_EQ(alg_dbc_get_curve_a1(), c.read) << int(c.a1);
    }
}

// Register curve 0, 64, 128, 192, 255: reg(80) = 204, reg(90) = 229, anything above 100 255.
TEST_F(SceneChange, NewAplCurve) {
    setPdimCurve({0, 64, 128, 192, 255});
    const struct {
        uint8_t ui, apl;
        uint16_t expected;
    } cases[] = {
        {100, 10, 204},  // up to the first point: reg(UI / 1.25)
        {100, 20, 204},
        {50, 10, 102},   // reg(40)
        {100, 40, 240},  // 229 + 26 * 20 / 47 on the first segment
        {50, 40, 120},   // scaled by the UI backlight
        {100, 80, 255},  // second segment, both ends 255
    };
    for (auto c : cases) {
        dbc_ui_value.ui_backlight = c.ui;
        EXPECT_EQ(alg_dbc_new_apl_curve(c.apl), c.expected) << int(c.ui) << " at " << int(c.apl);
    }
    new_apl_curve.ui1_point4_apl = 200;
    dbc_ui_value.ui_backlight = 50;
    EXPECT_EQ(alg_dbc_new_apl_curve(230), 127) << "past the last point: reg(L4) scaled";
    new_apl_curve.ui1_point2_apl = new_apl_curve.ui1_point1_apl;
    dbc_ui_value.ui_backlight = 100;
    for (uint8_t apl : {0, 50, 200}) EXPECT_EQ(alg_dbc_new_apl_curve(apl), 255) << "invalid curve: reg(UI)";
}

// A_S 44; UI 80 gives reg(80) = 204.
TEST_F(SceneChange, CnCurve) {
    setPdimCurve({0, 64, 128, 192, 255});
    dbc_constant.ui1_a_s = 44;
    const struct {
        const char *what;
        uint32_t source;
        uint8_t ui, a2, bp, a1_bl, apl;
        uint16_t expected;
    } cases[] = {
        {"below A_S", 2, 80, 130, 50, 60, 20, 204},
        {"source 2: A2 and BP as loaded", 2, 80, 130, 50, 60, 100, 181},  // BP point reg(66) = 168
        {"source 15: A2 + 20, BP + 10", 15, 80, 130, 50, 60, 100, 199},   // reg(76) = 194
        {"source 1 as loaded", 1, 80, 130, 50, 60, 100, 181},
        {"A2 raised to A_S + 50", 2, 80, 60, 50, 60, 80, 179},
        {"past A2: the BP backlight", 2, 80, 130, 50, 60, 200, 168},
        {"BP point above UI 100 reads 100", 2, 100, 130, 100, 60, 200, 255},
        {"BP point below UI 0: reg(0)", 2, 80, 130, 50, 200, 200, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        dbc_ui_value.ui_backlight = c.ui;
        alg_set_dbc_inputsource(c.source);
        dbc_curve.ui1_low_a2 = c.a2;
        dbc_curve.ui1_low_bp = c.bp;
        dbc_curve.ui1_low_a1_bl = c.a1_bl;
        EXPECT_EQ(alg_dbc_calc_backlight_cn(c.apl), c.expected);
    }
}

}  // namespace
