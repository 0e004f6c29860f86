// DBC input parameters: setters and their effects, the picture-mode map, the control states.
#include <zutils/zutils_sim.h>

#include <map>
#include <thread>

#include "alg_config.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_runtime.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dimming.h"
#include "alg_hdr_param.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::IniChain;
using pqalg_test::PqalgTest;
using zhal_sim::Call;

class DbcInput : public PqalgTest {
protected:
    void SetUp() override {
        PqalgTest::SetUp();
        alg_dbc_input_param_init();
        alg_dbc_sync_arg_init();
        ASSERT_TRUE(alg_dbc_mgr_create_locks());
    }

    // The probe runs on a second thread because a recursive mutex would let the thread that
    // already holds it in again, which would hide a lock left behind. The wait is bounded by 100,
    // so a held mutex gives false and not a hang. The join comes before `obtained` is read, so the
    // two threads don't race on it.
    static bool lsMutexIsFree() {
        int32_t obtained = 0;
        std::thread([&] {
            obtained = os_mutex_obtain(alg_dbc_ls_mutex(), 100);
            if (obtained) os_mutex_release(alg_dbc_ls_mutex());
        }).join();
        return obtained != 0;
    }
};

// The start value -1 of str_onoff equals neither 0 nor 1, so the first suspend event counts as a
// change whichever it is. The sleep time is 20 here because no configuration has been loaded yet;
// alg_dbc_init replaces it with SLEEP_TIME, 30 by default.
TEST_F(DbcInput, DefaultsBeforeAnyEvent) {
    EXPECT_EQ(alg_get_dbc_backlight(), 100u);
    EXPECT_EQ(alg_get_dbc_contrast(), 100u);
    EXPECT_EQ(alg_get_dbc_brightness(), 50u);
    EXPECT_EQ(alg_get_dbc_saturation(), 50u);
    EXPECT_EQ(g_dbc_input_param.color_temp, 1u);
    EXPECT_EQ(g_dbc_input_param.str_onoff, -1);
    EXPECT_EQ(g_dbc_input_param.osd_contrast, 50);
    EXPECT_EQ(alg_get_dbc_mgr_sleep_time(), 20u);
}

// The input record takes 150 as given, while dbc_ui_value refuses it and keeps 70. The change flag
// rises even for the refused value, so it doesn't prove acceptance. The mutex is probed after both
// outcomes, since an early return that kept it would block the next taker.
TEST_F(DbcInput, BacklightAboveHundredIsIgnoredAndTheLockIsFreed) {
    dbc_ui_value.ui_backlight = 70;
    alg_set_dbc_backlight(150);
    EXPECT_EQ(dbc_ui_value.ui_backlight, 70);
    EXPECT_EQ(alg_get_dbc_backlight(), 150u) << "the record keeps the value";
    EXPECT_TRUE(g_bl_ui_changed);
    EXPECT_TRUE(lsMutexIsFree());
    alg_set_dbc_backlight(50);
    EXPECT_EQ(dbc_ui_value.ui_backlight, 50);
    EXPECT_TRUE(lsMutexIsFree());
}

// Mode 15 sets b_dolby, and without Dolby backlight support the setter then stores 255 in place of
// 40 and writes the duty itself. Mode 16 clears b_dolby, so the same call with 40 is stored as
// given.
TEST_F(DbcInput, BacklightIsHeldAt255WhileDolbyHasNoBacklightSupport) {
    b_dolby_backlight_support = false;
    alg_dbc_ctrl_state(15);
    alg_set_dbc_backlight(40);
    EXPECT_EQ(dbc_ui_value.ui_backlight, 255);
    auto duties = zhal_sim::writes(Call::SetDimmingDuty);
    ASSERT_EQ(duties.size(), 1u) << "PWM only without mixed dimming";
    EXPECT_EQ(duties[0].value, 255);
    EXPECT_TRUE(lsMutexIsFree());
    alg_dbc_ctrl_state(16);
    alg_set_dbc_backlight(40);
    EXPECT_EQ(dbc_ui_value.ui_backlight, 40);
}

// The level is stored as its low byte: 257 & 0xFF = 1, and it gives the same boost 0 as level 1.
// Levels 0 and 3 both turn the boost on, so the rule isn't a threshold.
TEST_F(DbcInput, DbcLevelSwitchesTheBoost) {
    struct Case {
        uint32_t level;
        int boost;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 1}, {257, 0}};
    for (const Case &c : cases) {
        tvhost::log::Capture log;
        alg_set_dbc_level(c.level);
        EXPECT_TRUE(log.contains("alg_video_set_boost_status,value=" + std::to_string(c.boost))) << c.level;
        EXPECT_EQ(gt_ctrl_flag.e_dbc_switch, c.level & 0xFF);
    }
}

// Bit 0 of the argument decides, so 2 is read as 0, equals the stored 0 and returns before the
// flag is touched. The planted 5 is a value that none of these calls produces, which makes an
// unwanted write visible; the later 1 is a real change and overwrites it.
TEST_F(DbcInput, SuspendFlagCountsOnlyChanges) {
    tvhost::log::Capture log;
    alg_set_dbc_str_onoff(0);
    EXPECT_EQ(suspend_flag_for_dbc, 0);
    EXPECT_TRUE(log.contains("str_onoff = 0, suspend_flag_for_dbc = 0")) << "-1 to 0 is a change";
    suspend_flag_for_dbc = 5;
    alg_set_dbc_str_onoff(2);  // bit 0 is 0 again
    EXPECT_EQ(suspend_flag_for_dbc, 5);
    EXPECT_TRUE(log.contains("is already = 0,return!!"));
    alg_set_dbc_str_onoff(1);
    EXPECT_EQ(suspend_flag_for_dbc, 1);
}

TEST_F(DbcInput, SensorSwitches) {
    CT_Delta = 7;
    alg_set_dbc_rgbcontentadpt(1);
    EXPECT_EQ(alg_get_dbc_rgbcontentadpt_onoff(), 0u);
    EXPECT_EQ(CT_Delta, 7);
    alg_set_dbc_rgbcontentadpt(0);
    EXPECT_EQ(CT_Delta, 0);

    // The reset is requested on the change from 1 to 0. A repeated 0 requests nothing, so the
    // switch has to be turned on first for the second half of the check to mean anything.
    alg_set_dbc_rgbsensor(0);
    EXPECT_FALSE(g_color_temp_reset_request) << "0 to 0";
    alg_set_dbc_rgbsensor(1);
    EXPECT_EQ(alg_get_dbc_rgbsensor_onoff(), 1u);
    alg_set_dbc_rgbsensor(0);
    EXPECT_TRUE(g_color_temp_reset_request) << "1 to 0";

    alg_set_dbc_lightsensor_onoff(3);
    EXPECT_TRUE(alg_get_dbc_lightsensor_onoff());
    alg_set_dbc_lightsensor_onoff(2);
    EXPECT_FALSE(alg_get_dbc_lightsensor_onoff());
}

TEST_F(DbcInput, PictureModeMapping) {
    const std::map<int32_t, uint32_t> known = {
        {0, 0},   {1, 1},   {2, 2},   {3, 2},   {4, 6},   {5, 23},  {6, 23},  {7, 23},  {8, 22},  {9, 36},
        {10, 39}, {11, 21}, {12, 24}, {13, 68}, {14, 69}, {15, 64}, {16, 25}, {17, 13}, {18, 14}, {19, 14},
        {20, 15}, {21, 26}, {22, 26}, {23, 26}, {24, 30}, {25, 37}, {26, 40}, {27, 33}, {28, 65}, {29, 71},
        {31, 27}, {32, 17}, {33, 18}, {34, 18}, {35, 19}, {36, 28}, {37, 28}, {38, 28}, {39, 32}, {40, 38},
        {41, 41}, {42, 67}, {43, 73}, {46, 8},  {47, 9},  {48, 35}, {49, 35}, {50, 35}, {51, 34}, {60, 70},
        {61, 50}, {62, 51}, {63, 62}, {64, 52}, {65, 53}, {66, 54}, {67, 55}, {68, 56}, {69, 57}, {70, 59},
        {71, 58}, {72, 66}, {73, 72},
    };
    // The range runs past both ends of the table and through its gaps (30, 44, 45 and 52 to 59).
    // Mode 0 is known and maps to 0, the same result as an unknown mode, so the log line is what
    // tells the two apart.
    for (int32_t mw = -2; mw <= 80; ++mw) {
        auto it = known.find(mw);
        tvhost::log::Capture log;
        EXPECT_EQ(alg_dbc_picmode_mapping(mw), it == known.end() ? 0u : it->second) << mw;
        EXPECT_EQ(log.contains("alg_dbc_picmode_mapping unknow type: " + std::to_string(mw)), it == known.end()) << mw;
    }
}

// The previous mode is kept by mapped value, not by event. Event 2 maps to 2 and makes 0 the
// previous mode; event 3 also maps to 2, so the previous mode stays 0; event 9 maps to 36, and 2
// becomes the previous mode.
TEST_F(DbcInput, PictureModeEventKeepsThePreviousModeOnlyOnChange) {
    g_config_ini.osd_contrast = 30;  // OSD_BL_CORRECT: each event chooses the OSD contrast anew
    alg_set_dbc_video_status(1);
    g_dbc_input_param.osd_contrast = 77;
    alg_set_dbc_picmode(2);
    EXPECT_EQ(alg_get_dbc_picmode(), 2u);
    EXPECT_EQ(uilPrePicMode, 0);
    EXPECT_EQ(g_dbc_input_param.osd_contrast, 50) << "not HDR video";
    g_yq5730_data_pending = false;
    gt_ctrl_flag.b_hdr = 1;
    alg_set_dbc_picmode(3);  // maps to 2 as well
    EXPECT_EQ(uilPrePicMode, 0);
    EXPECT_TRUE(g_yq5730_data_pending);
    EXPECT_EQ(g_dbc_input_param.osd_contrast, 30) << "HDR video: the configured value";
    gt_ctrl_flag.b_hdr = 0;
    alg_set_dbc_picmode(9);
    EXPECT_EQ(uilPrePicMode, 2);
    EXPECT_EQ(alg_get_dbc_picmode(), 36u);
}

// All members are single bytes, so the struct has no padding and memcmp compares nothing but
// flags; a wider member could bring in padding bytes of unspecified content. The member order must
// match ctrlFlags() and the table rows, which fill the struct by position.
struct CtrlFlags {
    uint8_t hdr, demo, fixed, dolby, exit, refresh, ls_reset;
};

CtrlFlags ctrlFlags() {
    return {gt_ctrl_flag.b_hdr, gt_ctrl_flag.b_mix_dimming_demo, gt_ctrl_flag.b_fixed_backlight, gt_ctrl_flag.b_dolby,
            g_dolby_exit_pending, g_dolby_refresh_pending, gt_ctrl_flag.b_ls_gain_reset};
}

void setCtrlFlags(uint8_t v) {
    gt_ctrl_flag.b_hdr = v;
    gt_ctrl_flag.b_mix_dimming_demo = v;
    gt_ctrl_flag.b_fixed_backlight = v;
    gt_ctrl_flag.b_dolby = v;
    g_dolby_exit_pending = v;
    g_dolby_refresh_pending = v;
    gt_ctrl_flag.b_ls_gain_reset = v;
}

// A row starts from the opposite of what its mode writes: mode 7 starts from zeros and sets
// b_fixed_backlight, mode 8 starts from ones and clears it. A flag written with its start value
// would look the same as an untouched one.
TEST_F(DbcInput, ControlStateTable) {
    // From all flags at `start`, mode sets exactly the flags listed; 2 means unchanged.
    struct Case {
        uint32_t mode;
        uint8_t start;
        CtrlFlags expected;
    } cases[] = {
        {1, 1, {1, 1, 0, 1, 1, 1, 1}},  {2, 0, {1, 0, 0, 0, 0, 0, 0}},  {3, 1, {0, 1, 1, 1, 1, 1, 1}},
        {4, 1, {1, 0, 0, 1, 1, 1, 1}},  {7, 0, {0, 0, 1, 0, 0, 0, 0}},  {8, 1, {1, 1, 0, 1, 1, 1, 1}},
        {11, 0, {0, 1, 0, 0, 0, 0, 0}}, {12, 1, {1, 0, 1, 1, 1, 1, 1}}, {15, 0, {0, 0, 0, 1, 1, 1, 0}},
        {16, 1, {1, 1, 1, 0, 1, 1, 1}}, {19, 0, {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        setCtrlFlags(c.start);
        EXPECT_EQ(alg_dbc_ctrl_state(c.mode), 0);
        CtrlFlags f = ctrlFlags();
        EXPECT_EQ(memcmp(&f, &c.expected, sizeof(f)), 0) << "mode " << c.mode;
    }
    // Without a light sensor mode 19's step leaves the gain reset request pending (see the light
    // sensor's tests for the step that serves it).
    for (uint32_t mode : {0u, 5u, 6u, 9u, 10u, 13u, 14u, 17u, 18u, 20u, 1000u}) {
        for (uint8_t start : {0, 1}) {
            setCtrlFlags(start);
            alg_dbc_ctrl_state(mode);
            CtrlFlags f = ctrlFlags();
            CtrlFlags same = {start, start, start, start, start, start, start};
            EXPECT_EQ(memcmp(&f, &same, sizeof(f)), 0) << "mode " << mode;
        }
    }
}

// The second call repeats 50 and still writes, so b_hdr decides here and not a changed value. The
// write count is cumulative. b_hdr is back at 0 before the last call, so the second write comes
// from the Smart Q condition.
TEST_F(DbcInput, ContrastIsWrittenAtOnceOnlyForHdrDolbyOrSmartQ) {
    alg_set_dbc_contrast(50);
    EXPECT_TRUE(zhal_sim::writes(Call::SetContrast).empty()) << "left to the DBC thread";
    EXPECT_TRUE(g_contrast_ui_changed);
    EXPECT_EQ(dbc_ui_value.ui_contrast, 50);
    gt_ctrl_flag.b_hdr = 1;
    alg_set_dbc_contrast(50);
    ASSERT_EQ(zhal_sim::writes(Call::SetContrast).size(), 1u);
    EXPECT_EQ(dbc_runtime.ui1_contrast_cur, dbc_runtime.ui1_contrast_pre);
    EXPECT_FALSE(g_contrast_ui_changed) << "the register write clears it";
    gt_ctrl_flag.b_hdr = 0;
    pqalg_test::enableSmartQ();
    ASSERT_TRUE(alg_hdr_auto_mapping_smart_q_enable());
    alg_set_dbc_contrast(60);
    EXPECT_EQ(zhal_sim::writes(Call::SetContrast).size(), 2u);
}

TEST_F(DbcInput, MixDimmingBeforeTheStartDelayOnlyStoresTheSwitch) {
    g_dbc_started = false;
    mab_mix_adjust_en = 1;
    alg_set_dbc_mixdimming(1);
    EXPECT_TRUE(dbc_ui_value.b_mix_dimming);
    EXPECT_TRUE(dbc_ui_value.b_mix_dimming_pre);
    EXPECT_TRUE(zhal_sim::writes(Call::SetDimmingDuty).empty());
}

TEST_F(DbcInput, MixDimmingSwitchChangesTheActiveCurveAndSteps) {
    g_dbc_started = true;
    mab_mix_adjust_en = 1;
    dbc_ui_value.b_mix_dimming = true;
    dbc_ui_value.b_mix_dimming_pre = true;
    dbc_ui_value.ui_backlight = 100;
    alg_set_dbc_mixdimming(0);
    EXPECT_EQ(ui1_pdim_curve[0], ui1_bl_mix_off_reg[0]);
    EXPECT_EQ(dbc_runtime.ui1_backlight_pre, 255);
    EXPECT_EQ(gt_mix_dimming.ui1_pdim_target, 255) << "default curve: P = b";
    EXPECT_EQ(gt_mix_dimming.ui1_adim_target, 128) << "default curve: A = A_2D";
    auto duties = zhal_sim::writes(Call::SetDimmingDuty);
    size_t written = duties.size();
    ASSERT_EQ(written, 2u) << "one mixed step: PWM found at its target, then the analog value moves";
    EXPECT_EQ(duties[0].text(), "duty mode=0 val=255 pts=51,102,153,204,255 kind=2");
    EXPECT_EQ(duties[1].target, 1u);
    EXPECT_FALSE(dbc_ui_value.b_mix_dimming_pre);
    EXPECT_TRUE(pqalg_test::semaphoreIsFree()) << "the semaphore was given back";

    // An event while the backlight is off still swaps the curve and uses up the change: the same
    // switch value sent after the backlight is back finds no difference and triggers no step.
    bBacklightOff = true;
    alg_set_dbc_mixdimming(1);
    EXPECT_EQ(ui1_pdim_curve[0], ui1_bl_common_reg[0]);
    EXPECT_EQ(zhal_sim::writes(Call::SetDimmingDuty).size(), written) << "no step while the backlight is off";
    bBacklightOff = false;
    alg_set_dbc_mixdimming(1);
    EXPECT_EQ(zhal_sim::writes(Call::SetDimmingDuty).size(), written) << "no change, no step";
}

TEST_F(DbcInput, CountryCurveFromItsSectionWithBytesCut) {
    IniChain chain;
    chain.files["/zepconfig/hw/bl.ini"] =
            "[DBC_CURVE_LOW_RUM]\nA1 = 300\nBP = 0\n[DBC_CURVE_HIGH_RUM]\nK = 5\n"
            "[DBC_CURVE_LOW_PALEST]\nBP = 9\n[DBC_CURVE_LOW_]\nA2 = 17\n";
    loadChain(chain);
    alg_set_dbc_country(18);
    EXPECT_EQ(dbc_special_curve.ui1_low_a1, 44) << "300 cut to a byte";
    EXPECT_FALSE(dbc_special_curve.b_special);
    EXPECT_EQ(dbc_special_curve.ui1_high_k, 5);
    // Neither this key nor the high BP below stands in the text, so 100 and 80 are the country
    // curve's own defaults. The general curves take 60 and 70 for the same keys.
    EXPECT_EQ(dbc_special_curve.ui1_low_a1_bl, 100);
    EXPECT_EQ(dbc_special_curve.ui1_high_bp, 80);
    alg_set_dbc_country(104);
    EXPECT_TRUE(dbc_special_curve.b_special);
    EXPECT_EQ(dbc_special_curve.ui1_low_bp, 9);
    tvhost::log::Capture log;
    alg_set_dbc_country(300);  // no code: the keys have no country part
    EXPECT_EQ(dbc_special_curve.ui1_low_a2, 17);
    EXPECT_TRUE(log.contains("country 300 is \n"));
}

TEST_F(DbcInput, SensorSupportFromThePqService) {
    zutils_sim::pq::scriptGet(0, 0, {3});
    zutils_sim::pq::scriptGet(1, -1, {1});
    alg_dbc_lightsensor_init();
    EXPECT_TRUE(b_light_sensor_support);
    EXPECT_TRUE(b_rgb_sensor_support) << "a failed read leaves the shared byte as the first read filled it";
    // In the second round the first read fails with no data to deliver, and light-sensor support
    // goes from true to false. A failed first read therefore doesn't preserve the result of an
    // earlier call.
    zutils_sim::pq::scriptGet(0, -1, {});
    zutils_sim::pq::scriptGet(1, 0, {0});
    alg_dbc_lightsensor_init();
    EXPECT_FALSE(b_light_sensor_support);
    EXPECT_FALSE(b_rgb_sensor_support);
}

}  // namespace
