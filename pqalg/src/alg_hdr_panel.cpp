// HDR panel data: read from "/impdata/panel_data.ini" and the panel-extension ini at start-up and
// on a hot reload, handed to the mapping library and the TV HAL; the VAC gamma tables and the
// yq5730 value block for the library; the probe of the HAL's HDR metadata.
#define LOG_TAG "zeppqalg"

#include "alg_hdr_panel.h"

#include <log/log.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zhal/zhal_pq.h>
#include <zutils/zos_file.h>

#include "alg_config.h"
#include "alg_hdr_so.h"
#include "alg_hdr_state.h"
#include "alg_state.h"

// Loads the panel's HDR values from ini files into shared arrays and passes them to the mapping
// library and the HAL. Start-up and hot reload take the same path: zero the shared values, read
// whichever sources exist, then test the full-white values and hand the record on. The library's
// function pointers have to be resolved first, because a null pointer makes a hand-over be
// skipped. Feature flags work inverted here: 0 means available. The VAC and yq5730 tables are read
// on their own, into storage that does not depend on the panel record.
#define IMPDATA_PANEL_DATA "/impdata/panel_data.ini"
// Lowest luma_max accepted from the impdata file: 99 is rejected, 100 is accepted.
#define HDR_LUMA_MAX_PLAUSIBLE 100
// Capacity of the extension buffer in values, passed to the reader as the upper limit.
#define HDR_EXT_MAX 32
#define HDR_METADATA_UNSUPPORTED 4

// One list expanded twice, once to define the variables and once to reset them, so a variable
// added here gets both. An empty first column gives external linkage.
#define HDR_PANEL_STATE(X)                        \
    X(, bool, g_hdr_full_white_read, false)       \
    X(static, uint16_t *, g_hdr_vac_table, nullptr)

HDR_PANEL_STATE(ALG_STATE_DEFINE)
int32_t g_yq5730_block[ALG_YQ5730_TABLES][ALG_YQ5730_TABLE_VALUES];

void alg_state_reset_hdr_panel(void) {
    // The table has to be freed before the list puts the pointer back to nullptr, or its memory
    // would be lost. Freeing a null pointer does nothing.
    free(g_hdr_vac_table);
    HDR_PANEL_STATE(ALG_STATE_RESET)
    memset(g_yq5730_block, 0, sizeof(g_yq5730_block));
}

// ---- ini reads: the small-PQ ini first (when it exists), then the named one -------------------

static bool hdr_file_exists(const char *path) { return path != nullptr && zos_file_access(path, F_OK) == 0; }

static int32_t hdr_int(const char *config_name, const char *key) {
    return get_config_int_data(alg_config_get_small_pq_path(), CONFIG_PQ_ALG_SMALL, config_name, key, 0);
}

// `max` is the capacity of `out` in elements. The count starts at 0, so a read that does not touch
// it reports that nothing was found.
static int32_t hdr_ints(const char *config_name, const char *key, int32_t *out, int32_t max) {
    int32_t count = 0;
    get_config_ints_data(alg_config_get_small_pq_path(), CONFIG_PQ_ALG_SMALL, config_name, key, out, max, &count);
    return count;
}

// The position of a key is the index of its value in the panel record. luma_max, at index 8, is
// read back through ALG_HDR_PANEL_LUMA_MAX, so a reordering would make the plausibility test look
// at another value.
static const char *const kPanelKeys[ALG_HDR_PANEL_VALUES] = {
    ".panel.dp_red_x", ".panel.dp_red_y", ".panel.dp_green_x", ".panel.dp_green_y", ".panel.dp_blue_x",
    ".panel.dp_blue_y", ".panel.wp_x",     ".panel.wp_y",       ".panel.luma_max",  ".panel.luma_min"};

// window_ratio has to stay first: its value alone decides whether the control values count as
// read.
static const char *const kEotfKeys[ALG_HDR_EOTF_CTRL_VALUES] = {
    ".HDR_EOTF.window_ratio", ".HDR_EOTF.window_ratio_h", ".HDR_EOTF.window_ratio_l", ".HDR_EOTF.window_ratio_o",
    ".HDR_EOTF.peak1",        ".HDR_EOTF.peak2",          ".HDR_EOTF.tolerance_d",    ".HDR_EOTF.tolerance_u"};

// `values` needs room for ALG_HDR_PANEL_VALUES entries. Each number is cut to 16 bits, so 65536
// would become 0 and -1 would become 65535. The result is 0 whatever was read.
int32_t alg_hdr_get_basic_panel_data(const char *config_name, uint16_t *values) {
    for (int i = 0; i < ALG_HDR_PANEL_VALUES; ++i) values[i] = static_cast<uint16_t>(hdr_int(config_name, kPanelKeys[i]));
    ALOGI(" alg_hdr_get_basic_panel_data: %d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", values[0], values[1], values[2],
          values[3], values[4], values[5], values[6], values[7], values[8], values[9]);
    return 0;
}

// `count` works both ways: the capacity of `values` on entry, the number found on success. When
// nothing is found the result is 1 and `count` keeps the capacity, so it may be used as a length
// only after a 0.
int32_t alg_hdr_get_panel_ext_info(const char *config_name, int32_t *values, int32_t *count) {
    int32_t found = hdr_ints(config_name, ".panel.panel_ext", values, *count);
    if (found <= 0) {
        ALOGI("alg_hdr_get_panel_ext_info is NULL  \n");
        return 1;
    }
    *count = found;
    // Twelve values are printed whatever `found` is, so the caller's array needs at least twelve
    // entries and should be zeroed beforehand.
    ALOGI(" alg_hdr_get_panel_ext_info:length = %d,data= %d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", found, values[0],
          values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8], values[9],
          values[10], values[11]);
    return 0;
}

// Same contract for `count` as the extension read, but the log needs at least eight entries. It is
// called at start-up to choose the library to open, and again later to give that library its
// configuration.
int32_t alg_hdr_get_hdr_config_plus_info(const char *config_name, int32_t *values, int32_t *count) {
    int32_t found = hdr_ints(config_name, ".HDR_EOTF.hdr_config", values, *count);
    if (found <= 0) {
        ALOGI("alg_hdr_get_hdr_config_plus_info is NULL  \n");
        return 1;
    }
    *count = found;
    ALOGI(" alg_hdr_get_hdr_config_plus_info:length = %d,data= %d,%d,%d,%d,%d,%d,%d,%d\n", found, values[0],
          values[1], values[2], values[3], values[4], values[5], values[6], values[7]);
    return 0;
}

int32_t alg_hdr_get_panel_luminance_info(const char *config_name, uint16_t *values) {
    // The values go through a zeroed 32-bit buffer, so positions that a short list does not fill
    // end up as 0 in the 16-bit output.
    int32_t read[ALG_HDR_FULL_WHITE_VALUES] = {};
    hdr_ints(config_name, ".panel.Full_white_screen", read, ALG_HDR_FULL_WHITE_VALUES);
    for (int i = 0; i < ALG_HDR_FULL_WHITE_VALUES; ++i) values[i] = static_cast<uint16_t>(read[i]);
    // Records that this read has taken place, which alg_hdr_auto_mapping_smart_q_enable demands
    // before it can answer true.
    g_hdr_full_white_read = true;
    ALOGI(" alg_hdr_get_panel_luminance_info: %d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", values[0], values[1], values[2],
          values[3], values[4], values[5], values[6], values[7], values[8], values[9], values[10]);
    return 0;
}

int32_t alg_hdr_get_panel_luminance_ctrl_data(const char *config_name, uint16_t *values) {
    for (int i = 0; i < ALG_HDR_EOTF_CTRL_VALUES; ++i) values[i] = static_cast<uint16_t>(hdr_int(config_name, kEotfKeys[i]));
    // The flag is only raised here, never lowered. With window_ratio 0 it stays as it was, so a
    // reload has to clear it beforehand.
    if (values[0] != 0) g_hdr_eotf_ctrl_read = true;
    ALOGI(" alg_hdr_get_panel_luminance_ctrl_data: %d,%d,%d,%d,%d,%d,%d,%d\n", values[0], values[1], values[2],
          values[3], values[4], values[5], values[6], values[7]);
    return 0;
}

// ---- the panel record ----------------------------------------------------------------------

// The shared values are read and written through plain copies.
static void hdr_store_panel(const uint16_t *panel) {
    for (int i = 0; i < ALG_HDR_PANEL_VALUES; ++i) hdr_panel_data[i] = panel[i];
}
static void hdr_load_panel(uint16_t *panel) {
    for (int i = 0; i < ALG_HDR_PANEL_VALUES; ++i) panel[i] = hdr_panel_data[i];
}
// These values come from the configured panel file even when the impdata file supplies the panel
// record. They are stored also when window_ratio is 0; then only the flag tells that they do not
// count.
static void hdr_read_eotf(void) {
    uint16_t eotf[ALG_HDR_EOTF_CTRL_VALUES];
    alg_hdr_get_panel_luminance_ctrl_data(CONFIG_PQ_ALG_PANEL_DATA, eotf);
    for (int i = 0; i < ALG_HDR_EOTF_CTRL_VALUES; ++i) hdr_eotf_ctrl[i] = eotf[i];
}

// Reads the panel, Full_white_screen and HDR_EOTF values from the files that exist, in the
// start-up order. `with_ext` also hands the panel extension values on. Answers whether any
// panel file exists.
static bool hdr_read_panel_sources(uint16_t *white, bool with_ext, const char *caller) {
    // With the impdata file present, the panel record and the extension come from it, while the
    // white and HDR_EOTF values still come from the configured file if that exists. Without it,
    // everything comes from the configured file. With neither, nothing is changed and the answer
    // is false.
    const char *path = alg_config_get_panel_data_path();
    bool ext_exists = hdr_file_exists(path);
    uint16_t panel[ALG_HDR_PANEL_VALUES] = {};
    if (hdr_file_exists(IMPDATA_PANEL_DATA)) {
        alg_hdr_get_basic_panel_data(CONFIG_PQ_ALG_IMPDATA_PANEL_DATA, panel);
        hdr_feature_flags.panel_data_en = 0;
        // A luma_max of 80, for instance, discards the whole impdata record, not just that one
        // value: all the entries are read again from the configured panel data.
        if (panel[ALG_HDR_PANEL_LUMA_MAX] < HDR_LUMA_MAX_PLAUSIBLE) {
            ALOGI("metadata_ini:imdata PANEL_DATA  data error,use config data\n");
            alg_hdr_get_basic_panel_data(CONFIG_PQ_ALG_PANEL_DATA, panel);
        }
        hdr_store_panel(panel);
        if (with_ext) {
            int32_t ext[HDR_EXT_MAX] = {};
            // Goes in as the capacity and comes back as the number of values to pass to the
            // library.
            int32_t count = HDR_EXT_MAX;
            if (alg_hdr_get_panel_ext_info(CONFIG_PQ_ALG_IMPDATA_PANEL_DATA, ext, &count) == 0) {
                if (g_hdr_library.set_panel_ext_info != nullptr) {
                    g_hdr_library.set_panel_ext_info(ext, count);
                } else {
                    ALOGI("%s:hdr 2.0 not support interface fpi_mataDate_set_panel_ext_info \n", caller);
                }
            } else {
                ALOGI("%s:alg_hdr_get_panel_ext_info is NULL \n", caller);
            }
        }
        // If the configured file is absent, `white` keeps the caller's zeros, which then fail the
        // plausibility test.
        if (ext_exists) alg_hdr_get_panel_luminance_info(CONFIG_PQ_ALG_PANEL_DATA, white);
        // Once the control values have counted as read they are not fetched again, unless the hot
        // reload has cleared the flag.
        if (!g_hdr_eotf_ctrl_read && ext_exists) hdr_read_eotf();
        return true;
    }
    if (!ext_exists) return false;
    if (!g_hdr_eotf_ctrl_read) hdr_read_eotf();
    alg_hdr_get_basic_panel_data(CONFIG_PQ_ALG_PANEL_DATA, panel);
    hdr_store_panel(panel);
    hdr_feature_flags.panel_data_en = 0;
    alg_hdr_get_panel_luminance_info(CONFIG_PQ_ALG_PANEL_DATA, white);
    ALOGI("%s: zepconfig v1 path=%s  \n", caller, path);
    return true;
}

// The plausibility test of the Full_white_screen values, then the panel information to the library.
static void hdr_hand_panel_on(const uint16_t *white) {
    // All three comparisons have to hold. Zeros fail, since 0 > 0 is false; 200 at [1], 300 at
    // [2], 350 at [4], 400 at [7] and 500 at [10] pass. The flag is only cleared here, so a failed
    // test leaves its earlier state.
    if (white[10] > white[7] && white[4] > white[2] && white[1] > 0) hdr_feature_flags.panel_osd_en = 0;
    // The flag is cleared when the symbol is found. The pointer is tested as well because it is
    // about to be called.
    if (hdr_feature_flags.panel_data_info_en == 0 && g_hdr_library.set_panel_info != nullptr) {
        uint16_t panel[ALG_HDR_PANEL_VALUES];
        hdr_load_panel(panel);
        int32_t ret = g_hdr_library.set_panel_info(panel, white);
        ALOGI(" set panelinfo to so     ret=%d  \n", ret);
    }
}

static void hdr_zero_panel_values(void) {
    for (auto &value : hdr_panel_data) value = 0;
    for (auto &value : hdr_eotf_ctrl) value = 0;
}

// Has to run after alg_hdr_map_so, which fills the library pointers used here; otherwise the
// values are still stored but do not reach the library. This path does not touch the HAL:
// alg_hdr_init sends the panel record there afterwards.
void alg_hdr_metadata_ini(void) {
    uint16_t white[ALG_HDR_FULL_WHITE_VALUES] = {};
    hdr_zero_panel_values();
    hdr_read_panel_sources(white, true, "metadata_ini");
    hdr_hand_panel_on(white);
    // The configuration is looked up even if no panel file was found, as it does not depend on the
    // panel read. The zeroed array covers entries that the ini list leaves out.
    int32_t config[ALG_HDR_CONFIG_MAX] = {};
    int32_t count = ALG_HDR_CONFIG_MAX;
    if (alg_hdr_get_hdr_config_plus_info(CONFIG_PQ_ALG_PANEL_DATA, config, &count) == 0) {
        if (g_hdr_library.set_hdr_config_plus != nullptr) {
            g_hdr_library.set_hdr_config_plus(config, count);
        } else {
            ALOGI("%s:hdr 2.0 not support interface fpi_mataData_set_hdr_config_plus \n", __func__);
        }
    } else {
        ALOGI("%s:alg_hdr_get_hdr_config_plus_info is NULL \n", __func__);
    }
    ALOGI("exit alg_hdr_metadata_ini  panel_data_en=%d panel_osd_en=%d \n", int32_t(hdr_feature_flags.panel_data_en),
          int32_t(hdr_feature_flags.panel_osd_en));
}

// Re-reads from the sources of the start-up read, so per-unit values stay; without any panel
// file the values and the HAL keep what they had. The HDR_EOTF values are read again and their
// flag follows them.
void alg_hdr_hot_load_ini(void) {
    // Checked before anything is zeroed, since zeroing first would lose the current values when
    // there is no file to replace them.
    bool any = hdr_file_exists(IMPDATA_PANEL_DATA) || hdr_file_exists(alg_config_get_panel_data_path());
    if (!any) {
        ALOGI("alg_hdr_hot_load_ini: no panel data ini, nothing reloaded\n");
    } else {
        uint16_t white[ALG_HDR_FULL_WHITE_VALUES] = {};
        hdr_zero_panel_values();
        // Without this the reader would take the HDR_EOTF values as already read and skip them,
        // leaving the array that was just zeroed.
        g_hdr_eotf_ctrl_read = false;
        // The reload leaves the panel extension out, so the library keeps the extension values it
        // got at start-up.
        hdr_read_panel_sources(white, false, "alg_hdr_hot_load_ini");
        hdr_hand_panel_on(white);
        // Unlike the start-up path, the reload sends the record to the HAL itself, after the
        // library has been given it.
        uint16_t panel[ALG_HDR_PANEL_VALUES];
        hdr_load_panel(panel);
        alg_video_set_hdr_panel_data(panel);
    }
    ALOGI("exit alg_hdr_hot_load_ini  panel_data_en=%d panel_osd_en=%d \n", int32_t(hdr_feature_flags.panel_data_en),
          int32_t(hdr_feature_flags.panel_osd_en));
}

// Answers 1 for a null pointer, otherwise whatever the HAL returned.
int32_t alg_video_set_hdr_panel_data(const uint16_t *panel) {
    if (panel == nullptr) {
        ALOGI(" alg_video_set_hdr_panel_data fail \n");
        return 1;
    }
    zhal_panel_data data;
    // The length comes from the HAL record, so `panel` has to hold at least that many bytes.
    memcpy(data.values, panel, sizeof(data.values));
    int32_t ret = zhal_panel_set_panel_data(data);
    ALOGI(" alg_video_set_hdr_panel_data success ret=%d\n", ret);
    return ret;
}

// ---- VAC gamma tables ----------------------------------------------------------------------

int32_t alg_hdr_parse_vac_gamma_data(const char *config_name, uint16_t *table) {
    // `table` has to hold ALG_HDR_VAC_TABLE_VALUES entries. The first list of a wrong length ends
    // the parse with 1, and by then the lists before it have been copied, so after a failure the
    // table is not usable.
    static const char *const kSets[ALG_HDR_VAC_SETS] = {"VAC1", "VAC2", "VAC3"};
    struct channel {
        const char *key;
        const char *tag;
        const char *name;
        // Used only in the failure log, where it tells the channels apart.
        int line;
    };
    static const channel kChannels[ALG_HDR_VAC_CHANNELS] = {
        {".%s.R_VALUE", "vac1", "R_VALUE", 2013}, {".%s.G_VALUE", "vac2", "G_VALUE", 2030},
        {".%s.B_VALUE", "vac3", "B_VALUE", 2047}};
    for (int s = 0; s < ALG_HDR_VAC_SETS; ++s) {
        for (int c = 0; c < ALG_HDR_VAC_CHANNELS; ++c) {
            char key[32];
            // Puts the set name into the channel's pattern: set 1 with channel 1 gives
            // ".VAC2.G_VALUE".
            snprintf(key, sizeof(key), kChannels[c].key, kSets[s]);
            // One more than a table holds, so that a longer list is seen.
            int32_t values[ALG_HDR_VAC_ENTRIES + 1] = {};
            int32_t count = hdr_ints(config_name, key, values, ALG_HDR_VAC_ENTRIES + 1);
            ALOGI(" alg_hdr_parse_vac_gamma_data  %s i= %d, remaining=%d, %s[10]=%d  \n", kChannels[c].tag, s, count,
                  kChannels[c].name, values[10]);
            // Only exactly 256 entries pass. A count of 255 is too short, and 257 shows that the
            // list is too long.
            if (count != ALG_HDR_VAC_ENTRIES) {
                ALOGI("%s, %d, remaining=%d\n", __func__, kChannels[c].line, count);
                return 1;
            }
            // Tables lie set by set, then channel by channel. Set 1, channel 2 starts at 1 * 3 *
            // 256 + 2 * 256 = 1280 of 2304 values.
            uint16_t *out = table + s * ALG_HDR_VAC_CHANNELS * ALG_HDR_VAC_ENTRIES + c * ALG_HDR_VAC_ENTRIES;
            for (int i = 0; i < ALG_HDR_VAC_ENTRIES; ++i) out[i] = static_cast<uint16_t>(values[i]);
        }
    }
    return 0;
}

int32_t alg_hdr_init_vac_gamma_table(void) {
    // A table left by an earlier call is reused and overwritten in place.
    if (g_hdr_vac_table == nullptr) {
        g_hdr_vac_table = static_cast<uint16_t *>(malloc(ALG_HDR_VAC_TABLE_VALUES * sizeof(uint16_t)));
        if (g_hdr_vac_table == nullptr) {
            ALOGE("%s,malloc failed!\n", __func__);
            return 1;
        }
    }
    int32_t ret = alg_hdr_parse_vac_gamma_data(CONFIG_PQ_ALG_PANEL_DATA, g_hdr_vac_table);
    if (ret != 0) {
        ALOGE("%s,get vac gamma table failed!\n", __func__);
        // A half-filled table must not be handed out, so it is dropped and the getter answers
        // nullptr.
        free(g_hdr_vac_table);
        g_hdr_vac_table = nullptr;
        ret = 1;
    } else {
        ALOGI("%s,get vac gamma table successed!\n", __func__);
    }
    ALOGI("%s,ret = %d\n", __func__, ret);
    return ret;
}

// The table stays owned here and the caller must not free it. The pointer is null until a parse
// succeeds, and ends with a failed repeat of the initialisation or a state reset.
const uint16_t *alg_hdr_get_vac_gamma_table(void) { return g_hdr_vac_table; }

// ---- metadata probe, yq5730 block --------------------------------------------------------

void alg_hdr_support_get_metadata(void) {
    zhal_hdr_static_metadata metadata;
    memset(&metadata, 0, sizeof(metadata));
    int32_t ret = zhal_video_get_metadata(0, &metadata);
    // Only the return code matters, the metadata itself is not used. Code 4 sets the flag to 1,
    // which keeps smart-Q off; any other code, errors included, gives 0.
    hdr_feature_flags.fpp_support_en = ret == HDR_METADATA_UNSUPPORTED ? 1 : 0;
    ALOGI(" alg_hdr_support_get_metadata ret=%d\n", ret);
}

// `path` is only tested for null; the values are looked up through CONFIG_PQ_ALG_YQ5730. A null
// path is the one case that answers false.
bool alg_video_get_panel_yq5730_data(const char *path) {
    static const char *const kKeys[ALG_YQ5730_TABLES] = {".P1.VALUE1", ".V1.VALUE1", ".V1.VALUE2", ".V1.VALUE3",
                                                         ".V1.VALUE4", ".V1.VALUE5", ".V1.VALUE6", ".V1.VALUE7",
                                                         ".V1.VALUE8", ".V1.VALUE9"};
    ALOGI("enter %s \n", __func__);
    if (path == nullptr) {
        ALOGI("[%s:%d][Null Pointer]\n", __func__, 588);
        return false;
    }
    // A short list replaces only the start of its table: with 10 values, entries 0 to 9 change and
    // 10 to 255 keep what they held.
    for (int t = 0; t < ALG_YQ5730_TABLES; ++t) {
        int32_t read[ALG_YQ5730_TABLE_VALUES];
        int32_t count = hdr_ints(CONFIG_PQ_ALG_YQ5730, kKeys[t], read, ALG_YQ5730_TABLE_VALUES);
        // A missing key leaves its table as it was.
        for (int i = 0; i < count; ++i) g_yq5730_block[t][i] = read[i];
        // The log reads from the block, not from the fresh values, so it also shows entries that
        // were kept.
        const int32_t *v = g_yq5730_block[t];
        char name[24];
        if (t == 0) {
            snprintf(name, sizeof(name), "p1_value1");
        } else {
            snprintf(name, sizeof(name), "v1_value%d", t);
        }
        ALOGI("yq5730 %s: [%d,%d,%d,%d,%d...%d,%d,%d,%d,%d]\n", name, v[0], v[1], v[2], v[3], v[4], v[251], v[252],
              v[253], v[254], v[255]);
    }
    return true;
}

// Answers 0 only if the path is set and the file exists. hdr_map_plus relies on this before it
// declares yq5730 supported.
int32_t alg_video_init_panel_yq5730_data(void) {
    const char *path = alg_config_get_yq5730_path();
    if (path == nullptr) {
        ALOGE("%s, yq5730 data path is null \n", __func__);
        return 1;
    }
    if (!hdr_file_exists(path)) {
        ALOGE("%s, yq5730 data path %s is not exist \n", __func__, path);
        return 1;
    }
    int32_t ret = alg_video_get_panel_yq5730_data(path) ? 0 : 1;
    ALOGI("exit %s, ret is %d path is %s\n", __func__, ret, path);
    return ret;
}
