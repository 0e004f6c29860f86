// DBC initialisation and ini loaders: defaults, widths, clamps, list rules and the hot reload.
#include <cstring>
#include <string>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_runtime.h"
#include "alg_dbc_state.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::IniChain;
using pqalg_test::PqalgTest;
using zhal_sim::Call;

class DbcLoader : public PqalgTest {
protected:
    // The input record must hold its defaults before alg_dbc_init runs, because the UI backlight
    // and contrast that the tests expect after it (100 each) come from there.
    void SetUp() override {
        PqalgTest::SetUp();
        alg_dbc_input_param_init();
    }

    // The chain with these texts as the backlight, picture-curve and hardware ini bodies.
    void loadWith(const std::string &backlight, const std::string &piccurve = "", const std::string &hid = "") {
        // The hardware text is appended to the entry for its file, which keeps anything the chain
        // already holds there, while the other three files are assigned whole. The tests call the
        // loader they need after this, since this helper only puts the texts in place.
        IniChain chain;
        chain.files["/zepconfig/hw/bl.ini"] = backlight;
        chain.files["/zepconfig/hw/pic.ini"] = piccurve;
        chain.files["/zepconfig/hw/small_pq.ini"] = "";
        chain.files["/zepconfig/hw/hid7.ini"] +=
                "[Drives]\n" + hid;  // a second [Drives] section adds to the first
        loadChain(chain);
    }
};

// Points are compared in order from index 0, and a list shorter than five would check just the
// leading points. The index has already advanced when the failure message is built, hence the
// minus one there.
template <typename T>
void expectCurve(const alg_curve5 &curve, std::initializer_list<T> points, const char *what) {
    int i = 0;
    for (T p : points) EXPECT_EQ(curve[i++], p) << what << " point " << i - 1;
}

// One loaded field and the default its key has when no ini file names it.
struct Default {
    // Both values are long so that bytes, 16-bit fields, booleans and signed integers fit one
    // table and go through one comparison.
    const char *key;
    long loaded;
    long expected;
};

TEST_F(DbcLoader, WithoutIniFilesEveryFieldTakesItsDefault) {
    alg_dbc_init();
    const alg_dbc_constant &c = dbc_constant;
    const alg_dbc_curve &d = dbc_curve;
    const alg_apl_curve &a = apl_curve;
    const alg_new_apl_curve &n = new_apl_curve;
    const alg_bl_wb_conf &w = bl_wb_conf;
    const alg_ls_arg &ls = st_ls_arg;
    const alg_ls_rgb_arg &rgb = st_ls_rgb_arg;
    // The table copies each value as it stands after alg_dbc_init, so nothing may alter the fields
    // between that call and this line. Some rows are derived from others: b_st_bl_on is 1 because
    // ST_BL is 255, the no-signal backlight repeats NO_S_BL (180), and the manager's sleep time
    // repeats SLEEP_TIME (30).
    const Default defaults[] = {
        {"DynamicBacklight.SLEEP_TIME", c.ui1_sleep_time, 30},
        {"DynamicBacklight.I_MAX", c.ui1_i_max, 30},
        {"DynamicBacklight.A_S", c.ui1_a_s, 44},
        {"DynamicBacklight.CE1", c.ui1_ce1, 55},
        {"DynamicBacklight.CE2", c.ui1_ce2, 75},
        {"DynamicBacklight.CED", c.ui1_ced, 30},
        {"DynamicBacklight.ST_BL", c.ui1_st_bl, 255},
        {"DynamicBacklight.PBL_A", c.ui1_pbl_a, 4},
        {"DynamicBacklight.PBL_D_A", c.ui1_pbl_d_a, 5},
        {"DynamicBacklight.PBL_I", c.ui1_pbl_i, 2},
        {"DynamicBacklight.PBL_D_I", c.ui1_pbl_d_i, 3},
        {"DynamicBacklight.LOGO_A", c.ui1_logo_a, 20},
        {"DynamicBacklight.LOGO_D_A", c.ui1_logo_d_a, 26},
        {"DynamicBacklight.LOGO_LS", c.ui1_logo_ls, 0},
        {"DynamicBacklight.LOGO_HS", c.ui1_logo_hs, 27},
        {"DynamicBacklight.LOGO_LP", c.ui1_logo_lp, 80},
        {"DynamicBacklight.LOGO_D_LP", c.ui1_logo_d_lp, 70},
        {"DynamicBacklight.LOGO_HP", c.u16_logo_hp, 300},
        {"DynamicBacklight.LOGO_D_HP", c.u16_logo_d_hp, 350},
        {"DynamicBacklight.START_D", c.u16_start_d, 500},
        {"DynamicBacklight.VERSION", c.u16_config_version, 0},
        {"DynamicBacklight.LOGO_I", c.ui1_logo_i, 29},
        {"DynamicBacklight.LOGO_D_I", c.ui1_logo_d_i, 30},
        {"DynamicBacklight.PBL_APL_RE", c.ui1_pbl_apl_re, 10},
        {"DynamicBacklight.PBL_BL", c.ui1_pbl_bl, 10},
        {"DynamicBacklight.ADIM_CORNER", c.ui1_adim_corner, 200},
        {"DynamicBacklight.LOW_HIS", c.ui1_low_his, 5},
        {"DynamicBacklight.APL_LOW", c.ui1_apl_low, 38},
        {"DynamicBacklight.APL_HIGH", c.ui1_apl_high, 55},
        {"DynamicBacklight.APL_I", c.ui1_apl_i, 27},
        {"DynamicBacklight.HIST_RATIO", c.ui1_hist_ratio, 73},
        {"LOCAL_DIMING", localDimmingFlag, 0},
        {"MixAdjustBacklight.VERSION", mab_version, 0},
        {"MixAdjustBacklight.MIX_ADJUST_EN", mab_mix_adjust_en, 0},
        {"MixAdjustBacklight.A_3D", mab_a_3d, 255},
        {"MixAdjustBacklight.A_2D", mab_a_2d, 128},
        {"MixAdjustBacklight.A_MIN", mab_a_min, 60},
        {"MixAdjustBacklight.AP", mab_ap, 255},
        {"MixAdjustBacklight.P_3D", mab_p_3d, 56},
        {"MixAdjustBacklight.P_MAX", mab_p_max, 255},
        {"MixAdjustBacklight.PWM_C", mab_pwm_c, 2},
        {"MixAdjustBacklight.A_FREQ", mab_a_freq, 180},
        {"MixAdjustBacklight.PO_M", mab_Power_12V_flag, 0},
        {"MixAdjustBacklight.PO_UP_P", mab_po_up_p, 56},
        {"MixAdjustBacklight.PO_UP_A", mab_po_up_a, 255},
        {"MixAdjustBacklight.PO_UP_DUTY", mab_po_up_duty, 200},
        {"MixAdjustBacklight.NO_S_BL", mab_no_s_bl, 180},
        {"MixAdjustBacklight.DEMO_M_BL", mab_demo_m_bl, 60},
        {"MixAdjustBacklight.UI_SUPPORT", mab_ui_support, 0},
        {"DBC_CONTROL.WORK_M", e_dbc_work_mode, 0},
        {"DBC_CURVE_LOW.A1", d.ui1_low_a1, 20},
        {"DBC_CURVE_LOW.A1_BL", d.ui1_low_a1_bl, 60},
        {"DBC_CURVE_LOW.K", d.ui1_low_k, 20},
        {"DBC_CURVE_LOW.A2", d.ui1_low_a2, 130},
        {"DBC_CURVE_LOW.BP", d.ui1_low_bp, 80},
        {"DBC_CURVE_HIGH.A1", d.ui1_high_a1, 40},
        {"DBC_CURVE_HIGH.A1_BL", d.ui1_high_a1_bl, 20},
        {"DBC_CURVE_HIGH.K", d.ui1_high_k, 22},
        {"DBC_CURVE_HIGH.A2", d.ui1_high_a2, 130},
        {"DBC_CURVE_HIGH.BP", d.ui1_high_bp, 70},
        {"DBC_CONTROL.DBC_M", d.ui1_dbc_m, 0},
        {"DBC_CONTROL.DBC_EN", d.b_dbc_en, 1},
        {"DBC_CURVE_APL.SUPPORT_MALA", a.b_support_mala, 0},
        {"DBC_CURVE_APL.SUPPORT_APL_CURVE", a.b_support_apl_curve, 0},
        {"DBC_CURVE_APL.APLA", a.ui1_apla, 0},
        {"DBC_CURVE_APL.APLA_BL", a.ui1_apla_bl, 30},
        {"DBC_CURVE_APL.APLB", a.ui1_aplb, 15},
        {"DBC_CURVE_APL.APLB_BL", a.ui1_aplb_bl, 50},
        {"b_st_bl_on (ST_BL is not 0)", a.b_st_bl_on, 1},
        {"NEW_APL_CURVE.SUPPORT_NEW_APL_CURVE", n.b_support_new_apl_curve, 1},
        {"NEW_APL_CURVE.NEW_CURVE_POINT1_APL", n.ui1_point1_apl, 20},
        {"NEW_APL_CURVE.NEW_CURVE_POINT1_BL", n.ui1_point1_bl, 90},
        {"NEW_APL_CURVE.NEW_CURVE_POINT2_APL", n.ui1_point2_apl, 67},
        {"NEW_APL_CURVE.NEW_CURVE_POINT2_BL", n.ui1_point2_bl, 255},
        {"NEW_APL_CURVE.NEW_CURVE_POINT3_APL", n.ui1_point3_apl, 102},
        {"NEW_APL_CURVE.NEW_CURVE_POINT3_BL", n.ui1_point3_bl, 255},
        {"NEW_APL_CURVE.NEW_CURVE_POINT4_APL", n.ui1_point4_apl, 255},
        {"NEW_APL_CURVE.NEW_CURVE_POINT4_BL", n.ui1_point4_bl, 255},
        {"BL_WB.WB_EN", w.b_wb_en, 0},
        {"BL_WB.BL1", w.i4_bl1, 0},
        {"BL_WB.BL2", w.i4_bl2, 100},
        {"BL_WB.R1", w.i4_r1, 0},
        {"BL_WB.R2", w.i4_r2, 0},
        {"BL_WB.B1", w.i4_b1, 0},
        {"BL_WB.B2", w.i4_b2, 0},
        {"BL_WB.LD_R", w.i4_ld_r, 0},
        {"BL_WB.LD_G", w.i4_ld_g, 0},
        {"BL_WB.LD_B", w.i4_ld_b, 0},
        {"BL_WB.WB_GAIN", w.i4_wb_gain, 1000},
        // Without a PARA value the light-sensor loader changes nothing: the start values stay.
        {"st_ls_arg version", ls.ui1_ls_version, 1},
        {"st_ls_arg adc_min", ls.adc_min, 63},
        {"st_ls_arg adc_max", ls.adc_max, 64},
        {"st_ls_arg light_min", ls.light_min, 20},
        {"st_ls_arg light_max", ls.light_max, 0},
        {"Drives.LIGHT_SENSOR.GAIN", rgb.i2_ls_gain, 1000},
        {"Drives.LIGHT_SENSOR.DG", rgb.i2_ls_dg, 2},
        {"Drives.LIGHT_SENSOR.IT", rgb.i2_ls_it, 400},
        {"Drives.LIGHT_SENSOR.LT", rgb.i2_ls_lt, 10},
        {"Drives.LIGHT_SENSOR.RGAIN", rgb.i4_rgain, 31400},
        {"Drives.LIGHT_SENSOR.GGAIN", rgb.i4_ggain, 27200},
        {"Drives.LIGHT_SENSOR.BGAIN", rgb.i4_bgain, 18500},
        {"b_dolby_backlight_support", b_dolby_backlight_support, 0},
        // The DBC state that the writers and the pipeline start from.
        {"g_no_signal_backlight (NO_S_BL)", g_no_signal_backlight, 180},
        {"g_dbc_mgr_sleep_time (SLEEP_TIME)", alg_get_dbc_mgr_sleep_time(), 30},
        {"b_backlight_constant_scene", b_backlight_constant_scene, 0},
        {"b_scan_channel", b_scan_channel, 0},
        {"b_change_channel", b_change_channel, 0},
        {"g_change_channel_skip", g_change_channel_skip, 1},
        {"g_quick_adjust_contrast_flag", g_quick_adjust_contrast_flag, 0},
        {"bBacklightOff", bBacklightOff, 0},
        {"g_signal_connect", g_signal_connect, 0},
        {"g_signal_mute", g_signal_mute, 1},
        {"g_dbc_device_id", g_dbc_device_id, 0},
        {"g_dbc_window_id", g_dbc_window_id, 0},
        {"ui_backlight (the input default)", dbc_ui_value.ui_backlight, 100},
        {"ui_contrast (the input default)", dbc_ui_value.ui_contrast, 100},
    };
    for (const Default &row : defaults) EXPECT_EQ(row.loaded, row.expected) << row.key;
    expectCurve(ui1_bl_common_reg, {10, 64, 128, 192, 255}, "common");
    expectCurve(ui1_pdim_curve, {10, 64, 128, 192, 255}, "pdim");
    expectCurve(ui1_bl_mix_off_reg, {51, 102, 153, 204, 255}, "mix off");
    expectCurve(g_contrast_curve, {0, 64, 128, 192, 255}, "cached contrast curve");
    // The inner loop stops at PIC_ITEM_BACKLIGHT, so it relies on the backlight being numbered
    // after the items whose default is all zeros. The backlight item has a non-zero default of its
    // own, and it differs from the common curve's 10, 64, 128, 192, 255 because the two come from
    // separate loaders.
    for (int slot = 0; slot < PIC_CURVE_SLOTS; ++slot) {
        for (int item = 0; item < PIC_ITEM_BACKLIGHT; ++item) expectCurve(pic_curve[slot][item], {0, 0, 0, 0, 0}, "pic");
        expectCurve(pic_curve[slot][PIC_ITEM_BACKLIGHT], {60, 90, 128, 180, 255}, "pic backlight");
    }
    // Expected and loaded bytes are paired by position, so both arrays must list the fields in the
    // same order: step, run, pause and the two counters for contrast, the same five for dimming,
    // then the ready flag.
    const uint8_t sync[] = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1};
    const alg_dbc_sync_arg &sa = gt_dbc_sync_arg;
    const uint8_t loaded_sync[] = {sa.ui1_contrast_step, sa.ui1_contrast_run,  sa.ui1_contrast_pause,
                                   sa.ui1_contrast_cnt,  sa.ui1_contrast_pause_cnt, sa.ui1_dim_step,
                                   sa.ui1_dim_run,       sa.ui1_dim_pause,     sa.ui1_dim_cnt,
                                   sa.ui1_dim_pause_cnt, sa.b_sync_ready};
    for (size_t k = 0; k < sizeof(sync); ++k) EXPECT_EQ(loaded_sync[k], sync[k]) << "cadence byte " << k;
    const uint8_t spare[] = {1, 1, 10, 0, 0, 1, 1, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(sa.spare[k], spare[k]) << "spare byte " << k;
}

// The sleep time is held between 6 and 30: 0 and 5 become 6, 31 and 300 become 30. Other fields
// have no such limit and simply lose their upper bits: I_MAX 300 - 256 = 44 in a byte, LOGO_HP
// 70000 - 65536 = 4464 in 16 bits. A_FREQ is wide enough to keep 70000.
TEST_F(DbcLoader, ValuesAreCutToTheirWidthAndSleepTimeIsLimited) {
    struct Case {
        const char *sleep;
        uint8_t expected;
    } cases[] = {{"0", 6}, {"31", 30}, {"300", 30}, {"10", 10}, {"5", 6}};
    for (const Case &c : cases) {
        loadWith(std::string("[DynamicBacklight]\nSLEEP_TIME = ") + c.sleep +
                 "\nI_MAX = 300\nLOGO_HP = 70000\n[DBC_CONTROL]\nDBC_EN = 5\nWORK_M = 2\n[BL_WB]\nWB_EN = 300\n"
                 "[MixAdjustBacklight]\nA_FREQ = 70000\nUI_SUPPORT = 9\n");
        alg_dbc_init();
        EXPECT_EQ(dbc_constant.ui1_sleep_time, c.expected) << c.sleep;
        EXPECT_EQ(alg_get_dbc_mgr_sleep_time(), c.expected);
        EXPECT_EQ(dbc_constant.ui1_i_max, 44);
        EXPECT_EQ(dbc_constant.u16_logo_hp, 70000 - 65536);
        EXPECT_TRUE(dbc_curve.b_dbc_en);
        EXPECT_EQ(e_dbc_work_mode, 2);
        // Unlike DBC_EN and UI_SUPPORT, which turn any non-zero number given here into true, this
        // switch is stored as a byte, so 300 is kept as 44.
        EXPECT_EQ(bl_wb_conf.b_wb_en, 44);
        EXPECT_EQ(mab_a_freq, 70000u);
        EXPECT_TRUE(mab_ui_support);
    }
}

// A list is taken whole or not at all. The first one has five points but a fifth of 0, the next
// two have four and six points, and all three are refused; only the last meets both conditions.
TEST_F(DbcLoader, BacklightCurvesNeedExactlyFivePointsWithAFifthPoint) {
    struct Case {
        const char *mix_on;
        bool replaced;
    } cases[] = {{"10, 20, 30, 40, 0", false}, {"1, 2, 3, 4", false}, {"1, 2, 3, 4, 5, 6", false},
                 {"11, 22, 33, 44, 55", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mix_on);
        // Planting 10 to 14 makes a refusal visible: the old points must survive as they are, and
        // must not be replaced by the default curve, which also begins with 10.
        for (int i = 0; i < 5; ++i) ui1_bl_common_reg[i] = uint8_t(10 + i);
        loadWith("", std::string("[ALL_SOURCE]\nBACKLIGHT.MIX_ON = ") + c.mix_on + "\nBACKLIGHT.MIX_OFF = 1,2,3,4,9\n");
        alg_dbc_init();
        if (c.replaced) {
            expectCurve(ui1_bl_common_reg, {11, 22, 33, 44, 55}, "common");
        } else {
            expectCurve(ui1_bl_common_reg, {10, 11, 12, 13, 14}, "common");
        }
        // The active PWM curve is copied from the common curve whether or not the new list was
        // taken. The mix-off list is judged by itself, so it is loaded even when MIX_ON is
        // refused.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ui1_pdim_curve[i], ui1_bl_common_reg[i]);
        expectCurve(ui1_bl_mix_off_reg, {1, 2, 3, 4, 9}, "mix off");
    }
    // The picture-curve loader takes the MIX_ON values without the count rule.
    loadWith("", "[ALL_SOURCE]\nBACKLIGHT.MIX_ON = 10, 20, 30, 40, 0\n[HDMI]\ncontrast = 0,60,120,180,240\n");
    alg_dbc_init();
    // The key stands under [ALL_SOURCE] alone, yet the PC slot receives it, whereas the contrast
    // given under [HDMI] is looked up in the slot of that source.
    expectCurve(pic_curve[PIC_CURVE_PC][PIC_ITEM_BACKLIGHT], {10, 20, 30, 40, 0}, "pc backlight");
    expectCurve(pic_curve[PIC_CURVE_HDMI][PIC_ITEM_CONTRAST], {0, 60, 120, 180, 240}, "hdmi contrast");
}

// The first four numbers are coefficients, so index 3 is 4 throughout. V3 and V4 then give adc_min
// (5) and adc_a (6), with light_c at 11, adc_max at 12 and light_min at 13; V4 adds light_max
// (14), which is 100 in the other complete lists. V1 and V2 give just adc_min, adc_max and
// light_min, and V2 is recorded as version 1. The prefix may be in either case. A true result
// means the key was found, even if the list has the wrong length.
TEST_F(DbcLoader, LightSensorParaListsByVersion) {
    struct Case {
        const char *para;
        bool found;
        uint8_t version, adc_min, adc_max, light_min, light_max, adc_a, light_c;
        float coef3;
    } cases[] = {
        {"v4,1,2,3,4,5,6,7,8,9,10,11,12,13,14", true, 4, 5, 12, 13, 14, 6, 11, 4},
        {"V3,1,2,3,4,5,6,7,8,9,10,11,12,13", true, 3, 5, 12, 13, 100, 6, 11, 4},
        {"V1,1,2,3,4,50,60,70", true, 1, 50, 60, 70, 100, 0, 0, 4},
        {"V2,1,2,3,4,50,60,70", true, 1, 50, 60, 70, 100, 0, 0, 4},
        {"V3,1,2,3,4,5,6,7,8,9,10,11,12", true, 3, 63, 64, 20, 0, 0, 0, 4},  // wrong length: version and coefficients
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.para);
        // The structure is global, so without this reset the wrong-length list would be checked
        // against values left by the case before it, and adc_max would show 60 where the untouched
        // 64 is expected.
        st_ls_arg.ui1_ls_version = 1;
        st_ls_arg.adc_min = 63;
        st_ls_arg.adc_max = 64;
        st_ls_arg.light_min = 20;
        st_ls_arg.light_max = 0;
        st_ls_arg.adc_a = 0;
        st_ls_arg.light_c = 0;
        loadWith("", "", std::string("LIGHT_SENSOR.PARA = ") + c.para + "\nLIGHT_SENSOR.RGAIN = 30000\n");
        EXPECT_EQ(alg_load_light_sensor_para_from_ini(), c.found);
        EXPECT_EQ(st_ls_arg.ui1_ls_version, c.version);
        EXPECT_EQ(st_ls_arg.adc_min, c.adc_min);
        EXPECT_EQ(st_ls_arg.adc_max, c.adc_max);
        EXPECT_EQ(st_ls_arg.light_min, c.light_min);
        EXPECT_EQ(st_ls_arg.light_max, c.light_max);
        EXPECT_EQ(st_ls_arg.adc_a, c.adc_a);
        EXPECT_EQ(st_ls_arg.light_c, c.light_c);
        EXPECT_EQ(st_ls_rgb_arg.f_ls_coef[3], c.coef3);
        EXPECT_EQ(st_ls_rgb_arg.i4_rgain, 30000);
    }
}

// The loader returns before it reads the gain keys when PARA is absent. The planted 1 differs both
// from the 30000 in the text and from the usual 31400, so a write of either would show.
TEST_F(DbcLoader, MissingLightSensorParaLeavesEverything) {
    st_ls_rgb_arg.i4_rgain = 1;
    tvhost::log::Capture log;
    loadWith("", "", "LIGHT_SENSOR.RGAIN = 30000\n");
    EXPECT_FALSE(alg_load_light_sensor_para_from_ini());
    EXPECT_EQ(st_ls_rgb_arg.i4_rgain, 1);
    EXPECT_TRUE(log.contains("alg_load_light_sensor_para_from_ini version is NULL!"));
}

// The mapping can't be reversed: 252 and 122 both give AAA.
TEST_F(DbcLoader, CountryCodes) {
    struct Case {
        int32_t id;
        const char *code;
    } cases[] = {{18, "RUM"}, {57, "ROU"}, {252, "AAA"}, {122, "AAA"}, {0, "AUS"}, {198, "IMN"}, {189, "COK"}};
    for (const Case &c : cases) {
        // Filled with four letters and no terminator, so the string comparison holds only if the
        // function writes the closing zero as well as the three letters.
        char out[4] = {'x', 'x', 'x', 'x'};
        EXPECT_TRUE(alg_country_id_to_code(c.id, out));
        EXPECT_STREQ(out, c.code) << c.id;
    }
    // An id outside the table still returns true and leaves the buffer as it was. A caller
    // therefore can't detect it from the result and has to initialise the buffer first, otherwise
    // it would go on with old content.
    for (int32_t id : {253, 300, -1}) {
        char out[4] = {'x', 'y', 'z', 0};
        EXPECT_TRUE(alg_country_id_to_code(id, out));
        EXPECT_STREQ(out, "xyz") << id;
    }
    for (int32_t id = 0; id <= 252; ++id) {
        // Zeroed because an unknown id writes nothing: an id without a row would leave the length
        // at 0 and fail the check.
        char out[4] = {};
        alg_country_id_to_code(id, out);
        EXPECT_EQ(strlen(out), 3u) << "every id up to 252 has a row: " << id;
    }
}

// The second answer pairs the failure code -1 with the value 0. The flag stays true, so the value
// is taken over only when the query succeeds.
TEST_F(DbcLoader, DolbyBacklightSupportIsAskedOnce) {
    zhal_sim::script(Call::GetPqFeatureSupport, 0, {1});
    alg_dbc_init_dolby_backlight();
    EXPECT_TRUE(b_dolby_backlight_support);
    zhal_sim::script(Call::GetPqFeatureSupport, -1, {0});
    alg_dbc_init_dolby_backlight();
    EXPECT_TRUE(b_dolby_backlight_support) << "a failed query keeps the value";
}

const char *kFirstBacklight =
        "[MixAdjustBacklight]\nA_MIN = 1\nAP = 2\nPO_UP_DUTY = 3\nNO_S_BL = 4\nA_2D = 5\n"
        "[DynamicBacklight]\nVERSION = 1\nCED = 2\nST_BL = 0\nI_MAX = 3\n"
        "[NEW_APL_CURVE]\nNEW_CURVE_POINT1_BL = 1\nNEW_CURVE_POINT1_APL = 2\n"
        "[DBC_CURVE_LOW]\nA1 = 1\n[DBC_CONTROL]\nDBC_M = 1\nWORK_M = 1\n[DBC_CURVE_APL]\nAPLA = 1\n[BL_WB]\nBL1 = 1\n";
// Holds the same keys as the first text with a different value for each, so after the reload each
// checked field shows by its value which of the two texts it came from.
const char *kSecondBacklight =
        "[MixAdjustBacklight]\nA_MIN = 11\nAP = 12\nPO_UP_DUTY = 13\nNO_S_BL = 14\nA_2D = 15\n"
        "[DynamicBacklight]\nVERSION = 11\nCED = 12\nST_BL = 13\nI_MAX = 14\n"
        "[NEW_APL_CURVE]\nNEW_CURVE_POINT1_BL = 11\nNEW_CURVE_POINT1_APL = 12\n"
        "[DBC_CURVE_LOW]\nA1 = 11\n[DBC_CONTROL]\nDBC_M = 11\nWORK_M = 11\n[DBC_CURVE_APL]\nAPLA = 11\n[BL_WB]\nBL1 = 11\n";

// The reload picks single keys, not whole sections: A_MIN changes from 1 to 11 while A_2D in the
// same section stays 5, and the first point of the new APL curve takes its new BL but keeps its
// old APL. A field added to the loaders therefore belongs to one of the two groups below,
// depending on whether it may change while running.
TEST_F(DbcLoader, HotReloadChangesOnlyItsSubset) {
    loadWith(kFirstBacklight, "[ALL_SOURCE]\nBACKLIGHT.MIX_ON = 1,2,3,4,5\n[ATV]\ncontrast = 1,1,1,1,1\n");
    alg_dbc_init();
    ASSERT_FALSE(apl_curve.b_st_bl_on);
    tvhost::testing::writeRootFile("/userdata/small_pq.ini", std::string(kSecondBacklight) +
                                           "[ALL_SOURCE]\nBACKLIGHT.MIX_ON = 6,7,8,9,10\n[ATV]\ncontrast = 2,2,2,2,2\n");
    // The configuration has to take in the new file before the DBC fields are copied from it. The
    // result is asserted because the checks below mean nothing if the file was not picked up.
    ASSERT_EQ(alg_config_init_hot(), 1);
    alg_dbc_reload_config();
    // Reloaded
    EXPECT_EQ(mab_a_min, 11);
    EXPECT_EQ(mab_ap, 12);
    EXPECT_EQ(mab_po_up_duty, 13);
    EXPECT_EQ(mab_no_s_bl, 14);
    // This is a separate copy of NO_S_BL, so the reload has to refresh it together with
    // mab_no_s_bl.
    EXPECT_EQ(g_no_signal_backlight, 14);
    EXPECT_EQ(dbc_constant.u16_config_version, 11);
    EXPECT_EQ(dbc_constant.ui1_ced, 12);
    EXPECT_EQ(dbc_constant.ui1_st_bl, 13);
    EXPECT_EQ(new_apl_curve.ui1_point1_bl, 11);
    EXPECT_EQ(dbc_curve.ui1_low_a1, 11);
    EXPECT_EQ(bl_wb_conf.i4_bl1, 11);
    expectCurve(ui1_bl_common_reg, {6, 7, 8, 9, 10}, "common");
    expectCurve(ui1_pdim_curve, {6, 7, 8, 9, 10}, "pdim");
    // Kept
    EXPECT_EQ(mab_a_2d, 5);
    EXPECT_EQ(dbc_constant.ui1_i_max, 3);
    EXPECT_EQ(new_apl_curve.ui1_point1_apl, 2);
    EXPECT_EQ(dbc_curve.ui1_dbc_m, 1);
    EXPECT_EQ(e_dbc_work_mode, 1);
    EXPECT_EQ(apl_curve.ui1_apla, 1);
    // ST_BL went from 0 to 13, which would give true at start-up. After a hot reload the flag and
    // the value it came from can therefore disagree.
    EXPECT_FALSE(apl_curve.b_st_bl_on) << "derived at start-up only";
    expectCurve(pic_curve[PIC_CURVE_ATV][PIC_ITEM_CONTRAST], {1, 1, 1, 1, 1}, "picture curves");
}

}  // namespace
