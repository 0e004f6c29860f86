// DBC initialisation and ini loaders: defaults, widths, clamps, list rules and the hot reload.
#include <cstring>
#include <string>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_runtime.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::IniChain;
using pqalg_test::PqalgTest;
using zhal_sim::Call;

class DbcLoader : public PqalgTest {
protected:
    void SetUp() override {
        PqalgTest::SetUp();
        alg_dbc_input_param_init();
    }

    // The chain with these texts as the backlight, picture-curve and hardware ini bodies.
    void loadWith(const std::string &backlight, const std::string &piccurve = "", const std::string &hid = "") {
        IniChain chain;
        chain.files["/zepconfig/hw/bl.ini"] = backlight;
        chain.files["/zepconfig/hw/pic.ini"] = piccurve;
        chain.files["/zepconfig/hw/small_pq.ini"] = "";
        chain.files["/zepconfig/hw/hid7.ini"] +=
                "[Drives]\n" + hid;  // a second [Drives] section adds to the first
        loadChain(chain);
    }
};

template <typename T>
void expectCurve(const alg_curve5 &curve, std::initializer_list<T> points, const char *what) {
    int i = 0;
    for (T p : points) EXPECT_EQ(curve[i++], p) << what << " point " << i - 1;
}

TEST_F(DbcLoader, WithoutIniFilesEveryFieldTakesItsDefault) {
    alg_dbc_init();
#define CHECK_DEFAULT(record, field, type, key, fallback) \
    EXPECT_EQ(static_cast<type>(record.field), static_cast<type>(fallback)) << #field;
#define CHECK_CONSTANT(field, type, key, fallback) CHECK_DEFAULT(dbc_constant, field, type, key, fallback)
#define CHECK_CURVE(field, type, key, fallback) CHECK_DEFAULT(dbc_curve, field, type, key, fallback)
#define CHECK_APL(field, type, key, fallback) CHECK_DEFAULT(apl_curve, field, type, key, fallback)
#define CHECK_NEW_APL(field, type, key, fallback) CHECK_DEFAULT(new_apl_curve, field, type, key, fallback)
#define CHECK_BL_WB(field, type, key, fallback) CHECK_DEFAULT(bl_wb_conf, field, type, key, fallback)
#define CHECK_MIX(field, type, key, fallback) EXPECT_EQ(static_cast<type>(field), static_cast<type>(fallback)) << #field;
    ALG_DBC_CONSTANT_FIELDS(CHECK_CONSTANT)
    ALG_DBC_CURVE_FIELDS(CHECK_CURVE)
    ALG_APL_CURVE_FIELDS(CHECK_APL)
    ALG_NEW_APL_CURVE_FIELDS(CHECK_NEW_APL)
    ALG_BL_WB_FIELDS(CHECK_BL_WB)
    ALG_MIX_ADJUST_FIELDS(CHECK_MIX)
    EXPECT_EQ(e_dbc_work_mode, 0);
    EXPECT_EQ(localDimmingFlag, 0);
    EXPECT_TRUE(apl_curve.b_st_bl_on);
    EXPECT_EQ(g_no_signal_backlight, 180);
    EXPECT_EQ(alg_get_dbc_mgr_sleep_time(), 30u);
    expectCurve(ui1_bl_common_reg, {10, 64, 128, 192, 255}, "common");
    expectCurve(ui1_pdim_curve, {10, 64, 128, 192, 255}, "pdim");
    expectCurve(ui1_bl_mix_off_reg, {51, 102, 153, 204, 255}, "mix off");
    for (int slot = 0; slot < PIC_CURVE_SLOTS; ++slot) {
        for (int item = 0; item < PIC_ITEM_BACKLIGHT; ++item) expectCurve(pic_curve[slot][item], {0, 0, 0, 0, 0}, "pic");
        expectCurve(pic_curve[slot][PIC_ITEM_BACKLIGHT], {60, 90, 128, 180, 255}, "pic backlight");
    }
    EXPECT_EQ(st_ls_arg.ui1_ls_version, 1);
    EXPECT_EQ(st_ls_arg.adc_min, 63);
    EXPECT_EQ(st_ls_rgb_arg.i4_rgain, 31400);
    EXPECT_EQ(gt_dbc_sync_arg.ui1_contrast_step, 1);
    EXPECT_EQ(gt_dbc_sync_arg.b_sync_ready, 1);
    EXPECT_EQ(gt_dbc_sync_arg.spare[2], 10);
    EXPECT_EQ(gt_dbc_sync_arg.spare[7], 0);
    EXPECT_EQ(dbc_ui_value.ui_backlight, 100);
}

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
        EXPECT_EQ(bl_wb_conf.b_wb_en, 44);
        EXPECT_EQ(mab_a_freq, 70000u);
        EXPECT_TRUE(mab_ui_support);
    }
}

TEST_F(DbcLoader, BacklightCurvesNeedExactlyFivePointsWithAFifthPoint) {
    struct Case {
        const char *mix_on;
        bool replaced;
    } cases[] = {{"10, 20, 30, 40, 0", false}, {"1, 2, 3, 4", false}, {"1, 2, 3, 4, 5, 6", false},
                 {"11, 22, 33, 44, 55", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mix_on);
        for (int i = 0; i < 5; ++i) ui1_bl_common_reg[i] = uint8_t(10 + i);
        loadWith("", std::string("[ALL_SOURCE]\nBACKLIGHT.MIX_ON = ") + c.mix_on + "\nBACKLIGHT.MIX_OFF = 1,2,3,4,9\n");
        alg_dbc_init();
        if (c.replaced) {
            expectCurve(ui1_bl_common_reg, {11, 22, 33, 44, 55}, "common");
        } else {
            expectCurve(ui1_bl_common_reg, {10, 11, 12, 13, 14}, "common");
        }
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ui1_pdim_curve[i], ui1_bl_common_reg[i]);
        expectCurve(ui1_bl_mix_off_reg, {1, 2, 3, 4, 9}, "mix off");
    }
    // The picture-curve loader takes the MIX_ON values without the count rule.
    loadWith("", "[ALL_SOURCE]\nBACKLIGHT.MIX_ON = 10, 20, 30, 40, 0\n[HDMI]\ncontrast = 0,60,120,180,240\n");
    alg_dbc_init();
    expectCurve(pic_curve[PIC_CURVE_PC][PIC_ITEM_BACKLIGHT], {10, 20, 30, 40, 0}, "pc backlight");
    expectCurve(pic_curve[PIC_CURVE_HDMI][PIC_ITEM_CONTRAST], {0, 60, 120, 180, 240}, "hdmi contrast");
}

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

TEST_F(DbcLoader, MissingLightSensorParaLeavesEverything) {
    st_ls_rgb_arg.i4_rgain = 1;
    tvhost::log::Capture log;
    loadWith("", "", "LIGHT_SENSOR.RGAIN = 30000\n");
    EXPECT_FALSE(alg_load_light_sensor_para_from_ini());
    EXPECT_EQ(st_ls_rgb_arg.i4_rgain, 1);
    EXPECT_TRUE(log.contains("alg_load_light_sensor_para_from_ini version is NULL!"));
}

TEST_F(DbcLoader, CountryCodes) {
    struct Case {
        int32_t id;
        const char *code;
    } cases[] = {{18, "RUM"}, {57, "ROU"}, {252, "AAA"}, {122, "AAA"}, {0, "AUS"}, {198, "IMN"}, {189, "COK"}};
    for (const Case &c : cases) {
        char out[4] = {'x', 'x', 'x', 'x'};
        EXPECT_TRUE(alg_country_id_to_code(c.id, out));
        EXPECT_STREQ(out, c.code) << c.id;
    }
    for (int32_t id : {253, 300, -1}) {
        char out[4] = {'x', 'y', 'z', 0};
        EXPECT_TRUE(alg_country_id_to_code(id, out));
        EXPECT_STREQ(out, "xyz") << id;
    }
    for (int32_t id = 0; id <= 252; ++id) {
        char out[4] = {};
        alg_country_id_to_code(id, out);
        EXPECT_EQ(strlen(out), 3u) << "every id up to 252 has a row: " << id;
    }
}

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
const char *kSecondBacklight =
        "[MixAdjustBacklight]\nA_MIN = 11\nAP = 12\nPO_UP_DUTY = 13\nNO_S_BL = 14\nA_2D = 15\n"
        "[DynamicBacklight]\nVERSION = 11\nCED = 12\nST_BL = 13\nI_MAX = 14\n"
        "[NEW_APL_CURVE]\nNEW_CURVE_POINT1_BL = 11\nNEW_CURVE_POINT1_APL = 12\n"
        "[DBC_CURVE_LOW]\nA1 = 11\n[DBC_CONTROL]\nDBC_M = 11\nWORK_M = 11\n[DBC_CURVE_APL]\nAPLA = 11\n[BL_WB]\nBL1 = 11\n";

TEST_F(DbcLoader, HotReloadChangesOnlyItsSubset) {
    loadWith(kFirstBacklight, "[ALL_SOURCE]\nBACKLIGHT.MIX_ON = 1,2,3,4,5\n[ATV]\ncontrast = 1,1,1,1,1\n");
    alg_dbc_init();
    ASSERT_FALSE(apl_curve.b_st_bl_on);
    tvhost::testing::writeRootFile("/userdata/small_pq.ini", std::string(kSecondBacklight) +
                                           "[ALL_SOURCE]\nBACKLIGHT.MIX_ON = 6,7,8,9,10\n[ATV]\ncontrast = 2,2,2,2,2\n");
    ASSERT_EQ(alg_config_init_hot(), 1);
    alg_dbc_reload_config();
    // Reloaded
    EXPECT_EQ(mab_a_min, 11);
    EXPECT_EQ(mab_ap, 12);
    EXPECT_EQ(mab_po_up_duty, 13);
    EXPECT_EQ(mab_no_s_bl, 14);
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
    EXPECT_FALSE(apl_curve.b_st_bl_on) << "derived at start-up only";
    expectCurve(pic_curve[PIC_CURVE_ATV][PIC_ITEM_CONTRAST], {1, 1, 1, 1, 1}, "picture curves");
}

}  // namespace
