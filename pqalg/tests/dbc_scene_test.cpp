// Scene-change smoothing, the cadence that makes backlight and contrast arrive together, and
// the curves the targets use.
#include "alg_dimming.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using pqalg_test::setPdimCurve;

class SceneChange : public EngineTest {
protected:
    void distances(int dB, int dC) {
        dbc_runtime.ui1_backlight_pre = 100;
        dbc_runtime.ui1_backlight_cur = static_cast<uint8_t>(100 + dB);
        dbc_runtime.ui1_contrast_pre = 100;
        dbc_runtime.ui1_contrast_cur = static_cast<uint8_t>(100 + dC);
        gt_dbc_sync_arg.b_sync_ready = 1;
    }
};

TEST_F(SceneChange, CadenceFollowsTheRatioOfTheDistances) {
    const struct {
        int dB, dC;
        uint8_t dim_run, dim_pause, contrast_run, contrast_pause;
    } cases[] = {
        {10, 30, 1, 2, 1, 0},  // r = 6: the backlight steps one frame in three
        {10, 20, 1, 1, 1, 0},  // r = 4
        {30, 10, 1, 0, 1, 2},  // the contrast waits instead: r = 6
        {5, 5, 1, 0, 1, 2},    // equal and short: contrast (1, 2)
    };
    for (auto c : cases) {
        gt_dbc_sync_arg.ui1_dim_run = 1;
        gt_dbc_sync_arg.ui1_dim_pause = 0;
        distances(c.dB, c.dC);
        ASSERT_EQ(alg_dbc_scene_change_proc(&dbc_runtime), 0);
        EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_run, c.dim_run) << c.dB << "/" << c.dC;
        EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_pause, c.dim_pause) << c.dB << "/" << c.dC;
        EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_run, c.contrast_run) << c.dB << "/" << c.dC;
        EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_pause, c.contrast_pause) << c.dB << "/" << c.dC;
        EXPECT_EQ(gt_dbc_sync_arg.b_sync_ready, 0);
    }
    EXPECT_EQ(alg_dbc_scene_change_proc(nullptr), 1);
}

TEST_F(SceneChange, TransitionsRaiseTheStepGain) {
    distances(0, 0);
    cur_scene = SCENE_PURE_BLACK;  // normal to black
    alg_dbc_scene_change_proc(&dbc_runtime);
    EXPECT_TRUE(g_scene_change_NtoB);
    EXPECT_EQ(step_gain, 2);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, 2);
    cur_scene = SCENE_NORMAL;  // black to normal: 15 frames at 5
    for (int frame = 0; frame < 15; ++frame) {
        alg_dbc_scene_change_proc(&dbc_runtime);
        ASSERT_EQ(step_gain, 5) << frame;
    }
    alg_dbc_scene_change_proc(&dbc_runtime);
    EXPECT_FALSE(g_scene_change_BtoN);
    EXPECT_EQ(step_gain, 1);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_dim_step, 1);
}

TEST_F(SceneChange, FastContrastDecreaseOnBrightFrames) {
    dbc_video_info.ui1_cur_apl = 120;
    distances(0, 0);
    dbc_runtime.ui1_contrast_pre = 200;
    dbc_runtime.ui1_contrast_cur = 150;
    alg_dbc_scene_change_proc(&dbc_runtime);
    EXPECT_TRUE(g_contrast_fast_down);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_step, 5);
    dbc_runtime.ui1_contrast_pre = 155;
    alg_dbc_scene_change_proc(&dbc_runtime);
    EXPECT_FALSE(g_contrast_fast_down) << "within 10 of the target";
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_step, 1);
}

TEST_F(SceneChange, CurveAccessorsAndCurves) {
    const struct {
        uint8_t a1, read;
    } a1s[] = {{40, 30}, {10, 20}, {25, 25}};
    for (auto c : a1s) {
        dbc_curve.ui1_low_a1 = c.a1;
        EXPECT_EQ(alg_dbc_get_curve_a1(), c.read);
    }
    setPdimCurve({0, 64, 128, 192, 255});
    dbc_ui_value.ui_backlight = 100;
    new_apl_curve.ui1_point2_apl = new_apl_curve.ui1_point1_apl;
    for (uint8_t apl : {0, 50, 200}) EXPECT_EQ(alg_dbc_new_apl_curve(apl), 255) << "invalid curve: reg(UI)";
    new_apl_curve.ui1_point2_apl = 67;
    EXPECT_EQ(alg_dbc_new_apl_curve(10), alg_dbc_get_backlight_reg(80)) << "below the first point: UI / 1.25";
    EXPECT_EQ(alg_dbc_new_apl_curve(255), 255);

    // CN curve: sources 1 and 2 use A2 and BP as loaded, others A2 + 20 and BP + 10.
    dbc_curve.ui1_low_a2 = 130;
    dbc_curve.ui1_low_bp = 50;
    dbc_curve.ui1_low_a1_bl = 60;
    dbc_constant.ui1_a_s = 44;
    dbc_ui_value.ui_backlight = 80;
    alg_set_dbc_inputsource(2);
    uint16_t loaded = alg_dbc_calc_backlight_cn(100);
    alg_set_dbc_inputsource(15);
    uint16_t raised = alg_dbc_calc_backlight_cn(100);
    EXPECT_NE(loaded, raised);
    EXPECT_EQ(alg_dbc_calc_backlight_cn(20), alg_dbc_get_backlight_reg(80)) << "below A_S: the UI register";
}

}  // namespace
