// Target backlight and contrast: scene targets, black stretch, boost gain, the guarded divisors.
#include "alg_dbc_state.h"
#include "alg_dbc_target.h"
#include "alg_state.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using pqalg_test::setPdimCurve;

class Targets : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setPdimCurve({0, 50, 100, 200, 240});  // reg(75) = 200, reg(100) = 240
        dbc_ui_value.ui_backlight = 75;
        dbc_ui_value.ui_contrast = 50;
        dbc_video_info = alg_dbc_video_info{};
        dbc_video_info.ui1_i = 10;
        const uint8_t linear[5] = {0, 64, 128, 192, 255};
        for (int i = 0; i < 5; ++i) pic_curve[PIC_CURVE_ATV][PIC_ITEM_CONTRAST][i] = linear[i];
    }

    static uint8_t target(uint32_t dbc_switch) {
        gt_ctrl_flag.e_dbc_switch = dbc_switch;
        EXPECT_EQ(alg_dbc_calc_target_value(&dbc_runtime), 0);
        return dbc_runtime.ui1_backlight_cur;
    }
};

TEST_F(Targets, BlackStretchFallsFromTheUiBacklightToAThird) {
    dbc_constant.u16_config_version = 1;
    dbc_constant.ui1_pbl_a = 4;
    dbc_constant.ui1_pbl_apl_re = 10;
    alg_set_dbc_black_stretch(1);
    dbc_video_info.b_blackpure = 1;
    const struct {
        uint8_t apl, expected;
    } cases[] = {{3, 200}, {0, 160}, {200, 200}};
    for (auto c : cases) {
        dbc_video_info.ui1_cur_apl = c.apl;
        EXPECT_EQ(target(6), c.expected) << int(c.apl);
    }
    // A UI backlight below BLmax/3 stays the cap instead of wrapping through unsigned arithmetic.
    dbc_ui_value.ui_backlight = 25;  // reg 50 < 240 / 3
    dbc_video_info.ui1_cur_apl = 0;
    EXPECT_EQ(target(6), 50);
}

TEST_F(Targets, ZeroDivisorsKeepThePreviousTarget) {
    dbc_constant.u16_config_version = 1;
    dbc_video_info.b_blackpure = 1;
    struct Case {
        const char *what;
        void (*arrange)();
        uint32_t dbc_switch;
    } cases[] = {
        {"PBL_APL_RE 1", [] { dbc_constant.ui1_pbl_apl_re = 1; alg_set_dbc_black_stretch(1); }, 6},
        {"PBL_BL 0", [] { dbc_constant.ui1_pbl_apl_re = 10; dbc_constant.ui1_pbl_bl = 0; alg_set_dbc_black_stretch(2); }, 6},
        {"BLui 0 in the boost",
         [] {
             dbc_ui_value.ui_backlight = 0;
             dbc_ui_value.b_mix_dimming = true;
             dbc_constant.u16_config_version = 6;
             setPdimCurve({0, 50, 100, 120, 140});
         },
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        dbc_runtime.ui1_backlight_cur = 77;
        EXPECT_EQ(target(c.dbc_switch), 77);
    }
    // A two-point curve with equal APLs answers the UI backlight register.
    dbc_constant.u16_config_version = 1;
    setPdimCurve({0, 50, 100, 200, 240});
    dbc_ui_value.ui_backlight = 75;
    dbc_video_info.b_blackpure = 0;
    dbc_curve.ui1_high_a1 = 90;
    dbc_curve.ui1_high_a2 = 90;
    EXPECT_EQ(alg_dbc_calc_apl_curve_target(120), 200);
    // A curve ending at 0: no backlight to scale against.
    dbc_constant.u16_config_version = 1;
    setPdimCurve({0, 0, 0, 0, 0});
    dbc_runtime.ui1_backlight_cur = 77;
    gt_ctrl_flag.e_dbc_switch = 2;
    EXPECT_EQ(alg_dbc_calc_target_value(&dbc_runtime), 1);
    EXPECT_EQ(dbc_runtime.ui1_backlight_cur, 77);
}

// The boosting versions limit the register curve to 142 unless mixed dimming is on.
void boostCurve() {
    dbc_ui_value.b_mix_dimming = true;
    setPdimCurve({0, 50, 100, 120, 140});
}

TEST_F(Targets, ShopModeBoostGainByVersion) {
    boostCurve();
    dbc_ui_value.ui_backlight = 50;  // reg 100
    dbc_video_info.ui1_cur_apl = 51;
    i_overdriver = 31;  // x = 31 * 2550 / (51 * 31) = 50
    h_ratio = 0;
    l_ratio = 0;
    b_ratio = 0;
    const struct {
        uint16_t version;
        uint8_t expected;
    } cases[] = {{5, 132}, {6, 150}, {9, 150}, {1, 100}};
    for (auto c : cases) {
        dbc_constant.u16_config_version = c.version;
        EXPECT_EQ(target(4), c.expected) << c.version;
    }
}

TEST_F(Targets, BoostHysteresisOnBlackPixels) {
    dbc_constant.u16_config_version = 6;
    boostCurve();
    dbc_ui_value.ui_backlight = 50;  // reg 100
    dbc_video_info.ui1_cur_apl = 100;
    i_overdriver = 31;  // x = 25: gain 122 for the index, 111 overall
    h_ratio = 0;
    l_ratio = 0;
    White_window = 0;
    const struct {
        uint32_t black;
        uint8_t expected;
    } sequence[] = {{60, 111}, {65, 111}, {71, 100}, {65, 100}, {60, 111}};
    for (auto s : sequence) {
        b_ratio = s.black;
        EXPECT_EQ(target(4), s.expected) << s.black;
    }
    b_ratio = 90;
    White_window = 1;
    EXPECT_EQ(target(4), 111) << "a small white window always boosts";
}

TEST_F(Targets, BrightnessBoostCapsTheContrast) {
    dbc_constant.ui1_i_max = 30;
    dbc_constant.ui1_ced = 30;
    // Contrast curve 0..255 linear: Cui of UI 50 is 128, plus 5 without a top bin.
    const struct {
        uint8_t i, apl, expected;
    } cases[] = {{6, 100, 166}, {6, 130, 153}, {25, 100, 140}, {5, 100, 133}};
    for (auto c : cases) {
        dbc_video_info.ui1_i = c.i;
        dbc_video_info.ui1_cur_apl = c.apl;
        target(5);
        EXPECT_EQ(dbc_runtime.ui1_contrast_cur, c.expected) << int(c.i) << "/" << int(c.apl);
    }
}

// Work mode 0 at DBC level 2 runs the legacy "Dynamic" row, whose contrast divides by the index
// after capping it at I_MAX. I_MAX 256 is 0 in its 8 bits.
TEST_F(Targets, LegacyDynamicRowWithIMaxZeroKeepsThePreviousContrast) {
    const struct {
        const char *i_max;
        bool kept;
    } cases[] = {{"0", true}, {"256", true}, {"30", false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.i_max);
        alg_state_reset_all();
        pqalg_test::IniChain chain;
        chain.files["/zepconfig/hw/bl.ini"] = std::string("[DynamicBacklight]\nSTART_D = 1\nI_MAX = ") + c.i_max + "\n";
        loadChain(chain);
        alg_dbc_input_param_init();
        alg_dbc_init();
        alg_dbc_set_sleep_hook(pqalg_test::noSleep);
        alg_set_dbc_video_status(1);
        alg_set_dbc_level(2);
        feedFrame(oneBin(16), 100);  // index 16
        alg_dbc_main_process();
        alg_dbc_main_process();
        dbc_runtime.ui1_contrast_cur = 77;
        alg_dbc_main_process();  // every third frame computes the targets
        EXPECT_EQ(dbc_runtime.ui1_contrast_cur == 77, c.kept) << int(dbc_runtime.ui1_contrast_cur);
    }
}

}  // namespace
