// The mapping libraries and the demura library: loaded once with dlopen, their functions looked
// up with dlsym; the callbacks through which the mapping libraries read the daemon's state; the
// library's control information; the verbose and yq5730 switches, the demura test and the
// backlight-boost report.
#define LOG_TAG "zeppqalg"

#include "alg_hdr_so.h"

#include <dlfcn.h>
#include <log/log.h>
#include <string.h>
#include <zhal/zhal_pq.h>
#include <zutils/zos_os.h>

#include "alg_config.h"
#include "alg_dbc_input.h"
#include "alg_hdr.h"
#include "alg_hdr_panel.h"
#include "alg_hdr_param.h"
#include "alg_hdr_state.h"
#include "alg_light_sensor.h"
#include "alg_state.h"

// Opens the optional libraries and fills g_hdr_library with the functions found in them; a missing
// library or symbol leaves a null pointer that callers have to test. Some symbols also clear a
// feature flag to 0, which marks the feature as available. In the other direction, callbacks are
// registered by number, and through them the libraries fetch settings, panel values and sensor
// readings whenever they need them. Loading has to come before the panel data is handed over, and
// the mutex has to be created before its lock has any effect.
#define HDR_LIB_METAMAP "libmetamap.so"
#define HDR_LIB_PLUS "metamap_hdr_plus.so"
#define HDR_LIB_PLUS_EXT "metamap_hdr_plus_ext.so"
#define HDR_LIB_MURAFIX "libmurafix.so"
// Zero-based position in the hdr_config list, so the list needs at least ten values for it to be
// present.
#define HDR_CONFIG_EXT_INDEX 9
#define HDR_HW_BOOST 0
#define HDR_HW_PRINTF 3
// Passed as the wait time when the mutex is taken.
#define HDR_LOCK_FOREVER (-256)
#define HDR_PEAK_MODE_A 14
#define HDR_PEAK_MODE_B 18
#define YQ5730_SWITCH_EFFECT 8

// The same list defines and resets these variables. The control-info array stands outside it
// because it is cleared with memset.
#define HDR_SO_STATE(X)                                          \
    X(, alg_hdr_library, g_hdr_library, {})                      \
    X(, bool, g_hdr_control_info_filled, false)                  \
    X(, int32_t, g_hdr_mapping_static_support, 0)                \
    X(, bool, g_hdr_print_flag, false)                           \
    X(, bool, g_yq5730_print_flag, false)                        \
    X(static, os_mutex_t, g_alg_hdr_auto_mapping_mutex, nullptr)

HDR_SO_STATE(ALG_STATE_DEFINE)
alg_hdr_control_info g_hdr_control_info[ALG_HDR_CONTROL_INFO_ENTRIES];

// The handles stay open for the daemon's life; a reset only forgets what was found.
void alg_state_reset_hdr_so(void) {
    HDR_SO_STATE(ALG_STATE_RESET)
    memset(g_hdr_control_info, 0, sizeof(g_hdr_control_info));
}

// ---- callbacks ---------------------------------------------------------------------------

int32_t alg_hdr_get_light_sensor_callback(uint16_t *value) {
    int32_t ret = alg_light_sensor_get_adc_value(value, 0);
    // The null test protects only the log; the pointer itself goes to the sensor read unchecked.
    if (g_hdr_print_flag && value != nullptr) {
        ALOGI("SDR_sencer alg_light_sensor_get_adc_value adc_val = %d", *value);
    }
    return ret;
}

int32_t alg_hdr_get_light_sensor_onoff_callback(void) { return alg_get_dbc_lightsensor_onoff() & 1; }

// Null is answered as "not read": nothing is written.
int32_t alg_hdr_get_luminance_ctrl_callback(uint16_t *values) {
    // Control values count as read only if window_ratio was non-zero. The answer is 1 when values
    // were written and 0 when not, the reverse of callbacks here that answer 0 for success.
    if (values == nullptr || !g_hdr_eotf_ctrl_read) return 0;
    for (int i = 0; i < ALG_HDR_EOTF_CTRL_VALUES; ++i) values[i] = hdr_eotf_ctrl[i];
    return 1;
}

int32_t alg_hdr_get_localdimming_level_callback(void) { return g_hdr_input_param.localdimming_level; }

int32_t alg_hdr_set_dim_step_callback(int32_t step) {
    // Only the low 8 bits are kept, so 256 would be stored as 0. The DBC side reads the same
    // variable through alg_hdr_get_dim_step.
    g_hdr_plus_dimming_step = static_cast<uint8_t>(step);
    if (g_hdr_print_flag) ALOGI("exit %s,g_hdr_plus_dimming_step = %d\n", __func__, int(g_hdr_plus_dimming_step));
    return 1;
}

int32_t alg_hdr_get_dbc_level_callback(void) { return static_cast<int32_t>(alg_get_dbc_level()); }
int32_t alg_hdr_get_black_stretch_callback(void) { return static_cast<int32_t>(alg_get_dbc_black_stretch()); }
// Placeholder for id 7, which both libraries are given.
int32_t alg_hdr_null_callback(void) { return 0; }

int32_t alg_hdr_get_hdr_tonemapping_adjust_callback(uint16_t *value) {
    if (value == nullptr) {
        ALOGE("exit %s,null pointer!\n", __func__);
        return 1;
    }
    // When the library reports static support and dynamic tone mapping is off, it gets a fixed 1
    // in place of the user's setting. In other cases it gets the low 16 bits of that setting.
    if (g_hdr_mapping_static_support == 1 && !g_hdr_input_param.dynamic_tone_mapping) {
        *value = 1;
    } else {
        *value = static_cast<uint16_t>(g_hdr_input_param.tone_mapping_adjust);
    }
    if (g_hdr_print_flag) ALOGI("exit %s hdr_tone_adjust_val =%d\n", __func__, *value);
    return 0;
}

int32_t alg_hdr_get_dynamic_range_callback(uint32_t *value) {
    if (value == nullptr) return 1;
    *value = static_cast<uint32_t>(g_dynamic_range);
    return 0;
}

int32_t alg_hdr_get_eotf_peak_callback(uint32_t *peak) {
    if (peak == nullptr) {
        ALOGE("%s NULL pointer!\n", __func__);
        return 1;
    }
    uint32_t mode = alg_get_dbc_picmode();
    // Compared as 16 bits, the width of the panel's luma_max; a larger stored peak loses its upper
    // bits.
    uint16_t stored = static_cast<uint16_t>(g_hdr_input_param.eotf_peak);
    // A peak is passed on only in these two modes, and 0 stands for no peak. With luma_max 600 in
    // mode 14, a stored 800 gives 800, while 600 gives 0 because it equals the panel's own value.
    // In mode 3 even 800 gives 0.
    bool offered = mode == HDR_PEAK_MODE_A || mode == HDR_PEAK_MODE_B;
    *peak = offered && stored != 0 && stored != hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX] ? stored : 0;
    if (g_hdr_print_flag) {
        ALOGI("alg_hdr_get_eotf_peak_callback enPicMode = %d,alg_hdr_get_eotf_peak = %d, *peak = %d\n", mode,
              g_hdr_input_param.eotf_peak & 0xFFFF, *peak);
    }
    return 0;
}

// Null is refused: the mode is written only to a real address.
int32_t alg_hdr_get_picmode_callback(uint32_t *mode) {
    if (mode == nullptr) return 1;
    *mode = alg_get_dbc_picmode();
    return 0;
}

// id → callback, and the two orders in which the libraries get them.
#define HDR_CALLBACKS(X)                              \
    X(0, alg_hdr_get_light_sensor_callback)           \
    X(1, alg_hdr_get_light_sensor_onoff_callback)     \
    X(2, alg_hdr_get_luminance_ctrl_callback)         \
    X(3, alg_hdr_get_localdimming_level_callback)     \
    X(4, alg_hdr_set_dim_step_callback)               \
    X(5, alg_hdr_get_dbc_level_callback)              \
    X(6, alg_hdr_get_black_stretch_callback)          \
    X(7, alg_hdr_null_callback)                       \
    X(8, alg_hdr_get_hdr_tonemapping_adjust_callback) \
    X(9, alg_hdr_get_dynamic_range_callback)          \
    X(10, alg_hdr_get_eotf_peak_callback)             \
    X(11, alg_hdr_get_picmode_callback)

// The functions have different signatures and are passed as untyped pointers, so the compiler
// cannot check them against what a library expects. Changing a callback's parameters means
// changing the library's side for that id as well. Unknown ids give nullptr.
static void *hdr_callback(int32_t id) {
    switch (id) {
#define HDR_CALLBACK_CASE(number, function) \
    case number:                            \
        return reinterpret_cast<void *>(&function);
        // Expands to one case for each pair in the list, so a new callback needs an entry there
        // and its id in the order arrays.
        HDR_CALLBACKS(HDR_CALLBACK_CASE)
#undef HDR_CALLBACK_CASE
    }
    return nullptr;
}

// libmetamap.so is not given ids 4, 5 and 6: the dimming step, the DBC level and the black
// stretch.
static const int32_t kMetamapOrder[] = {0, 1, 2, 3, 8, 9, 7, 10, 11};
// All twelve ids, with 8 ahead of 7.
static const int32_t kPlusOrder[] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11};

// The array is taken by reference so that its length is deduced, and the loop follows when ids are
// added to an order.
template <size_t N>
static void hdr_register_callbacks(fpi_register_callback_fn registration, const int32_t (&order)[N]) {
    for (int32_t id : order) registration(id, hdr_callback(id));
}

// ---- loading -------------------------------------------------------------------------------

bool alg_hdr_config_enable_ext_so(void) {
    // Reads the ini itself, because this runs before any library is open and before the panel data
    // is loaded. The answer is true only for a list of at least ten values with a non-zero value
    // at index 9; a list of nine gives false.
    int32_t values[ALG_HDR_CONFIG_MAX] = {};
    int32_t count = ALG_HDR_CONFIG_MAX;
    bool ret = false;
    if (alg_hdr_get_hdr_config_plus_info(CONFIG_PQ_ALG_PANEL_DATA, values, &count) != 0) {
        ALOGI("%s:alg_hdr_get_hdr_config_plus_info is NULL \n", __func__);
    } else if (count < HDR_CONFIG_EXT_INDEX + 1) {
        ALOGI("%s:hdr_config data_length = %d\n", __func__, count);
    } else if (values[HDR_CONFIG_EXT_INDEX] != 0) {
        ALOGI("%s:hdr_config support ext so\n", __func__);
        ret = true;
    }
    ALOGI("%s:ret = %d\n", __func__, ret);
    return ret;
}

// Gives null when the symbol is absent. The cast is unchecked, so T has to match the function the
// library really exports.
template <typename T>
static T hdr_symbol(void *handle, const char *name) {
    return reinterpret_cast<T>(dlsym(handle, name));
}

// The extended library is tried only if the ini asks for it, and the ordinary one is the
// fall-back. Null comes back when the chosen attempts fail, and hdr_map_plus copes with that.
static void *hdr_open_plus(void) {
    if (!alg_hdr_config_enable_ext_so()) return dlopen(HDR_LIB_PLUS, RTLD_LAZY);
    void *handle = dlopen(HDR_LIB_PLUS_EXT, RTLD_LAZY);
    if (handle != nullptr) {
        ALOGI("metamap_hdr_plus_ext.so load success!\n");
        return handle;
    }
    handle = dlopen(HDR_LIB_PLUS, RTLD_LAZY);
    ALOGI("metamap_hdr_plus_ext.so not exist, load metamap_hdr_plus.so!\n");
    return handle;
}

static void hdr_map_metamap(void *handle) {
    if (handle == nullptr) {
        ALOGI("no libmetamap.so!!!!! \n");
        return;
    }
    g_hdr_library.mapping = hdr_symbol<fpi_mataData_mapping_fn>(handle, "fpi_mataData_mapping");
    // 0 marks HDR mapping as available; without the symbol the flag keeps its default.
    if (g_hdr_library.mapping != nullptr) hdr_feature_flags.mapping_hdr_en = 0;
    g_hdr_library.get_straight_line =
        hdr_symbol<fpi_get_straight_line_fn>(handle, "fpi_metaData_mapping_get_straight_line");
    // The registration function is needed only once, so its pointer is not kept in g_hdr_library.
    auto registration = hdr_symbol<fpi_register_callback_fn>(handle, "fpi_mataData_register_callback");
    if (registration != nullptr) hdr_register_callbacks(registration, kMetamapOrder);
}

// The symbols whose presence clears an availability flag, in their lookup order.
template <typename T>
static void hdr_map_flagged(void *handle, const char *name, T &slot, alg_shared<int32_t> &flag) {
    // The slot is filled before the flag is cleared, so code that sees 0 finds the pointer already
    // stored.
    slot = hdr_symbol<T>(handle, name);
    if (slot != nullptr) flag = 0;
}

static void hdr_map_plus(void *handle) {
    static const char *const f = "alg_hdr_map_so";
    // Leaving here keeps the flags of this library at their defaults and its slots null, so the
    // features built on them stay off.
    if (handle == nullptr) {
        ALOGI("no metamap_hdr_plus.so!!!!! \n");
        return;
    }
    hdr_map_flagged(handle, "metamap_hdr_plus", g_hdr_library.map_plus, hdr_feature_flags.mapping_hdr_plus_en);
    hdr_map_flagged(handle, "fpi_metaData_mapping_sdr_enhance", g_hdr_library.sdr_enhance,
                    hdr_feature_flags.mapping_sdr_en);
    // With this flag cleared, hdr_hand_panel_on passes the panel record to the library.
    hdr_map_flagged(handle, "fpi_mataDate_set_panel_info", g_hdr_library.set_panel_info,
                    hdr_feature_flags.panel_data_info_en);
    hdr_map_flagged(handle, "fpi_mataData_mapping_set_hardward_info", g_hdr_library.set_hardward_info,
                    hdr_feature_flags.demo_set);
    hdr_map_flagged(handle, "fpi_metadata_mapping_get_demo_data", g_hdr_library.get_demo_data,
                    hdr_feature_flags.demo_get);

    auto registration = hdr_symbol<fpi_register_callback_fn>(handle, "fpi_mataData_register_callback");
    if (registration != nullptr) hdr_register_callbacks(registration, kPlusOrder);

    auto control_info = hdr_symbol<fpi_get_hdr_control_info_fn>(handle, "fpi_metaData_mapping_get_hdr_control_info");
    if (control_info != nullptr) {
        // Each entry gets its index as mode, and the library writes the value for that mode. The
        // filled flag follows after the loop, so it never announces a partly filled array.
        for (uint32_t i = 0; i < ALG_HDR_CONTROL_INFO_ENTRIES; ++i) {
            g_hdr_control_info[i].mode = i;
            control_info(static_cast<int32_t>(i), &g_hdr_control_info[i].value);
        }
        g_hdr_control_info_filled = true;
    }

    g_hdr_library.gamma_offset = hdr_symbol<fpi_engine_gamma_offset_fn>(handle, "fpi_engine_gamma_offset");
    if (g_hdr_library.gamma_offset != nullptr) {
        ALOGI("%s,mapping pq engine gamma offset symbol successed!\n", f);
    } else {
        ALOGI("%s,mapping pq engine gamma offset symbol NULL!\n", f);
    }

    auto version = hdr_symbol<fpi_get_version_info_fn>(handle, "fpi_metaData_mapping_get_version_info");
    if (version != nullptr) {
        const char *text = version();
        // A null version text is printed as an empty string, since passing null to %s is
        // undefined.
        ALOGI("\n%s,%s\n\n", f, text != nullptr ? text : "");
    } else {
        ALOGI("%s,g_handle_fpi_metaData_mapping_get_version_info symbol NULL!\n", f);
    }

    g_hdr_library.get_yq5730_data = hdr_symbol<fpi_get_yq5730_data_fn>(handle, "fpi_metadata_panel_get_yq5730_data");
    if (g_hdr_library.get_yq5730_data != nullptr) {
        ALOGI("%s,mapping panel yq5730 alg support!\n", f);
        // Support needs both the function and its data file. If the file cannot be used, the
        // function pointer stays set but g_yq5730_support is not raised.
        if (alg_video_init_panel_yq5730_data() == 0) {
            g_yq5730_support = true;
            ALOGI("%s,mapping panel yq5730 data alg successed!\n", f);
        } else {
            ALOGI("%s,mapping panel yq5730 config file error\n", f);
        }
    } else {
        ALOGI("%s, no yq5730 data alg!\n", f);
    }

    g_hdr_library.set_dynamic_contrast =
        hdr_symbol<fpi_set_dynamic_contrast_fn>(handle, "fpi_mataData_set_dynamic_contrast");
    if (g_hdr_library.set_dynamic_contrast != nullptr) {
        // alg_hdr_set_dynamic_contrast tests this flag along with the pointer.
        g_is_support_dynamic_contrast_alg = true;
        ALOGI("%s, dynamic contrast alg exist!\n", f);
    } else {
        ALOGI("%s, no dynamic contrast alg!\n", f);
    }

    auto static_support =
        hdr_symbol<fpi_get_static_support_info_fn>(handle, "fpi_metaData_mapping_get_static_support_info");
    if (static_support != nullptr) {
        // Asked once and kept. The tone-mapping callback compares it with 1 to decide whether the
        // user's setting applies.
        g_hdr_mapping_static_support = static_support();
        ALOGI("%s,g_hdr_mapping_static_support = %d\n\n", f, g_hdr_mapping_static_support);
    } else {
        ALOGI("%s,g_handle_fpi_metaData_mapping_get_static_support_info() symbol NULL!\n", f);
    }

    // alg_hdr_metadata_ini calls this pointer and the one for the panel extension, which is why
    // loading has to be finished before it runs.
    g_hdr_library.set_hdr_config_plus = hdr_symbol<fpi_set_int_values_fn>(handle, "fpi_mataData_set_hdr_config_plus");
    ALOGI(g_hdr_library.set_hdr_config_plus != nullptr ? "%s,g_handle_fpi_mataData_hdr_config_plus exist!\n"
                                                       : "%s,g_handle_fpi_mataData_hdr_config_plus symbol NULL!\n",
          f);
    g_hdr_library.set_panel_ext_info = hdr_symbol<fpi_set_int_values_fn>(handle, "fpi_mataDate_set_panel_ext_info");
    ALOGI(g_hdr_library.set_panel_ext_info != nullptr ? "%s,g_handle_fpi_mataDate_set_panel_ext_info exist!\n"
                                                      : "%s,g_handle_fpi_mataDate_set_panel_ext_info symbol NULL!\n",
          f);
}

// Each library is optional and the result is 0 even if none could be opened, so callers have to
// look at the flags and pointers instead. The handles are not closed, because that could unload
// the code the stored pointers refer to.
int32_t alg_hdr_map_so(void) {
    ALOGI("enter [%s]  \n", __func__);
    void *metamap = dlopen(HDR_LIB_METAMAP, RTLD_LAZY);
    void *plus = hdr_open_plus();
    void *murafix = dlopen(HDR_LIB_MURAFIX, RTLD_LAZY);
    if (murafix != nullptr) {
        g_hdr_library.demura_process = hdr_symbol<demura_process_fn>(murafix, "demura_process");
        if (g_hdr_library.demura_process != nullptr) ALOGI("demura_process in libmurafix.so load success!\n");
    } else {
        ALOGI("test libmurafix.so is not exist.\n");
    }
    hdr_map_metamap(metamap);
    hdr_map_plus(plus);
    ALOGI("mapping_hdr_en=%d,mapping_sdr_en=%d mapping_hdr_plus_en=%d\n", int32_t(hdr_feature_flags.mapping_hdr_en),
          int32_t(hdr_feature_flags.mapping_sdr_en), int32_t(hdr_feature_flags.mapping_hdr_plus_en));
    return 0;
}

// ---- switches and reports ----------------------------------------------------------------

bool alg_hdr_mapping_mutex_create(void) {
    // A repeated call keeps the existing mutex, so threads that already use it go on sharing the
    // same one.
    if (g_alg_hdr_auto_mapping_mutex == nullptr) g_alg_hdr_auto_mapping_mutex = os_mutex_create("hdr_mgr_mutex");
    return g_alg_hdr_auto_mapping_mutex != nullptr;
}

void alg_hdr_mapping_mutex_delete(void) {
    if (g_alg_hdr_auto_mapping_mutex != nullptr) os_mutex_delete(g_alg_hdr_auto_mapping_mutex);
    // Clearing the handle turns later lock and unlock calls into no-ops instead of letting them
    // use a deleted mutex.
    g_alg_hdr_auto_mapping_mutex = nullptr;
}

void alg_hdr_mapping_lock(void) {
    // Without a mutex this returns at once and excludes nobody, so mutual exclusion begins only
    // after alg_hdr_mapping_mutex_create has succeeded.
    if (g_alg_hdr_auto_mapping_mutex != nullptr) os_mutex_obtain(g_alg_hdr_auto_mapping_mutex, HDR_LOCK_FOREVER);
}

void alg_hdr_mapping_unlock(void) {
    if (g_alg_hdr_auto_mapping_mutex != nullptr) os_mutex_release(g_alg_hdr_auto_mapping_mutex);
}

// The library call runs under the mapping lock, and the single path to the end keeps lock and
// unlock paired. The outcome, 0 for accepted, is only logged, so the caller does not learn of a
// refusal.
void alg_hdr_mapping_set_boost_support(bool support) {
    alg_hdr_mapping_lock();
    int32_t ret = 1;
    if (g_hdr_library.set_hardward_info != nullptr &&
        g_hdr_library.set_hardward_info(HDR_HW_BOOST, support ? 1 : 0) == 1) {
        ret = 0;
    }
    ALOGI("exit %s  ret =%d set_hardward_info=%d \n", __func__, ret, int32_t(hdr_feature_flags.demo_set));
    alg_hdr_mapping_unlock();
}

// Answers 0 when the library accepted the value and 1 otherwise. The exit log shows the requested
// value, not the outcome.
int32_t alg_hdr_mapping_printf(int32_t on) {
    ALOGI("[%s] enter val =%d \n", __func__, on);
    int32_t ret = 1;
    if (g_hdr_library.set_hardward_info != nullptr && g_hdr_library.set_hardward_info(HDR_HW_PRINTF, on) == 1) ret = 0;
    ALOGI("[%s] exit hdr_printf=%d\n", __func__, on);
    return ret;
}

// 0 turns all the output off, 1 enables only the daemon's own messages, and 2 enables the
// library's as well. Other non-zero values act like 1.
int32_t alg_hdr_print_enable(int32_t value) {
    g_hdr_print_flag = value != 0;
    return alg_hdr_mapping_printf(value == 2 ? 1 : 0);
}

void alg_yq5730_print_enable(int32_t value) { g_yq5730_print_flag = value != 0; }

// Sends the value to the HAL unchanged and stores nothing, so the next
// alg_video_pq_set_yq5730_data that has data to handle sets the switch again by picture mode.
void alg_yq5730_switch(int32_t value) {
    int32_t ret = zhal_video_set_effect(YQ5730_SWITCH_EFFECT, 0, &value, sizeof(value));
    ALOGI("%s zhal_video_set_effect,yq5730_switch = %d, ret = %d!\n", __func__, value, ret);
}

int32_t alg_demura_test(const char *text1, const char *text2, const char *text3, int32_t number) {
    // Without the library the test answers 0 and only the log tells that nothing ran.
    if (g_hdr_library.demura_process == nullptr) {
        ALOGI("g_handle_demura_process is NULL!");
        return 0;
    }
    return g_hdr_library.demura_process(text1, text2, text3, number);
}

// Writes the same variable as the library's dimming callback, so whichever wrote last decides the
// step.
void alg_hdr_set_dim_step(uint8_t step) { g_hdr_plus_dimming_step = step; }
