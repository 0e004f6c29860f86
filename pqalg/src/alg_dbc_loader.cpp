// DBC ini loaders: each section's values read through the two-name lookup into its record, cut
// to the width of their field.
#define LOG_TAG "zeppqalg"

#include <log/log.h>

#include <stdio.h>
#include <string.h>

#include "alg_config.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_runtime.h"
#include "alg_state.h"

// Reads the small PQ ini through two helpers, one for single values and one for lists, and stores
// the results in global records at the width of each field. Order matters at start-up:
// alg_get_dbc_video_param uses mab_no_s_bl and dbc_constant.ui1_st_bl, so the mix adjust and
// constant loaders have to run before it. alg_dbc_reload_config later refreshes a chosen subset,
// and values outside that subset keep what the first load gave them. A value cut to its field is
// not checked for range, except the sleep time, which is clamped.
#define SLEEP_TIME_MIN 6
#define SLEEP_TIME_MAX 30
#define LS_PARA_BUFFER 32
// Index 0 of the list is the version token, the colour coefficients start at index 1 and the curve
// at index 5. The curve runs to index 7 in version 1, 13 in version 3 and 14 in version 4, which
// gives 8, 14 and 15 entries.
#define LS_PARA_COUNT_V1 8
#define LS_PARA_COUNT_V3 14
#define LS_PARA_COUNT_V4 15
// Used as light_max for versions 1 and 3, whose lists do not carry that value.
#define LS_LIGHT_MAX_FIXED 100

// ui1_pdim_curve starts with the same points as ui1_bl_common_reg, so the active curve is the
// common one until something switches it.
#define DBC_LOADER_STATE(X)                                            \
    X(, alg_dbc_constant, dbc_constant, {})                            \
    X(, alg_shared<int32_t>, localDimmingFlag, 0)                      \
    X(, alg_shared<int32_t>, e_dbc_work_mode, 0)                       \
    X(, alg_dbc_curve, dbc_curve, {})                                  \
    X(, alg_curve5, ui1_bl_common_reg, {10, 64, 128, 192, 255})        \
    X(, alg_curve5, ui1_bl_mix_off_reg, {51, 102, 153, 204, 255})      \
    X(, alg_curve5, ui1_pdim_curve, {10, 64, 128, 192, 255})           \
    X(, alg_apl_curve, apl_curve, {})                                  \
    X(, alg_new_apl_curve, new_apl_curve, {})                          \
    X(, alg_bl_wb_conf, bl_wb_conf, {})                                \
    X(, alg_ls_arg, st_ls_arg, {})                                     \
    X(, alg_ls_rgb_arg, st_ls_rgb_arg, {})                             \
    X(, alg_pic_curve_table, pic_curve, {})
DBC_LOADER_STATE(ALG_STATE_DEFINE)
ALG_MIX_ADJUST_FIELDS(ALG_CONFIG_FIELD)

void alg_state_reset_dbc_loader(void) {
    // The mab_ fields live in a list of their own, so a full reset has to expand both lists.
    DBC_LOADER_STATE(ALG_STATE_RESET)
    ALG_MIX_ADJUST_FIELDS(ALG_CONFIG_RESET)
}

// The path is asked for on each call and not cached here, so a changed path takes effect with the
// next value read.
static int32_t config_int(const char *second_name, const char *key, int32_t fallback) {
    return get_config_int_data(alg_config_get_small_pq_path(), CONFIG_PQ_ALG_SMALL, second_name, key, fallback);
}

// The count starts at 0, so a lookup that reports nothing counts as an empty list. Callers fill
// the output beforehand, because entries the lookup does not write keep what they held.
static int32_t config_ints(const char *second_name, const char *key, int32_t *out, int32_t max) {
    int32_t count = 0;
    get_config_ints_data(alg_config_get_small_pq_path(), CONFIG_PQ_ALG_SMALL, second_name, key, out, max, &count);
    return count;
}

// The type comes from the field, so the cut follows its declaration: 300 read into an 8-bit field
// is stored as 44, and any nonzero number read into a bool is true.
template <typename T>
static void load_field(alg_shared<T> &field, const char *second_name, const char *key, int32_t fallback) {
    field = static_cast<T>(config_int(second_name, key, fallback));
}

void alg_get_mixed_adjust_backlight_config(void) {
// The key is built by joining string literals at compile time, so each item in the field list has
// to be a literal.
#define LOAD_MIX_ADJUST(field, type, item, fallback) \
    load_field(field, CONFIG_PQ_ALG_BACKLIGHT, ".MixAdjustBacklight." item, fallback);
    ALG_MIX_ADJUST_FIELDS(LOAD_MIX_ADJUST)
#undef LOAD_MIX_ADJUST
    ALOGI("alg_get_mixed_adjust_backlight_config(%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)\n",
          uint8_t(mab_version), uint8_t(mab_mix_adjust_en), uint8_t(mab_a_3d), uint8_t(mab_a_2d), uint8_t(mab_a_min),
          uint8_t(mab_ap), uint8_t(mab_p_3d), uint8_t(mab_p_max), uint8_t(mab_pwm_c), uint32_t(mab_a_freq),
          uint8_t(mab_Power_12V_flag), uint8_t(mab_po_up_p), uint8_t(mab_po_up_a), uint8_t(mab_po_up_duty),
          uint8_t(mab_no_s_bl), uint8_t(mab_demo_m_bl), bool(mab_ui_support) ? 1 : 0);
}

// "V3"/"v3" and "V4"/"v4" name their versions; any other token reads as version 1.
static uint8_t light_sensor_version(const char *token) {
    // Looks at the first two characters only, so a longer token starting with V4 is version 4,
    // while V2 falls through to 1. An empty token fails on its first character, and the second is
    // then not read.
    if ((token[0] == 'v' || token[0] == 'V') && (token[1] == '3' || token[1] == '4')) return token[1] - '0';
    return 1;
}

// The caller must have checked the count, since the indices used here depend on the version. The
// same index changes meaning: para[6] is adc_max in version 1 but adc_a in versions 3 and 4.
static void light_sensor_store_curve(uint8_t version, const int32_t *para) {
    st_ls_arg.adc_min = static_cast<uint8_t>(para[5]);
    if (version == 1) {
        st_ls_arg.adc_max = static_cast<uint8_t>(para[6]);
        st_ls_arg.light_min = static_cast<uint8_t>(para[7]);
        // The middle points a, b and c do not exist in version 1 and keep whatever they held
        // before.
        st_ls_arg.light_max = LS_LIGHT_MAX_FIXED;
        return;
    }
    st_ls_arg.adc_a = static_cast<uint8_t>(para[6]);
    st_ls_arg.light_a = static_cast<uint8_t>(para[7]);
    st_ls_arg.adc_b = static_cast<uint8_t>(para[8]);
    st_ls_arg.light_b = static_cast<uint8_t>(para[9]);
    st_ls_arg.adc_c = static_cast<uint8_t>(para[10]);
    st_ls_arg.light_c = static_cast<uint8_t>(para[11]);
    st_ls_arg.adc_max = static_cast<uint8_t>(para[12]);
    st_ls_arg.light_min = static_cast<uint8_t>(para[13]);
    // Index 14 exists only in the version 4 list, so it must not be used for version 3.
    st_ls_arg.light_max = version == 4 ? static_cast<uint8_t>(para[14]) : LS_LIGHT_MAX_FIXED;
}

// Returns false only when the key is missing, and then changes nothing. A list of the wrong length
// still returns true, but leaves the stored curve points as they were.
bool alg_load_light_sensor_para_from_ini(void) {
    int32_t para[LS_PARA_BUFFER];
    // Zeroed because the coefficients further down are taken from this buffer whatever the count
    // was; an entry that was not read becomes 0.
    memset(para, 0, sizeof(para));
    const char *version_str = get_config_str_data(alg_config_get_small_pq_path(), CONFIG_PQ_ALG_SMALL,
                                                  CONFIG_PQ_ALG_HID, ".Drives.LIGHT_SENSOR.PARA");
    if (version_str == NULL) {
        ALOGE("alg_load_light_sensor_para_from_ini version is NULL!\n");
        return false;
    }
    // The key is read twice: first as text to learn the version, then as numbers with the length
    // that version requires.
    uint8_t version = light_sensor_version(version_str);
    st_ls_arg.ui1_ls_version = version;
    // Serves both as the maximum to read and as the exact count required, so a version 3 list with
    // 13 entries is not stored as a curve.
    int32_t limit = version == 4 ? LS_PARA_COUNT_V4 : version == 3 ? LS_PARA_COUNT_V3 : LS_PARA_COUNT_V1;
    int32_t count = config_ints(CONFIG_PQ_ALG_HID, ".Drives.LIGHT_SENSOR.PARA", para, limit);
    if (count == limit) {
        for (int32_t i = 0; i < count; ++i) ALOGI("alg_load_light_sensor_para_from_ini para[%d] = %d\n", i, para[i]);
        light_sensor_store_curve(version, para);
    }
    ALOGI("alg_load_light_sensor_para_from_ini version_str = %s,remaining = %d\n", version_str, count);
    const alg_ls_arg &a = st_ls_arg;
    ALOGI("<alg_load_light_sensor_para_from_ini> st_ls_arg (%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)\n",
          uint8_t(a.ui1_ls_version), uint8_t(a.adc_min), uint8_t(a.adc_a), uint8_t(a.light_a), uint8_t(a.adc_b),
          uint8_t(a.light_b), uint8_t(a.adc_c), uint8_t(a.light_c), uint8_t(a.adc_max), uint8_t(a.light_min),
          uint8_t(a.light_max));
    // Index 0 is skipped because it holds the version token.
    for (int i = 0; i < ALG_LS_COEF_COUNT; ++i) st_ls_rgb_arg.f_ls_coef[i] = static_cast<float>(para[1 + i]);
#define LOAD_LS_GAIN(field, type, key, fallback) load_field(st_ls_rgb_arg.field, CONFIG_PQ_ALG_HID, key, fallback);
    // The gains come from keys of their own and do not depend on the length of the parameter list.
    ALG_LS_RGB_GAIN_FIELDS(LOAD_LS_GAIN)
#undef LOAD_LS_GAIN
    const alg_ls_rgb_arg &r = st_ls_rgb_arg;
    ALOGI("<alg_load_light_sensor_para_from_ini> st_ls_rgb_arg (%f,%f,%f,%f,%d,%d,%d,%d,%d,%d,%d)\n",
          double(float(r.f_ls_coef[0])), double(float(r.f_ls_coef[1])), double(float(r.f_ls_coef[2])),
          double(float(r.f_ls_coef[3])), int16_t(r.i2_ls_gain), int32_t(r.i4_rgain), int32_t(r.i4_ggain),
          int32_t(r.i4_bgain), int16_t(r.i2_ls_dg), int16_t(r.i2_ls_lt), int16_t(r.i2_ls_it));
    return true;
}

// The table slot is stored apart from the position in the list, so the reading order can be
// changed without moving data in pic_curve.
struct pic_curve_source {
    const char *name;
    const char *log_name;
    alg_pic_curve_slot slot;
};

// In reading and logging order.
static const pic_curve_source k_pic_curve_sources[] = {
    {"ATV", "atv", PIC_CURVE_ATV},       {"DTV", "dtv", PIC_CURVE_DTV},   {"AV", "av", PIC_CURVE_AV},
    {"HDMI", "hdmi", PIC_CURVE_HDMI},    {"YPBPR", "ypbpr", PIC_CURVE_YPBPR}, {"PC", "pc", PIC_CURVE_PC},
    {"STORAGE", "storage", PIC_CURVE_STORAGE},
};

// The order must match the item indices of pic_curve. The name at PIC_ITEM_BACKLIGHT is never used
// in a key, because that item is copied from the list shared by all sources.
static const char *const k_pic_curve_items[PIC_CURVE_ITEMS] = {"brightness", "contrast", "saturation",
                                                                "sharpness",  "tint",     "backlight"};

// Fills one curve per source and item. Unlike load_backlight_curve it does not check the count, so
// missing points fall back to the values set before the read.
bool alg_dbc_load_pic_curve(void) {
    // Read once and copied to all seven sources; a point the ini does not supply keeps the value
    // given here.
    int32_t backlight[ALG_CURVE_POINTS] = {60, 90, 128, 180, 255};
    config_ints(CONFIG_PQ_ALG_PICCURVE, ".ALL_SOURCE.BACKLIGHT.MIX_ON", backlight, ALG_CURVE_POINTS);
    for (const pic_curve_source &source : k_pic_curve_sources) {
        for (int item = 0; item < PIC_CURVE_ITEMS; ++item) {
            // The other items have no default curve, so points without an ini value are 0.
            int32_t points[ALG_CURVE_POINTS] = {0, 0, 0, 0, 0};
            if (item == PIC_ITEM_BACKLIGHT) {
                memcpy(points, backlight, sizeof(points));
            } else {
                char key[64];
                // Source name and item are joined, giving for example .HDMI.contrast; the upper
                // and lower case of the two tables is part of the key.
                snprintf(key, sizeof(key), ".%s.%s", source.name, k_pic_curve_items[item]);
                config_ints(CONFIG_PQ_ALG_PICCURVE, key, points, ALG_CURVE_POINTS);
            }
            for (int p = 0; p < ALG_CURVE_POINTS; ++p) {
                pic_curve[source.slot][item][p] = static_cast<uint8_t>(points[p]);
            }
        }
    }
    // Logging is a second pass, so it shows the values as stored after the cut to 8 bits.
    for (const pic_curve_source &source : k_pic_curve_sources) {
        for (int item = 0; item < PIC_CURVE_ITEMS; ++item) {
            const alg_curve5 &c = pic_curve[source.slot][item];
            ALOGI("<%sPicCurve[%d]> (%d,%d,%d,%d,%d)\n", source.log_name, item, uint8_t(c[0]), uint8_t(c[1]),
                  uint8_t(c[2]), uint8_t(c[3]), uint8_t(c[4]));
        }
    }
    return true;
}

bool alg_get_dbc_constant_config(void) {
#define CLEAR_CONSTANT(field, type, item, fallback) dbc_constant.field = 0;
    ALG_DBC_CONSTANT_FIELDS(CLEAR_CONSTANT)
#undef CLEAR_CONSTANT
#define LOAD_CONSTANT(field, type, item, fallback) \
    load_field(dbc_constant.field, CONFIG_PQ_ALG_BACKLIGHT, ".DynamicBacklight." item, fallback);
    ALG_DBC_CONSTANT_FIELDS(LOAD_CONSTANT)
#undef LOAD_CONSTANT
    localDimmingFlag = config_int(CONFIG_PQ_ALG_PANEL, ".LOCAL_DIMING", 0);
    const alg_dbc_constant &c = dbc_constant;
    ALOGI("alg_get_dbc_constant_config localDimmingFlag=%d\n", int32_t(localDimmingFlag));
    ALOGI("alg_get_dbc_constant_config for v2 pt_dbc_constant->u16_config_version=%d\n", uint16_t(c.u16_config_version));
    // Clamped in a local copy, so the field goes from the loaded value to the final one in a
    // single store: 3 becomes 6, 45 becomes 30 and 20 stays.
    uint8_t sleep = dbc_constant.ui1_sleep_time;
    if (sleep > SLEEP_TIME_MAX) sleep = SLEEP_TIME_MAX;
    if (sleep < SLEEP_TIME_MIN) sleep = SLEEP_TIME_MIN;
    dbc_constant.ui1_sleep_time = sleep;
    // The manager's own copy has to be updated as well, and its setter applies no limits, so it
    // receives the clamped value.
    alg_set_dbc_mgr_sleep_time(sleep);
    ALOGI("\n <DBC_LOAD_INI> imax,apls,ce1,ce2,ced = %d,%d,%d,%d,%d \n", uint8_t(c.ui1_i_max), uint8_t(c.ui1_a_s),
          uint8_t(c.ui1_ce1), uint8_t(c.ui1_ce2), uint8_t(c.ui1_ced));
    ALOGI("\n <DBC_LOAD_INI> Pureblack apl, apl_delay,i,idelay = %d,%d,%d,%d \n", uint8_t(c.ui1_pbl_a),
          uint8_t(c.ui1_pbl_d_a), uint8_t(c.ui1_pbl_i), uint8_t(c.ui1_pbl_d_i));
    ALOGI("\n <DBC_LOAD_INI> LOGO apl, apl_delay,subscript,denominator,denominator_delay, numerator,numerator_delay= "
          "%d,%d,%d,%d,%d,%d,%d,%d \n",
          uint8_t(c.ui1_logo_a), uint8_t(c.ui1_logo_d_a), uint8_t(c.ui1_logo_ls), uint8_t(c.ui1_logo_hs),
          uint16_t(c.u16_logo_hp), uint16_t(c.u16_logo_d_hp), uint8_t(c.ui1_logo_lp), uint8_t(c.ui1_logo_d_lp));
    return true;
}

// A curve list replaces the stored points only with exactly five values and a fifth that is not 0.
// One value more is read than a curve holds, so that a longer list is seen and ignored.
static bool load_backlight_curve(const char *key, alg_curve5 &curve, const char *count_line) {
    int32_t points[ALG_CURVE_POINTS + 1];
    memset(points, 0, sizeof(points));
    int32_t count = config_ints(CONFIG_PQ_ALG_PICCURVE, key, points, ALG_CURVE_POINTS + 1);
    // A null label suppresses this log line and has no effect on the load.
    if (count_line != NULL) {
        ALOGI("%s cnt=%d,[%d %d %d %d %d]\n", count_line, count, points[0], points[1], points[2], points[3], points[4]);
    }
    if (count != ALG_CURVE_POINTS || points[4] == 0) return false;
    // Reached only after both checks have passed, so a rejected list leaves the curve whole, with
    // its defaults or the points of an earlier load.
    for (int i = 0; i < ALG_CURVE_POINTS; ++i) curve[i] = static_cast<uint8_t>(points[i]);
    return true;
}

// The argument is only the log label for the mix-off list; start-up passes null and the reload
// passes a text.
static void load_backlight_curves(const char *mix_off_count_line) {
    if (load_backlight_curve(".ALL_SOURCE.BACKLIGHT.MIX_ON", ui1_bl_common_reg,
                             "alg_get_dbc_video_param,get backlight config")) {
        ALOGI(" get_backlight_common_reg curve success!!\n");
    }
    // Done whether or not the list was accepted, so the active curve equals the common curve after
    // every load. The mix-off points loaded next are only stored; alg_dbc_update_mix_dimmming puts
    // them into use at a switch.
    for (int i = 0; i < ALG_CURVE_POINTS; ++i) ui1_pdim_curve[i] = ui1_bl_common_reg[i];
    if (load_backlight_curve(".ALL_SOURCE.BACKLIGHT.MIX_OFF", ui1_bl_mix_off_reg, mix_off_count_line)) {
        ALOGI(" get_backlight_mixdimming_of_reg curve success!!\n");
    }
}

// Stays defined to the end because both the start-up load and the reload expand it, each over a
// different field list.
#define LOAD_DBC_CURVE(field, type, key, fallback) load_field(dbc_curve.field, CONFIG_PQ_ALG_BACKLIGHT, key, fallback);

// The reload logs without the two switches, as it reads only the ten curve points.
static void log_dbc_curve(bool with_switches) {
    const alg_dbc_curve &d = dbc_curve;
    if (with_switches) {
        ALOGI("<DBC CURVE INI> (%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)\n", uint8_t(d.ui1_low_a1), uint8_t(d.ui1_low_a1_bl),
              uint8_t(d.ui1_low_k), uint8_t(d.ui1_low_a2), uint8_t(d.ui1_low_bp), uint8_t(d.ui1_high_a1),
              uint8_t(d.ui1_high_a1_bl), uint8_t(d.ui1_high_k), uint8_t(d.ui1_high_a2), uint8_t(d.ui1_high_bp),
              uint8_t(d.ui1_dbc_m), bool(d.b_dbc_en) ? 1 : 0);
    } else {
        ALOGI("<DBC CURVE INI> (%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)\n", uint8_t(d.ui1_low_a1), uint8_t(d.ui1_low_a1_bl),
              uint8_t(d.ui1_low_k), uint8_t(d.ui1_low_a2), uint8_t(d.ui1_low_bp), uint8_t(d.ui1_high_a1),
              uint8_t(d.ui1_high_a1_bl), uint8_t(d.ui1_high_k), uint8_t(d.ui1_high_a2), uint8_t(d.ui1_high_bp));
    }
}

// Takes over input that arrived before the configuration was read, then loads the curves. The mab_
// values and dbc_constant must already be loaded.
void alg_get_dbc_video_param(void) {
    dbc_ui_value.ui_backlight = static_cast<uint8_t>(g_dbc_input_param.backlight);
    dbc_ui_value.ui_contrast = static_cast<uint8_t>(g_dbc_input_param.contrast);
    dbc_ui_value.b_mix_dimming = g_dbc_input_param.mixdimming_onoff != 0;
    // Current and previous start out equal, so the next mix dimming event counts as a switch only
    // if it differs from the stored input.
    dbc_ui_value.b_mix_dimming_pre = g_dbc_input_param.mixdimming_onoff != 0;
    e_dbc_work_mode = config_int(CONFIG_PQ_ALG_BACKLIGHT, ".DBC_CONTROL.WORK_M", 0);
    load_backlight_curves(NULL);
    // Any nonzero ST_BL switches this on; the value comes from the constant loader, not from the
    // ini at this point.
    apl_curve.b_st_bl_on = dbc_constant.ui1_st_bl != 0;
    // A copy, so every later load of mab_no_s_bl has to repeat this assignment.
    g_no_signal_backlight = mab_no_s_bl;
    ALG_DBC_CURVE_FIELDS(LOAD_DBC_CURVE)
    log_dbc_curve(true);
#define LOAD_APL(field, type, key, fallback) load_field(apl_curve.field, CONFIG_PQ_ALG_BACKLIGHT, key, fallback);
    ALG_APL_CURVE_FIELDS(LOAD_APL)
#undef LOAD_APL
    ALOGI("<DBC>PWRUP_INIT P=%d,A=%d,DUTY=%d,MODE=%d,MIX=%d.\n", uint8_t(mab_po_up_p), uint8_t(mab_po_up_a),
          uint8_t(mab_po_up_duty), int32_t(e_dbc_work_mode), bool(dbc_ui_value.b_mix_dimming) ? 1 : 0);
    ALOGI("<APLFRONT CURVE> Point1=(%d,%d), Point2=(%d,%d)\n", uint8_t(apl_curve.ui1_apla), uint8_t(apl_curve.ui1_apla_bl),
          uint8_t(apl_curve.ui1_aplb), uint8_t(apl_curve.ui1_aplb_bl));
}

void alg_dbc_load_new_apl_curve(void) {
#define LOAD_NEW_APL(field, type, key, fallback) load_field(new_apl_curve.field, CONFIG_PQ_ALG_BACKLIGHT, key, fallback);
    // Reads the positions and the backlight levels of the points; the reload refreshes only the
    // four levels.
    ALG_NEW_APL_CURVE_FIELDS(LOAD_NEW_APL)
#undef LOAD_NEW_APL
    const alg_new_apl_curve &n = new_apl_curve;
    ALOGI("<DBC> Point1=(%d,%d), Point2=(%d,%d),Point3=(%d,%d)\n", uint8_t(n.ui1_point1_apl), uint8_t(n.ui1_point1_bl),
          uint8_t(n.ui1_point2_apl), uint8_t(n.ui1_point2_bl), uint8_t(n.ui1_point3_apl), uint8_t(n.ui1_point3_bl));
}

// Loads the whole record, at the reload as well, so no part of it is left from an earlier ini.
void alg_dbc_load_bl_wb(void) {
#define LOAD_BL_WB(field, type, key, fallback) load_field(bl_wb_conf.field, CONFIG_PQ_ALG_BACKLIGHT, key, fallback);
    ALG_BL_WB_FIELDS(LOAD_BL_WB)
#undef LOAD_BL_WB
    const alg_bl_wb_conf &w = bl_wb_conf;
    // The enable byte is printed as a signed number, so a stored 255 appears as -1.
    ALOGI("<DBC_LOAD_INI> bl_wb_conf(%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)\n", static_cast<int8_t>(uint8_t(w.b_wb_en)),
          int32_t(w.i4_bl1), int32_t(w.i4_bl2), int32_t(w.i4_r1), int32_t(w.i4_r2), int32_t(w.i4_b1), int32_t(w.i4_b2),
          int32_t(w.i4_ld_r), int32_t(w.i4_ld_g), int32_t(w.i4_ld_b), int32_t(w.i4_wb_gain));
}

// Re-reads selected values while the rest keep their start-up state; the sleep time, for one, is
// not read again. The fallbacks for single keys are written out here instead of coming from the
// field lists, so a changed default has to be kept the same in both places.
void alg_dbc_reload_config(void) {
    load_field(mab_a_min, CONFIG_PQ_ALG_BACKLIGHT, ".MixAdjustBacklight.A_MIN", 60);
    load_field(mab_ap, CONFIG_PQ_ALG_BACKLIGHT, ".MixAdjustBacklight.AP", 255);
    load_field(mab_po_up_duty, CONFIG_PQ_ALG_BACKLIGHT, ".MixAdjustBacklight.PO_UP_DUTY", 200);
    load_field(mab_no_s_bl, CONFIG_PQ_ALG_BACKLIGHT, ".MixAdjustBacklight.NO_S_BL", 180);
    ALOGI("alg_get_mixed_adjust_backlight_config(%d,%d,%d,%d)\n", uint8_t(mab_a_min), uint8_t(mab_ap),
          uint8_t(mab_po_up_duty), uint8_t(mab_no_s_bl));
    // Has to follow the load of mab_no_s_bl above, or the no-signal level would stay at its old
    // value.
    g_no_signal_backlight = mab_no_s_bl;

    load_field(dbc_constant.u16_config_version, CONFIG_PQ_ALG_BACKLIGHT, ".DynamicBacklight.VERSION", 0);
    load_field(dbc_constant.ui1_ced, CONFIG_PQ_ALG_BACKLIGHT, ".DynamicBacklight.CED", 30);
    load_field(dbc_constant.ui1_st_bl, CONFIG_PQ_ALG_BACKLIGHT, ".DynamicBacklight.ST_BL", 255);
    ALOGI("alg_get_dynamic_backlight_config(%d,%d,%d)\n", uint16_t(dbc_constant.u16_config_version),
          uint8_t(dbc_constant.ui1_ced), uint8_t(dbc_constant.ui1_st_bl));

    // Only the levels are renewed; the APL positions they belong to stay as first loaded.
    load_field(new_apl_curve.ui1_point1_bl, CONFIG_PQ_ALG_BACKLIGHT, ".NEW_APL_CURVE.NEW_CURVE_POINT1_BL", 90);
    load_field(new_apl_curve.ui1_point2_bl, CONFIG_PQ_ALG_BACKLIGHT, ".NEW_APL_CURVE.NEW_CURVE_POINT2_BL", 255);
    load_field(new_apl_curve.ui1_point3_bl, CONFIG_PQ_ALG_BACKLIGHT, ".NEW_APL_CURVE.NEW_CURVE_POINT3_BL", 255);
    load_field(new_apl_curve.ui1_point4_bl, CONFIG_PQ_ALG_BACKLIGHT, ".NEW_APL_CURVE.NEW_CURVE_POINT4_BL", 255);
    ALOGI("alg_get_new_apl_curve(%d,%d,%d,%d)\n", uint8_t(new_apl_curve.ui1_point1_bl),
          uint8_t(new_apl_curve.ui1_point2_bl), uint8_t(new_apl_curve.ui1_point3_bl),
          uint8_t(new_apl_curve.ui1_point4_bl));

    // Also resets the active curve to the common one, as at start-up.
    load_backlight_curves("alg_get_dbc_video_param,get backlight mix_off config");
    // Replaces any points set through alg_set_dbc_factory_param with those of the ini or their
    // fallbacks.
    ALG_DBC_CURVE_POINT_FIELDS(LOAD_DBC_CURVE)
    log_dbc_curve(false);
    // Uses the country last stored by its setter, so the country curve follows the new ini without
    // another country event.
    alg_get_dbc_special_courtry_param();
    // The result is ignored: if the key is missing, the light sensor values loaded earlier stay in
    // force and the reload continues.
    alg_load_light_sensor_para_from_ini();
    alg_dbc_load_bl_wb();
}
