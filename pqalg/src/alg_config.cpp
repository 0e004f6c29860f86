// Configuration reader: registers the ini chain with the configuration service and answers
// lookups first from the small-PQ ini, then from the file that normally holds the key.
#define LOG_TAG "zeppqalg"

#include "alg_config.h"
#include "alg_state.h"

#include <log/log.h>
#include <zutils/sys_cfg.h>
#include <zutils/zos_config.h>
#include <zutils/zos_file.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Builds a chain of ini files in which one file names the next, and answers lookups by config name
// and dotted key. Start-up registers the system ini, then the hid ini it points to, then the
// small-PQ ini and the panel, backlight and curve files, storing paths and a few values in
// g_config_ini. Lookups try the small-PQ name first and fall back to a second name given by the
// caller. Registration order matters, because a path can be looked up only once the file that
// holds it has been registered. A later call can swap the small-PQ ini for a user copy.
#define SMALL_PQ_DEFAULT_PATH "/zepconfig/hardware/param/pq/small_pq/small_pq.ini"
#define SMALL_PQ_USER_PATH "/userdata/small_pq.ini"
#define JSON_SYS_INI_PATH "/zepconfig/json_sys.ini"
#define IMPDATA_PANEL_DATA_PATH "/impdata/panel_data.ini"
#define LIST_CHUNK 256
// Doubles as the marker for a missing integer, so a genuine -1 cannot be told from an absent key.
#define CONFIG_ABSENT_INT (-1)

// One list feeds both the definitions and the reset, so the two stay in step.
#define CONFIG_STATE(X)                    \
    X(, alg_config_ini, g_config_ini, {})  \
    X(, alg_pic_curve_ini, g_pic_curve_ini, {})
CONFIG_STATE(ALG_STATE_DEFINE)

void alg_state_reset_config(void) { CONFIG_STATE(ALG_STATE_RESET) }

static bool config_file_exists(const char *path) {
    // A NULL path counts as a missing file, which lets callers pass a failed path lookup straight
    // in.
    return path != NULL && zos_file_access(path, F_OK) == 0;
}

// The full key is a config name followed by the dotted key; NULL (logged) when out of memory.
static char *config_full_key(const char *function, const char *name, const char *key) {
    // The extra byte is for the terminator. No separator is added, so keys have to bring their own
    // leading dot. The caller frees the result.
    size_t length = strlen(name) + strlen(key) + 1;
    char *full = static_cast<char *>(malloc(length));
    if (full == NULL) {
        ALOGI("[%s] malloc path is NULL! \n", function);
        return NULL;
    }
    snprintf(full, length, "%s%s", name, key);
    return full;
}

static const char *config_lookup_str(const char *name, const char *key) {
    char *full = config_full_key("get_config_str_data", name, key);
    if (full == NULL) return NULL;
    const char *value = config_get_str(full, NULL, NULL);
    // The joined key is needed only for the lookup. The value itself is passed on uncopied and is
    // not freed in this file.
    free(full);
    return value;
}

static int32_t config_lookup_int(const char *name, const char *key, int32_t default_value) {
    char *full = config_full_key("get_config_int_data", name, key);
    // Running out of memory looks like a missing key to the caller, who gets the default.
    if (full == NULL) return default_value;
    int32_t value = config_get_int(full, NULL, default_value);
    free(full);
    return value;
}

const char *get_config_str_data(const char *path, const char *first_name, const char *second_name,
                                const char *key) {
    if (path == NULL || first_name == NULL || second_name == NULL || key == NULL) {
        ALOGI("param is null");
        return NULL;
    }
    // The path serves only to test that the small-PQ file exists; the lookup itself goes by the
    // registered name. A NULL value there falls through to the second name.
    if (config_file_exists(path)) {
        const char *value = config_lookup_str(first_name, key);
        if (value != NULL) return value;
    }
    return config_lookup_str(second_name, key);
}

// The default applies only when both names lack the key. A small-PQ value of 120 wins over 100
// under the second name; without the small-PQ entry the answer is 100, and without either it is
// the default.
int32_t get_config_int_data(const char *path, const char *first_name, const char *second_name,
                            const char *key, int32_t default_value) {
    if (path == NULL || first_name == NULL || second_name == NULL || key == NULL) {
        ALOGI("param is null");
        return default_value;
    }
    if (config_file_exists(path)) {
        // -1 in the small-PQ ini counts as not set.
        int32_t value = config_lookup_int(first_name, key, CONFIG_ABSENT_INT);
        if (value != CONFIG_ABSENT_INT) return value;
    }
    return config_lookup_int(second_name, key, default_value);
}

// The two kinds of list the configuration service hands out, and what "absent" means for each.
struct config_str_list {
    // A string list counts as absent when its first value is NULL.
    typedef const char *value;
    static value first(const char *key) { return config_get_str(key, NULL, NULL); }
    static bool present(value v) { return v != NULL; }
    static int remaining(const char *key, value *out, int max) { return config_get_str_remaining(key, out, max); }
};

// Only the first value is tested against -1: a list that starts with -1 is treated as absent as a
// whole, while a -1 further on is stored like any other number.
struct config_int_list {
    typedef int32_t value;
    static value first(const char *key) { return config_get_int(key, NULL, CONFIG_ABSENT_INT); }
    static bool present(value v) { return v != CONFIG_ABSENT_INT; }
    static int remaining(const char *key, value *out, int max) { return config_get_int_remaining(key, out, max); }
};

// Collects the values of one list key under one config name; answers how many were stored.
template <typename List>
static int32_t config_collect(const char *function, const char *name, const char *key, typename List::value *out,
                              int32_t max) {
    char *full = config_full_key(function, name, key);
    if (full == NULL) return 0;
    int32_t count = 0;
    // The first value comes from the plain getter and the ones after it from the remaining call,
    // so both are needed to get the whole list in order.
    typename List::value first = List::first(full);
    if (List::present(first)) {
        if (count < max) out[count++] = first;
        typename List::value chunk[LIST_CHUNK];
        int got;
        // The loop runs until the service has no more to give, even once the output is full; the
        // surplus is dropped. With max 5 and seven values, the first is stored, four of the
        // remaining six follow, and the answer is 5.
        while ((got = List::remaining(full, chunk, LIST_CHUNK)) > 0) {
            for (int i = 0; i < got && count < max; ++i) out[count++] = chunk[i];
        }
    }
    free(full);
    return count;
}

// The small-PQ name first (only when its file exists), the second name when that gave nothing.
template <typename List>
static void config_lookup_list(const char *function, const char *path, const char *first_name,
                               const char *second_name, const char *key, typename List::value *out, int32_t max,
                               int32_t *count) {
    // With a null argument the count is left as it was, so callers set it to 0 beforehand.
    if (path == NULL || first_name == NULL || second_name == NULL || key == NULL || out == NULL || count == NULL) {
        ALOGI("param is null");
        return;
    }
    int32_t found = 0;
    if (config_file_exists(path)) found = config_collect<List>(function, first_name, key, out, max);
    // A list comes entirely from one name: a single small-PQ value replaces the whole list of the
    // second name rather than being merged with it.
    if (found == 0) found = config_collect<List>(function, second_name, key, out, max);
    *count = found;
}

void get_config_strs_data(const char *path, const char *first_name, const char *second_name,
                          const char *key, const char **out, int32_t max, int32_t *count) {
    config_lookup_list<config_str_list>("get_config_strs_data", path, first_name, second_name, key, out, max, count);
}

void get_config_ints_data(const char *path, const char *first_name, const char *second_name,
                          const char *key, int32_t *out, int32_t max, int32_t *count) {
    config_lookup_list<config_int_list>("get_config_ints_data", path, first_name, second_name, key, out, max, count);
}

uint32_t get_hid_by_project_id(uint32_t pid) {
    // Only the low 16 bits select the hid entry: project id 65543 is 0x10007 and gives 7, which
    // leads to the key HID_7.
    uint32_t hid = pid & 0xFFFFu;
    ALOGI("[%s] projectid=%d,hid=%d \n", "get_hid_by_project_id", pid, hid);
    return hid;
}

// Registers a file of the chain when it exists; answers whether it did.
static bool config_register(const char *path, const char *name) {
    // A missing file is not registered, and the false answer lets the caller skip whatever depends
    // on it.
    if (!config_file_exists(path)) return false;
    config_create(path, name);
    return true;
}

// Fills one array in two halves: MIX_ON goes to entries 0 to 4 and MIX_OFF to 5 to 9. A missing or
// shorter list leaves the other entries as they were.
static void alg_config_read_pic_curve(const char *small) {
    int32_t count = 0;
    get_config_ints_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_PICCURVE,
                         ".ALL_SOURCE.backlight.MIX_ON", &g_pic_curve_ini[0], 5, &count);
    get_config_ints_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_PICCURVE,
                         ".ALL_SOURCE.backlight.MIX_OFF", &g_pic_curve_ini[5], 5, &count);
}

static void alg_config_read_hardware_support(const char *small) {
    int32_t count = 0;
    // Cleared first so that a repeated start-up without the entry does not keep the earlier
    // answer. The two gains are not cleared and are written only when the entry is found.
    g_config_ini.colour_volume_support = false;
    get_config_strs_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_HID, ".Apps.HARDWARE_SUPPORT",
                         g_config_ini.hardware_support, ALG_CONFIG_MAX_HARDWARE_SUPPORT, &count);
    for (int32_t i = 0; i < count; ++i) {
        const char *value = g_config_ini.hardware_support[i];
        // A substring match, so a longer entry that contains the word also counts.
        if (value == NULL || strstr(value, "COLOUR_VOLUME") == NULL) continue;
        g_config_ini.colour_volume_support = true;
        g_config_ini.contrast_gain = get_config_int_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_HID,
                                                         ".Tvos.COLOUR_VOLUME_PARA.CONTRAST", 100);
        g_config_ini.saturation_gain = get_config_int_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_HID,
                                                           ".Tvos.COLOUR_VOLUME_PARA.SATURATION", 100);
        ALOGI("%s, line=%d, contr_gain=%d, satur_gain=%d\n", __func__, __LINE__,
              g_config_ini.contrast_gain, g_config_ini.saturation_gain);
        // The first match settles it; reading the gains again for a second match would give the
        // same values.
        break;
    }
}

static void alg_config_read_expath(const char *small) {
    const char *expath = get_config_str_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_HID, ".Drives.EXPATH");
    // The type lookup below goes through this registered name, so the file must be registered
    // first. If it is missing, the function leaves kestrin_qx5b unchanged.
    if (!config_register(expath, CONFIG_PQ_ALG_EXPATH)) {
        ALOGI("expath is invalid \n");
        return;
    }
    ALOGI("expath is %s \n", expath);
    g_config_ini.kestrin_qx5b = false;
    const char *type = get_config_str_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_EXPATH, ".KESTRIN_IIC.TYPE");
    if (type == NULL) {
        ALOGI("kst_type is NULL\n");
        return;
    }
    ALOGI("kst_type is %s\n", type);
    // The whole string has to match, including case; a longer type name that merely begins this
    // way gives false.
    g_config_ini.kestrin_qx5b = strcmp(type, "QX5B") == 0;
    ALOGI("%s, line=%d, kestrin_qx5b = %d\n", __func__, __LINE__, g_config_ini.kestrin_qx5b);
}

// Files further down the chain: where their path is looked up and the name they are registered as.
struct config_chain_file {
    // A pointer to member, so one loop can store each path in its own field of g_config_ini.
    const char *alg_config_ini::*field;
    const char *second_name;
    const char *key;
    const char *config_name;
    const char *log_name;
};

// The order of rows matters: the last two look their paths up in the panel ini, which the second
// row registers. A new row must come after the one that registers its second_name.
static const config_chain_file k_config_chain_files[] = {
    {&alg_config_ini::backlight_path, CONFIG_PQ_ALG_HID, ".Tvos.BACKLIGHT_PARA", CONFIG_PQ_ALG_BACKLIGHT, "backlight"},
    {&alg_config_ini::panel_path, CONFIG_PQ_ALG_HID, ".PANEL", CONFIG_PQ_ALG_PANEL, "panel"},
    {&alg_config_ini::panel_extend_path, CONFIG_PQ_ALG_PANEL, ".PANEL_EXTEND", CONFIG_PQ_ALG_PANEL_DATA,
     "panel_extend"},
    {&alg_config_ini::yq5730_path, CONFIG_PQ_ALG_PANEL, ".YQ5730_PATH", CONFIG_PQ_ALG_YQ5730, "yq5730"},
};

// Returns 0 only when the project id or the system ini is unavailable. Files missing further down
// are skipped and the result is still 1, so callers cannot take 1 to mean that the full chain was
// found.
int32_t alg_config_init(void) {
    uint32_t pid = 0;
    if (sys_cfg_get_project_id_u32(&pid) == 0) {
        ALOGI("can not get pid  set default 0");
        return 0;
    }
    ALOGI("%s, line=%d, pid=%d\n", __func__, __LINE__, pid);
    if (!config_file_exists(JSON_SYS_INI_PATH)) {
        ALOGI("%s, line=%d, can't access /zepconfig/json_sys.ini\n", __func__, __LINE__);
        return 0;
    }
    config_create(JSON_SYS_INI_PATH, CONFIG_PQ_ALG_JSON);

    // Sixteen bytes are enough because the id is at most 65535: nine characters of prefix, five
    // digits and the terminator make fifteen.
    char hid_key[16];
    snprintf(hid_key, sizeof(hid_key), ".HID.HID_%d", get_hid_by_project_id(pid));
    ALOGI("hidinipara is %s \n", hid_key);
    // The default small-PQ path is used here because the configured one is named in the hid ini,
    // whose own path is only now being found.
    g_config_ini.hid_ini_path =
            get_config_str_data(SMALL_PQ_DEFAULT_PATH, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_JSON, hid_key);

    if (config_register(g_config_ini.hid_ini_path, CONFIG_PQ_ALG_HID)) {
        const char *small = get_config_str_data(SMALL_PQ_DEFAULT_PATH, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_HID,
                                                ".Tvos.SMALL_PQ_CONFIG_PATH");
        if (small == NULL) {
            ALOGI("pqsmall_config path is not exist, use default path \n");
            // Reached when the hid ini exists but names no small-PQ file.
            small = SMALL_PQ_DEFAULT_PATH;
        }
        g_config_ini.small_pq_path = small;
        ALOGI("pqsmall_config path is %s \n", small);
    }
    // Without a hid ini this is whatever small_pq_path held before. If that is NULL, the lookups
    // below reject it and answer NULL or their default.
    const char *small = g_config_ini.small_pq_path;
    // Has to precede the lookups that follow, since they consult the small-PQ name first whenever
    // its file exists.
    if (config_register(small, CONFIG_PQ_ALG_SMALL)) ALOGI("pqsmall_config is %s \n", small);

    g_config_ini.pic_curve_path = get_config_str_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_HID, ".Tvos.PICTURE_CURVE");
    // The curve values are read only after their file is registered, because that name is the
    // fallback when the small-PQ ini has no curve.
    if (config_register(g_config_ini.pic_curve_path, CONFIG_PQ_ALG_PICCURVE)) {
        alg_config_read_pic_curve(small);
        ALOGI("%s, line=%d, open pic_curve file %s OK\n", __func__, __LINE__, g_config_ini.pic_curve_path);
    }
    for (const config_chain_file &file : k_config_chain_files) {
        const char *path = get_config_str_data(small, CONFIG_PQ_ALG_SMALL, file.second_name, file.key);
        // The path is stored before the file is checked, so the field can name a file that does
        // not exist, or be NULL when the key was not found.
        g_config_ini.*file.field = path;
        if (config_register(path, file.config_name)) ALOGI("%s is %s \n", file.log_name, path);
    }
    // Read after the loop because its fallback is the panel ini registered there; 50 applies when
    // neither file has the key.
    g_config_ini.osd_contrast = get_config_int_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_PANEL, ".OSD_BL_CORRECT", 50);
    ALOGI("%s, line=%d, osd_contrast=%d\n", __func__, __LINE__, g_config_ini.osd_contrast);
    // The answer is ignored: nothing further down in this start-up depends on this file.
    config_register(IMPDATA_PANEL_DATA_PATH, CONFIG_PQ_ALG_IMPDATA_PANEL_DATA);
    alg_config_read_hardware_support(small);
    alg_config_read_expath(small);
    return 1;
}

// Switches later lookups to the user's small-PQ ini. Values already read into g_config_ini, such
// as the gains and the other paths, are not read again. Without a user file it returns 0 and
// leaves the current registration in place.
int32_t alg_config_init_hot(void) {
    if (!config_file_exists(SMALL_PQ_USER_PATH)) {
        ALOGI("%s, line=%d, can't access /userdata/small_pq.ini\n", __func__, __LINE__);
        return 0;
    }
    // The old file is dropped first because the new one takes over the same config name.
    config_destory(CONFIG_PQ_ALG_SMALL);
    // Callers that fetch the path for their own lookups get the user file from now on, so their
    // existence check matches what is registered.
    g_config_ini.small_pq_path = SMALL_PQ_USER_PATH;
    config_create(SMALL_PQ_USER_PATH, CONFIG_PQ_ALG_SMALL);
    ALOGI("%s, line=%d, pqsmall_config path: %s\n", __func__, __LINE__, SMALL_PQ_USER_PATH);
    return 1;
}

void alg_config_get_piccurve_data(int32_t *out) {
    // Copies the whole array, so the caller's buffer must be at least as large as g_pic_curve_ini.
    // A null pointer is ignored.
    if (out != NULL) memcpy(out, g_pic_curve_ini.data(), sizeof(g_pic_curve_ini));
}

const char *alg_config_get_small_pq_path(void) { return g_config_ini.small_pq_path; }
// Returns the path found under PANEL_EXTEND, not that of the panel ini itself. It can be NULL, and
// a path here does not prove that the file exists.
const char *alg_config_get_panel_data_path(void) { return g_config_ini.panel_extend_path; }
const char *alg_config_get_yq5730_path(void) { return g_config_ini.yq5730_path; }
bool alg_config_get_colour_volume_support(void) { return g_config_ini.colour_volume_support; }
int32_t alg_config_get_contrast_gain(void) { return g_config_ini.contrast_gain; }
int32_t alg_config_get_saturation_gain(void) { return g_config_ini.saturation_gain; }
int32_t alg_config_get_osd_contrast(void) { return g_config_ini.osd_contrast; }
bool alg_config_get_kestrin_qx5b_support(void) { return g_config_ini.kestrin_qx5b; }
