// DBC configuration loaded from the ini files: each section's fields come from one table, which
// gives the field, its width, its ini item and its default.
#pragma once

#include <stdint.h>

#include "alg_dbc_state.h"
#include "alg_shared.h"

// field, type, item of ".DynamicBacklight.", default
#define ALG_DBC_CONSTANT_FIELDS(X)                    \
    X(ui1_sleep_time, uint8_t, "SLEEP_TIME", 30)      \
    X(ui1_i_max, uint8_t, "I_MAX", 30)                \
    X(ui1_a_s, uint8_t, "A_S", 44)                    \
    X(ui1_ce1, uint8_t, "CE1", 55)                    \
    X(ui1_ce2, uint8_t, "CE2", 75)                    \
    X(ui1_ced, uint8_t, "CED", 30)                    \
    X(ui1_st_bl, uint8_t, "ST_BL", 255)               \
    X(ui1_pbl_a, uint8_t, "PBL_A", 4)                 \
    X(ui1_pbl_d_a, uint8_t, "PBL_D_A", 5)             \
    X(ui1_pbl_i, uint8_t, "PBL_I", 2)                 \
    X(ui1_pbl_d_i, uint8_t, "PBL_D_I", 3)             \
    X(ui1_logo_a, uint8_t, "LOGO_A", 20)              \
    X(ui1_logo_d_a, uint8_t, "LOGO_D_A", 26)          \
    X(ui1_logo_ls, uint8_t, "LOGO_LS", 0)             \
    X(ui1_logo_hs, uint8_t, "LOGO_HS", 27)            \
    X(ui1_logo_lp, uint8_t, "LOGO_LP", 80)            \
    X(ui1_logo_d_lp, uint8_t, "LOGO_D_LP", 70)        \
    X(u16_logo_hp, uint16_t, "LOGO_HP", 300)          \
    X(u16_logo_d_hp, uint16_t, "LOGO_D_HP", 350)      \
    X(u16_start_d, uint16_t, "START_D", 500)          \
    X(u16_config_version, uint16_t, "VERSION", 0)     \
    X(ui1_logo_i, uint8_t, "LOGO_I", 29)              \
    X(ui1_logo_d_i, uint8_t, "LOGO_D_I", 30)          \
    X(ui1_pbl_apl_re, uint8_t, "PBL_APL_RE", 10)      \
    X(ui1_pbl_bl, uint8_t, "PBL_BL", 10)              \
    X(ui1_adim_corner, uint8_t, "ADIM_CORNER", 200)   \
    X(ui1_low_his, uint8_t, "LOW_HIS", 5)             \
    X(ui1_apl_low, uint8_t, "APL_LOW", 38)            \
    X(ui1_apl_high, uint8_t, "APL_HIGH", 55)          \
    X(ui1_apl_i, uint8_t, "APL_I", 27)                \
    X(ui1_hist_ratio, uint8_t, "HIST_RATIO", 73)

// field, type, item of ".MixAdjustBacklight.", default (also the order of the loader's log line)
#define ALG_MIX_ADJUST_FIELDS(X)                      \
    X(mab_version, uint8_t, "VERSION", 0)             \
    X(mab_mix_adjust_en, uint8_t, "MIX_ADJUST_EN", 0) \
    X(mab_a_3d, uint8_t, "A_3D", 255)                 \
    X(mab_a_2d, uint8_t, "A_2D", 128)                 \
    X(mab_a_min, uint8_t, "A_MIN", 60)                \
    X(mab_ap, uint8_t, "AP", 255)                     \
    X(mab_p_3d, uint8_t, "P_3D", 56)                  \
    X(mab_p_max, uint8_t, "P_MAX", 255)               \
    X(mab_pwm_c, uint8_t, "PWM_C", 2)                 \
    X(mab_a_freq, uint32_t, "A_FREQ", 180)            \
    X(mab_Power_12V_flag, uint8_t, "PO_M", 0)         \
    X(mab_po_up_p, uint8_t, "PO_UP_P", 56)            \
    X(mab_po_up_a, uint8_t, "PO_UP_A", 255)           \
    X(mab_po_up_duty, uint8_t, "PO_UP_DUTY", 200)     \
    X(mab_no_s_bl, uint8_t, "NO_S_BL", 180)           \
    X(mab_demo_m_bl, uint8_t, "DEMO_M_BL", 60)        \
    X(mab_ui_support, bool, "UI_SUPPORT", 0)

// field, type, full key, default; the ten curve points, then the two DBC_CONTROL switches
#define ALG_DBC_CURVE_POINT_FIELDS(X)                             \
    X(ui1_low_a1, uint8_t, ".DBC_CURVE_LOW.A1", 20)               \
    X(ui1_low_a1_bl, uint8_t, ".DBC_CURVE_LOW.A1_BL", 60)         \
    X(ui1_low_k, uint8_t, ".DBC_CURVE_LOW.K", 20)                 \
    X(ui1_low_a2, uint8_t, ".DBC_CURVE_LOW.A2", 130)              \
    X(ui1_low_bp, uint8_t, ".DBC_CURVE_LOW.BP", 80)               \
    X(ui1_high_a1, uint8_t, ".DBC_CURVE_HIGH.A1", 40)             \
    X(ui1_high_a1_bl, uint8_t, ".DBC_CURVE_HIGH.A1_BL", 20)       \
    X(ui1_high_k, uint8_t, ".DBC_CURVE_HIGH.K", 22)               \
    X(ui1_high_a2, uint8_t, ".DBC_CURVE_HIGH.A2", 130)            \
    X(ui1_high_bp, uint8_t, ".DBC_CURVE_HIGH.BP", 70)
// Kept as a list of its own so that the points can be expanded without the switches. By default
// DBC_EN is on and DBC_M is 0.
#define ALG_DBC_CURVE_SWITCH_FIELDS(X)                            \
    X(ui1_dbc_m, uint8_t, ".DBC_CONTROL.DBC_M", 0)                \
    X(b_dbc_en, bool, ".DBC_CONTROL.DBC_EN", 1)
// Joins the two lists, points first, so one expansion covers the whole curve section. A row added
// to either list reaches alg_dbc_curve through this.
#define ALG_DBC_CURVE_FIELDS(X) ALG_DBC_CURVE_POINT_FIELDS(X) ALG_DBC_CURVE_SWITCH_FIELDS(X)

// Same columns as the curve list above: field, type, full key, default. Both support switches
// default to off, and the default points are 0 with level 30 and 15 with level 50.
#define ALG_APL_CURVE_FIELDS(X)                                          \
    X(b_support_mala, bool, ".DBC_CURVE_APL.SUPPORT_MALA", 0)            \
    X(b_support_apl_curve, bool, ".DBC_CURVE_APL.SUPPORT_APL_CURVE", 0)  \
    X(ui1_apla, uint8_t, ".DBC_CURVE_APL.APLA", 0)                       \
    X(ui1_apla_bl, uint8_t, ".DBC_CURVE_APL.APLA_BL", 30)                \
    X(ui1_aplb, uint8_t, ".DBC_CURVE_APL.APLB", 15)                      \
    X(ui1_aplb_bl, uint8_t, ".DBC_CURVE_APL.APLB_BL", 50)

// Four pairs of APL and backlight level, switched on by default. The default APL values ascend
// (20, 67, 102, 255); the levels go from 90 at the first point to 255 at the second and stay
// there.
#define ALG_NEW_APL_CURVE_FIELDS(X)                                                    \
    X(b_support_new_apl_curve, bool, ".NEW_APL_CURVE.SUPPORT_NEW_APL_CURVE", 1)        \
    X(ui1_point1_apl, uint8_t, ".NEW_APL_CURVE.NEW_CURVE_POINT1_APL", 20)              \
    X(ui1_point1_bl, uint8_t, ".NEW_APL_CURVE.NEW_CURVE_POINT1_BL", 90)                \
    X(ui1_point2_apl, uint8_t, ".NEW_APL_CURVE.NEW_CURVE_POINT2_APL", 67)              \
    X(ui1_point2_bl, uint8_t, ".NEW_APL_CURVE.NEW_CURVE_POINT2_BL", 255)               \
    X(ui1_point3_apl, uint8_t, ".NEW_APL_CURVE.NEW_CURVE_POINT3_APL", 102)             \
    X(ui1_point3_bl, uint8_t, ".NEW_APL_CURVE.NEW_CURVE_POINT3_BL", 255)               \
    X(ui1_point4_apl, uint8_t, ".NEW_APL_CURVE.NEW_CURVE_POINT4_APL", 255)             \
    X(ui1_point4_bl, uint8_t, ".NEW_APL_CURVE.NEW_CURVE_POINT4_BL", 255)

// Unlike the tables above, the values are mostly int32_t, so negative or large ini values fit.
// WB_EN is stored as uint8_t, not bool, and defaults to 0.
#define ALG_BL_WB_FIELDS(X)                          \
    X(b_wb_en, uint8_t, ".BL_WB.WB_EN", 0)           \
    X(i4_bl1, int32_t, ".BL_WB.BL1", 0)              \
    X(i4_bl2, int32_t, ".BL_WB.BL2", 100)            \
    X(i4_r1, int32_t, ".BL_WB.R1", 0)                \
    X(i4_r2, int32_t, ".BL_WB.R2", 0)                \
    X(i4_b1, int32_t, ".BL_WB.B1", 0)                \
    X(i4_b2, int32_t, ".BL_WB.B2", 0)                \
    X(i4_ld_r, int32_t, ".BL_WB.LD_R", 0)            \
    X(i4_ld_g, int32_t, ".BL_WB.LD_G", 0)            \
    X(i4_ld_b, int32_t, ".BL_WB.LD_B", 0)            \
    X(i4_wb_gain, int32_t, ".BL_WB.WB_GAIN", 1000)

// The light sensor's RGB gains, in the loader's reading order.
#define ALG_LS_RGB_GAIN_FIELDS(X)                                   \
    X(i2_ls_gain, int16_t, ".Drives.LIGHT_SENSOR.GAIN", 1000)       \
    X(i4_rgain, int32_t, ".Drives.LIGHT_SENSOR.RGAIN", 31400)       \
    X(i4_ggain, int32_t, ".Drives.LIGHT_SENSOR.GGAIN", 27200)       \
    X(i4_bgain, int32_t, ".Drives.LIGHT_SENSOR.BGAIN", 18500)       \
    X(i2_ls_dg, int16_t, ".Drives.LIGHT_SENSOR.DG", 2)              \
    X(i2_ls_lt, int16_t, ".Drives.LIGHT_SENSOR.LT", 10)             \
    X(i2_ls_it, int16_t, ".Drives.LIGHT_SENSOR.IT", 400)

// Makes one member with its default from a table row and ignores the key. For example, the
// SLEEP_TIME row becomes alg_shared<uint8_t> ui1_sleep_time{static_cast<uint8_t>(30)}. A default
// must fit its type, because the cast would silently cut it: 300 in a uint8_t would become 44.
#define ALG_CONFIG_FIELD(field, type, key, fallback) alg_shared<type> field{static_cast<type>(fallback)};
// Declares a row as a separate global instead of a struct member. The default is dropped because
// an extern declaration cannot carry it without becoming a definition.
#define ALG_CONFIG_EXTERN(field, type, key, fallback) extern alg_shared<type> field;
// Assigns the table default again. It uses the bare field name, so it must be expanded where that
// name resolves directly, as it does for the mab_ globals.
#define ALG_CONFIG_RESET(field, type, key, fallback) field = static_cast<type>(fallback);

// Holds the table defaults from construction on, before any ini is read. Most fields are one byte;
// LOGO_HP, LOGO_D_HP and START_D are uint16_t because their defaults (300, 350, 500) exceed 255.
struct alg_dbc_constant {
    ALG_DBC_CONSTANT_FIELDS(ALG_CONFIG_FIELD)
};
// Holds the low and high curve points together with the two DBC_CONTROL switches, since it expands
// the joined list.
struct alg_dbc_curve {
    ALG_DBC_CURVE_FIELDS(ALG_CONFIG_FIELD)
};
// The last member, b_st_bl_on, stands outside the table: it has no ini key or table default, so
// code generated from the table never touches it and it must be set by hand.
struct alg_apl_curve {
    ALG_APL_CURVE_FIELDS(ALG_CONFIG_FIELD)
    alg_shared<bool> b_st_bl_on;
};
// Each field is shared on its own, so a reader during a reload can see a mix of old and new
// points.
struct alg_new_apl_curve {
    ALG_NEW_APL_CURVE_FIELDS(ALG_CONFIG_FIELD)
};
struct alg_bl_wb_conf {
    ALG_BL_WB_FIELDS(ALG_CONFIG_FIELD)
};

// Written out by hand rather than from a field table, so the field macros cannot declare or reset
// these members; a new one needs its own handling.
struct alg_ls_arg {
    alg_shared<uint8_t> ui1_ls_version{1};
    alg_shared<uint8_t> adc_min{63};
    alg_shared<uint8_t> adc_max{64};
    alg_shared<uint8_t> light_min{20};
    alg_shared<uint8_t> light_max{0};
    alg_shared<uint8_t> adc_a, adc_b, adc_c;
    alg_shared<uint8_t> light_a, light_b, light_c;
};

// Length of f_ls_coef; loops over the coefficients should use it as their bound.
#define ALG_LS_COEF_COUNT 4
// The coefficients are an array without a table row, so expanding the gain table covers only the
// members after it.
struct alg_ls_rgb_arg {
    alg_shared<float> f_ls_coef[ALG_LS_COEF_COUNT];
    ALG_LS_RGB_GAIN_FIELDS(ALG_CONFIG_FIELD)
};

// VERSION families of ".DynamicBacklight.": the versions that work from the v1 or the v2 video
// statistics (the rest from v0), and those whose backlight curve is capped and boosted.
inline bool alg_dbc_version_is_v1(uint16_t v) { return v == 1 || v == 4 || v == 5 || v == 6 || v == 9 || v == 11; }
// Shares no version with the v1 list, so the order of the two tests does not matter. Versions in
// neither list, such as 0 and 10, fall to v0.
inline bool alg_dbc_version_is_v2(uint16_t v) { return v == 2 || v == 3 || v == 7 || v == 8; }
// Cuts across the statistics families: every v2 version is included, but of the v1 versions only
// 5, 6 and 9 are; 1, 4 and 11 are not. A new version must be placed in both groupings separately.
inline bool alg_dbc_version_caps_backlight(uint16_t v) { return v == 2 || v == 3 || (v >= 5 && v <= 9); }

// Slots and items of the per-source picture curves.
enum alg_pic_curve_slot {
    // The values index the outer level of pic_curve. PIC_CURVE_SLOTS must stay last, because it is
    // the count (7) that sizes the table.
    PIC_CURVE_DTV, PIC_CURVE_ATV, PIC_CURVE_AV, PIC_CURVE_YPBPR, PIC_CURVE_HDMI, PIC_CURVE_PC,
    PIC_CURVE_STORAGE, PIC_CURVE_SLOTS
};
// Indexes the inner level of pic_curve, with PIC_CURVE_ITEMS (6) last as the count.
enum alg_pic_curve_item {
    PIC_ITEM_BRIGHTNESS, PIC_ITEM_CONTRAST, PIC_ITEM_SATURATION, PIC_ITEM_SHARPNESS, PIC_ITEM_TINT,
    PIC_ITEM_BACKLIGHT, PIC_CURVE_ITEMS
};

// Addressed as table[slot][item], which gives 7 x 6 = 42 five-point curves; swapping the indexes
// would still compile.
typedef std::array<std::array<alg_curve5, PIC_CURVE_ITEMS>, PIC_CURVE_SLOTS> alg_pic_curve_table;

extern "C" {

extern alg_dbc_constant dbc_constant;
extern alg_shared<int32_t> localDimmingFlag;
// Expands to one extern per row, so these settings are plain globals with the mab_ prefix and not
// members of a struct. Their definitions must use the same types as the table.
ALG_MIX_ADJUST_FIELDS(ALG_CONFIG_EXTERN)
extern alg_shared<int32_t> e_dbc_work_mode;
extern alg_dbc_curve dbc_curve;
extern alg_curve5 ui1_bl_common_reg;
extern alg_curve5 ui1_bl_mix_off_reg;
extern alg_curve5 ui1_pdim_curve;
extern alg_apl_curve apl_curve;
extern alg_new_apl_curve new_apl_curve;
extern alg_bl_wb_conf bl_wb_conf;
extern alg_ls_arg st_ls_arg;
extern alg_ls_rgb_arg st_ls_rgb_arg;
extern alg_pic_curve_table pic_curve;
// Set from the TV HAL's answer and not from an ini; it keeps its earlier value when that query
// fails.
extern alg_shared<bool> b_dolby_backlight_support;

// Not called by alg_dbc_init, so the input defaults have to be set by a separate call.
void alg_dbc_input_param_init(void);
void alg_dbc_init(void);
void alg_dbc_sync_arg_init(void);
void alg_get_mixed_adjust_backlight_config(void);
// Like the other loaders that return bool, its result is ignored by alg_dbc_init, so a caller that
// needs to know about a failure must call it directly.
bool alg_load_light_sensor_para_from_ini(void);
bool alg_dbc_load_pic_curve(void);
bool alg_get_dbc_constant_config(void);
void alg_get_dbc_video_param(void);
void alg_dbc_load_new_apl_curve(void);
void alg_dbc_load_bl_wb(void);
void alg_dbc_init_dolby_backlight(void);
void alg_dbc_reload_config(void);
// Pass a buffer of at least four bytes; the code is written with its terminating zero.
bool alg_country_id_to_code(int32_t id, char out[4]);

}  // extern "C"
