// Brightness LUTs: the producers, each sending its 256-float table to the TV HAL only when it or
// what it was computed from changed; the monotony check; the HDR path selection; the demo data.
#define LOG_TAG "zeppqalg"

#include "alg_hdr_lut.h"

#include <log/log.h>
#include <string.h>
#include <time.h>
#include <zhal/zhal_pq.h>
#include <zutils/zos_os.h>
#include <zutils/zos_pq.h>

#include "alg_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_state.h"
#include "alg_dbc_video.h"
#include "alg_dimming.h"
#include "alg_hdr_gamma.h"
#include "alg_hdr_panel.h"
#include "alg_hdr_so.h"
#include "alg_hdr_state.h"
#include "alg_state.h"

// Chooses how the picture's brightness is mapped, computes the 256-entry table through the HDR
// library and sends it to the TV HAL. alg_hdr_select_hdr_lut picks the dynamic path, driven by the
// histogram, or the static one, driven by metadata, picture mode and UI backlight. What was last
// sent and what it came from stay in g_hdr_mapping_para_buff, which the producers compare with to
// skip repeated work; clearing it forces a new send. The two metadata entry points and the reset
// take the mapping lock themselves. The dynamic path also feeds the backlight target that the
// library returns into the dimming code.
#define HDR_SIGNAL_SDR 0
#define HDR_SIGNAL_HDR10 1
#define HDR_SIGNAL_HLG 3
#define HDR_HLG_NONE 9
#define HDR_SDR_BINS 32
#define HDR_LUMA_MAX_DEFAULT 4000
#define HDR_LUMA_MAX_HLG 1000
#define HDR_LUMA_MAX_LOW 99
#define HDR_LUMA_MAX_HIGH 10001
#define HDR_LUMA_MAX_CLAMPED 1000
#define HDR_LUMA_MIN_HIGH 10000
#define HDR_LUMA_MIN_CLAMPED 200
#define HDR_UI_MAX 100
#define HDR_EOTF_PICMODE 36
#define HDR_EOTF_HDR10 5
#define HDR_EOTF_HLG 6
#define HDR_HW_RESET 2
#define PQ_SET_SMART_HDR_DATA 10
#define HDR_PATH_STRAIGHT 0
#define HDR_PATH_STATIC 2
#define HDR_PATH_DYNAMIC 3

#define HDR_LUT_STATE(X)                                     \
    X(, alg_hdr_mapping_para, g_hdr_mapping_para_buff, {})   \
    X(, uint8_t, g_hdr_lut_path, 0)                          \
    X(, bool, g_hdr_auto_mapping_on, false)                  \
    X(, int32_t, g_hdr_last_eotf_mode, 0)                    \
    X(static, uint8_t, g_hdr_last_ld_hdr10, 0)               \
    X(static, uint8_t, g_hdr_last_ld_hlg, 0)                 \
    X(static, int32_t, g_hdr_last_eotf_picmode, 0)           \
    X(static, bool, g_hdr_select_eotf_done, false)           \
    X(static, uint32_t, g_hdr_last_demo_0, 0)                \
    X(static, uint32_t, g_hdr_last_demo_1, 0)                \
    X(static, uint32_t, g_hdr_last_demo_2, 0)                \
    X(static, uint32_t, g_hdr_last_demo_3, 0)

// The variables are defined and reset from one list, so both stay in step. The path starts at 0,
// which is neither static nor dynamic, so the first selection counts as a change.
HDR_LUT_STATE(ALG_STATE_DEFINE)

void alg_state_reset_hdr_lut(void) { HDR_LUT_STATE(ALG_STATE_RESET) }

// The arguments are evaluated only while printing is on, so they must not have side effects the
// code relies on.
#define HDR_VERBOSE(...)                    \
    do {                                    \
        if (g_hdr_print_flag) ALOGI(__VA_ARGS__); \
    } while (0)

// ---- tables --------------------------------------------------------------------------------

static bool hdr_in(uint32_t value, const uint32_t *list, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (list[i] == value) return true;
    }
    return false;
}
// The lambda gives each use its own static table, so the listed numbers must be constants.
#define HDR_IN(value, ...)                                                    \
    ([&] {                                                                    \
        static const uint32_t list[] = {__VA_ARGS__};                         \
        return hdr_in(value, list, sizeof(list) / sizeof(list[0]));           \
    }())

// Picture modes outside the lists give 0. All members of hdr_group_a and hdr_group_b are listed
// here, so a mode added to a group needs an entry here as well.
int32_t alg_hdr_get_mapping_mode(void) {
    uint32_t p = alg_get_dbc_picmode();
    int32_t mode = 0;
    if (HDR_IN(p, 13, 17)) {
        mode = 1;
    } else if (HDR_IN(p, 14, 18, 26, 28, 30, 32, 33, 37, 38, 44, 45, 46, 47, 61, 63, 71, 73)) {
        mode = 2;
    } else if (HDR_IN(p, 15, 19, 25, 27, 40, 41, 65, 67)) {
        mode = 3;
    } else if (HDR_IN(p, 16, 20, 29, 31)) {
        mode = 4;
    }
    HDR_VERBOSE("hdr10 picmode:: mode=%d,enPicMode=%d\n", mode, p);
    return mode;
}

// The result from 0 to 8 is the index into g_hdr_control_info; 9 means the picture mode has no
// entry. The modes listed are exactly those of hdr_group_b.
uint32_t trans_to_hlg_mode(uint32_t p) {
    uint32_t mode = HDR_HLG_NONE;
    if (p == 17) {
        mode = 0;
    } else if (HDR_IN(p, 18, 63, 73)) {
        mode = 1;
    } else if (HDR_IN(p, 19, 67)) {
        mode = 2;
    } else if (p == 20) {
        mode = 3;
    } else if (HDR_IN(p, 27, 41)) {
        mode = 4;
    } else if (HDR_IN(p, 28, 46, 47)) {
        mode = 5;
    } else if (p == 31) {
        mode = 6;
    } else if (p == 32) {
        mode = 7;
    } else if (p == 38) {
        mode = 8;
    }
    HDR_VERBOSE("exit %s  pic_mode=%d mode=%d\n", __func__, p, mode);
    return mode;
}

// For these modes the dynamic path follows the tone mapping setting or the static support flag;
// the group below asks the control info instead.
static bool hdr_group_a(uint32_t p) { return HDR_IN(p, 13, 14, 15, 16, 25, 26, 29, 30, 33, 37, 40, 44, 45, 61, 65, 71); }
static bool hdr_group_b(uint32_t p) { return HDR_IN(p, 17, 18, 19, 20, 27, 28, 31, 32, 38, 41, 46, 47, 63, 67, 73); }

// Ranges 3 and 4 are both treated as HLG. The results 2 and 4 match no producer, so such signals
// get no table from the metadata entry points.
int32_t alg_hdr_get_signal_type(int32_t range) {
    switch (range) {
        case 0: return HDR_SIGNAL_SDR;
        case 1: return HDR_SIGNAL_HDR10;
        case 3:
        case 4: return HDR_SIGNAL_HLG;
        case 5: return 2;
        default: return 4;
    }
}

bool alg_hdr_get_hlg_control_info(uint32_t picmode) {
    HDR_VERBOSE("enter %s  pic_mode = %d\n", __func__, picmode);
    uint32_t mode = trans_to_hlg_mode(picmode);
    // Checked before indexing: 9 lies outside the indices this mapping hands out, and an unfilled
    // table has nothing to say. Bit 0 of the entry is the switch.
    if (mode == HDR_HLG_NONE || !g_hdr_control_info_filled) return false;
    return (g_hdr_control_info[mode].value & 1) != 0;
}

// ---- sending and checking ------------------------------------------------------------------

static void hdr_straight_line(float *lut) {
    // Runs from 0 to 1020 in steps of 4, since the last index is 255.
    for (int k = 0; k < ALG_HDR_LUT_ENTRIES; ++k) lut[k] = float(4 * k);
}

static int32_t hdr_send_lut(uint32_t window, const float *lut, int32_t signal_type) {
    // Zeroed so that fields not set here reach the HAL as 0. The HAL's own result is returned,
    // with 0 for success.
    zhal_brightness_lut record;
    memset(&record, 0, sizeof(record));
    record.signal_type = signal_type;
    record.enable = 1;
    memcpy(record.lut, lut, sizeof(record.lut));
    return zhal_video_set_brightness_lut(window, 0, record);
}

// Replaces the whole table with the straight line at the first falling pair among entries 1 to
// 254; equal neighbours are accepted. For example, 40 followed by 39 discards the curve, while 40
// followed by 40 passes.
void alg_hdr_check_lut(float *lut) {
    if (lut == nullptr) return;
    HDR_VERBOSE("mapping_data_so[0]=%f \n", double(lut[0]));
    for (int i = 1; i <= 253; ++i) {
        if (lut[i] > lut[i + 1]) {
            ALOGI("mapping_data_so[%d]=%f mapping_data_so[%d]=%f\n", i, double(lut[i]), i + 1, double(lut[i + 1]));
            hdr_straight_line(lut);
            ALOGI("HDR10 g_handle_fpi_mataData_mapp calculate curve is error!!!");
            return;
        }
        HDR_VERBOSE("mapping_data_so[%d]=%f \n", i, double(lut[i]));
    }
    HDR_VERBOSE("mapping_data_so[%d]=%f \n", 255, double(lut[255]));
}

// A library without this function answers 0, which the caller takes as a request for the built-in
// line.
int32_t alg_hdr_get_straight_line(int32_t signal, float *lut) {
    return g_hdr_library.get_straight_line != nullptr ? g_hdr_library.get_straight_line(signal, lut) : 0;
}

int32_t alg_hdr_set_brightness_straight_line_lut(uint32_t window) {
    float *lut = g_hdr_mapping_para_buff.lut;
    // The table is written straight into the shared buffer. Answer 0 means the built-in line is
    // used, 2 means nothing is sent and 1 is returned, and other answers send what the library
    // filled in.
    int32_t answer = alg_hdr_get_straight_line(g_hdr_mapping_para_buff.signal_type, lut);
    if (answer == 0) hdr_straight_line(lut);
    if (answer == 2) return 1;
    int32_t signal_type = g_dynamic_range;
    int32_t ret = hdr_send_lut(window, lut, signal_type);
    ALOGI("%s plut.signal_type = %d,ret = %d\n", __func__, signal_type, ret);
    return ret;
}

// Forgets the last inputs and table, so the next producer finds a difference and sends again. It
// takes the mapping lock itself, and the callers here do not hold it. The result is 0 only if the
// library is present and accepts the reset.
int32_t alg_hdr_reset_brightness_lut_para(void) {
    alg_hdr_mapping_lock();
    memset(&g_hdr_mapping_para_buff, 0, sizeof(g_hdr_mapping_para_buff));
    int32_t ret = 1;
    if (g_hdr_library.set_hardward_info != nullptr) {
        // Puts the backlight target back to the UI setting, which replaces the target left by the
        // dynamic mapping.
        alg_dbc_update_smartq_backlight(alg_dbc_get_backlight_reg(alg_dbc_get_backlight_ui_val()));
        if (g_hdr_library.set_hardward_info(HDR_HW_RESET, 1) == 1) ret = 0;
    }
    ALOGI("%s ret=%d\n", __func__, ret);
    alg_hdr_mapping_unlock();
    return ret;
}

// ---- metadata ------------------------------------------------------------------------------

int32_t alg_hdr_get_pattern_metadata(uint32_t window, uint16_t *metadata, int32_t signal) {
    // HLG needs no HAL read: the peak is set to 1000 and the other values stay as the caller
    // initialised them.
    if (signal == HDR_SIGNAL_HLG) {
        metadata[8] = HDR_LUMA_MAX_HLG;
        return 0;
    }
    zhal_hdr_static_metadata read;
    memset(&read, 0, sizeof(read));
    int32_t ret = zhal_video_get_metadata(window, &read);
    if (ret != 0) {
        ALOGE("get patten metadata fail, ret = %d \n", ret);
        return ret;
    }
    memcpy(metadata, read.values, sizeof(read.values));
    // A peak of 0 becomes 4000 here, before hdr_clamp_metadata runs; left at 0, it would be
    // clamped to 1000 instead.
    if (metadata[8] == 0) {
        metadata[8] = HDR_LUMA_MAX_DEFAULT;
        HDR_VERBOSE("get patten metadata success !,metadata_luma_max is 0, modify to 4000\n");
    }
    HDR_VERBOSE("get patten metadata success !,metadata_luma_max = %d,metadata_cll_max =%d \n", metadata[8],
                metadata[10]);
    return 0;
}

static void hdr_clamp_metadata(uint16_t *metadata) {
    // The limits themselves pass: 99 and 10001 are kept, while 98 and 10002 become 1000. For the
    // minimum, 10000 is kept and 10001 becomes 200.
    if (metadata[8] < HDR_LUMA_MAX_LOW || metadata[8] > HDR_LUMA_MAX_HIGH) metadata[8] = HDR_LUMA_MAX_CLAMPED;
    if (metadata[9] > HDR_LUMA_MIN_HIGH) metadata[9] = HDR_LUMA_MIN_CLAMPED;
}

// ---- histogram producers -------------------------------------------------------------------

// Shared by SDR enhance (sdr true) and the dynamic HDR mapping.
static int32_t hdr_histogram_lut(uint32_t window, int32_t signal, bool sdr, const char *name) {
    // Reads the histogram, lets the library compute a table and a backlight target, sends the
    // table if it changed and passes the target on. A failed histogram or metadata read returns
    // the HAL's code before the backlight is touched.
    HDR_VERBOSE("auto_mapping enter %s \n", name);
    int32_t result = 1;
    uint16_t metadata[ALG_HDR_METADATA_VALUES] = {};
    uint8_t target[3] = {};
    // This and the histogram below are static, so they are shared by all calls; two calls must not
    // overlap, and both are cleared each time.
    static alg_hdr_mapping_input input;
    memset(&input, 0, sizeof(input));
    float lut[ALG_HDR_LUT_ENTRIES] = {};
    input.picmode = alg_get_dbc_picmode();
    input.ui_backlight = alg_dbc_get_backlight_ui_val();
    input.signal_type = static_cast<uint32_t>(signal);

    static zhal_distribution distribution;
    memset(&distribution, 0, sizeof(distribution));
    int32_t ret = alg_dbc_video_get_distribution(window, sdr ? 1 : 0, 3, &distribution);
    if (ret != 0) {
        ALOGI("auto_mapping %s get histogram fail ret=%d\n", name, ret);
        return ret;
    }
    if (sdr) {
        if (distribution.bin_number != HDR_SDR_BINS) {
            ALOGW("auto_mapping %s bin_number = %d is not 32, ajust to 32\n", name, distribution.bin_number);
        } else if (g_hdr_print_flag) {
            ALOGI("auto_mapping %s bin_number = %d\n", name, distribution.bin_number);
        }
        // SDR bins are packed as 16-bit pairs of start level and count, with starts at 0, 8, up to
        // 248. The count keeps its low 16 bits. The first 32 entries are used whatever bin number
        // was reported.
        uint16_t pairs[HDR_SDR_BINS][2];
        for (int i = 0; i < HDR_SDR_BINS; ++i) {
            pairs[i][0] = static_cast<uint16_t>(i * 8);
            pairs[i][1] = static_cast<uint16_t>(distribution.entries[i].count);
            HDR_VERBOSE("auto_mapping %s get histogram[%d]=%d\n", name, i, distribution.entries[i].count);
        }
        memcpy(input.histogram, pairs, sizeof(pairs));
        input.bin_number = HDR_SDR_BINS;
    } else {
        // The record holds at most 256 bins.
        uint32_t bins = distribution.bin_number < 256 ? distribution.bin_number : 256;
        HDR_VERBOSE("auto_mapping %s distr_data.bin_number = %d,mode = %d\n", name, distribution.bin_number,
                    input.picmode);
        for (uint32_t i = 0; g_hdr_print_flag && i < bins; ++i) {
            ALOGI("auto_mapping %s get histogram_bin_rang[%d]=%f,luma_distribution[%d]=%d\n", name, i,
                  double(distribution.entries[i].range), i, distribution.entries[i].count);
        }
        // The whole histogram area is copied, but bin_number tells the library how much of it
        // counts.
        input.bin_number = static_cast<uint16_t>(bins);
        memcpy(input.histogram, distribution.entries, ALG_HDR_HISTOGRAM_BYTES);
        ret = alg_hdr_get_pattern_metadata(window, metadata, signal);
        if (ret != 0) {
            ALOGI("auto_mapping %s get metadata fail ret=%d\n", name, ret);
            return ret;
        }
        // The clamp comes before both users of the metadata, the colour volume check and the
        // library.
        hdr_clamp_metadata(metadata);
        if (alg_config_get_colour_volume_support()) alg_hdr_update_colour_volume(&input, metadata);
    }

    fpi_map_plus_fn map = sdr ? g_hdr_library.sdr_enhance : g_hdr_library.map_plus;
    // A library without the function counts as success, with no table sent and no new backlight
    // target.
    if (map == nullptr) {
        if (sdr) {
            ALOGW("auto_mapping %s:fpi_mataData_mapp_sdr_enhance is NULL\n", name);
        } else {
            ALOGW("auto_mapping %s:fpi_mataData_mapp_plus is NULL\n", name);
        }
        return 0;
    }
    // The library's 0 means failure, the reverse of the HAL's convention, so it is turned into 1
    // here.
    if (map(metadata, &input, lut, target) == 0) {
        if (sdr) {
            ALOGW("auto_mapping g_handle_fpi_mataData_mapp_sdr_enhance.so failed \n");
        } else {
            HDR_VERBOSE("auto_mapping g_handle_fpi_mataData_mapp_plus ret = 0 \n");
        }
        return 1;
    }
    int32_t signal_type = sdr ? 0 : int32_t(g_dynamic_range);
    // The range is read again here, after the mapping; if it now says SDR, the HDR table is
    // dropped, though the backlight target below is still used.
    if (!sdr && g_dynamic_range == 0) {
        ALOGI("auto_mapping %s type not match, plut.signal_type = %d\n", name, signal_type);
        result = 0;
    } else if (memcmp(lut, g_hdr_mapping_para_buff.lut, sizeof(lut)) != 0) {
        alg_hdr_check_lut(lut);
        if (sdr) HDR_VERBOSE(" auto_mapping set_lut_sdr_enhance \n");
        result = hdr_send_lut(window, lut, signal_type);
        if (result != 0) {
            ALOGW("auto_mapping set HDR10 brightness_lut failed = %d\n", result);
        } else if (!sdr) {
            HDR_VERBOSE("auto_mapping %s set HDR10 brightness_lut success!\n", name);
        }
        // A LUT the HAL refused still counts as sent.
        memcpy(g_hdr_mapping_para_buff.lut, lut, sizeof(lut));
    } else {
        HDR_VERBOSE("auto_mapping %s the same data \n", name);
        result = 0;
    }
    HDR_VERBOSE("auto_mapping %s target_backlight_value = %d \n", name, target[0]);
    // Runs for an unchanged table too, because each call of alg_dbc_update_smartq_backlight
    // advances the fade by at most one step; skipping it would stop a fade halfway on a still
    // picture.
    alg_dbc_update_smartq_backlight(target[0]);
    return result;
}

int32_t alg_hdr_set_lut_sdr_enhance(uint32_t window, int32_t signal) {
    return hdr_histogram_lut(window, signal, true, __func__);
}

int32_t alg_hdr_set_lut_hdr_plus(uint32_t window, int32_t signal) {
    return hdr_histogram_lut(window, signal, false, __func__);
}

static bool hdr_mapping_ready(void) {
    // These flags work in reverse: 0 means allowed. All four must be 0 and the full-white value
    // read before a dynamic mapping runs.
    return hdr_feature_flags.panel_data_en == 0 && hdr_feature_flags.fpp_support_en == 0 &&
           hdr_feature_flags.panel_data_info_en == 0 && hdr_feature_flags.panel_osd_en == 0 && g_hdr_full_white_read;
}

static int64_t hdr_elapsed_us(const struct timespec &start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond difference may be negative when the second has changed, and the sum corrects
    // it: from 10.9 s to 11.1 s gives 1000000 - 800000 = 200000. A clock that seems to run
    // backwards counts as a full pace, so no sleep follows.
    int64_t ns = int64_t(now.tv_nsec) - int64_t(start.tv_nsec);
    if (now.tv_sec == start.tv_sec) return ns < 0 ? ALG_HDR_PACE_US : ns / 1000;
    if (now.tv_sec < start.tv_sec) return ALG_HDR_PACE_US;
    return int64_t(now.tv_sec - start.tv_sec) * 1000000 + ns / 1000;
}

// Runs the dynamic producer that fits the signal and returns its result, or 1 when none ran.
int32_t alg_hdr_set_metadata_plus(uint32_t window, bool pace) {
    alg_hdr_mapping_lock();
    int32_t result = 1;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int32_t signal = alg_hdr_get_signal_type(g_dynamic_range);
    if (hdr_mapping_ready()) {
        if (hdr_feature_flags.mapping_sdr_en == 0 && signal == HDR_SIGNAL_SDR) {
            result = alg_hdr_set_lut_sdr_enhance(window, signal);
        } else if (hdr_feature_flags.mapping_hdr_plus_en == 0 &&
                   (signal == HDR_SIGNAL_HDR10 || signal == HDR_SIGNAL_HLG)) {
            result = alg_hdr_set_lut_hdr_plus(window, signal);
        }
        // Stored after the producer, and also when the signal has no dynamic producer, for the
        // static comparisons and the straight line to use.
        g_hdr_mapping_para_buff.signal_type = signal;
    }
    if (pace) {
        int64_t elapsed = hdr_elapsed_us(start);
        // Sleeps for the rest of the pace, so work that took longer adds no delay. The mapping
        // lock is still held here, so other users of it wait as well.
        if (elapsed < ALG_HDR_PACE_US) {
            os_usleep(static_cast<uint32_t>(ALG_HDR_PACE_US - elapsed));
            HDR_VERBOSE(" sucess %s us=%ld\n", __func__, long(elapsed));
        }
    }
    HDR_VERBOSE("auto_mapping panel_data_en=%d,fpp_support_en=%d panel_data_info_en=%d panel_osd_en=%d \n",
                int32_t(hdr_feature_flags.panel_data_en), int32_t(hdr_feature_flags.fpp_support_en),
                int32_t(hdr_feature_flags.panel_data_info_en), int32_t(hdr_feature_flags.panel_osd_en));
    HDR_VERBOSE("auto_mapping signal_info=%d,mapping_sdr_en=%d mapping_hdr_plus_en=%d \n", signal,
                int32_t(hdr_feature_flags.mapping_sdr_en), int32_t(hdr_feature_flags.mapping_hdr_plus_en));
    alg_hdr_mapping_unlock();
    return result;
}

// ---- static producers ----------------------------------------------------------------------

struct hdr_static_inputs {
    uint8_t ld;
    int32_t ui;
    int32_t mode;
};

static hdr_static_inputs hdr_static_inputs_now(void) {
    hdr_static_inputs in;
    // The inputs are read once into one set, so the comparison, the library call and the stored
    // copy all see the same values even if a setting changes meanwhile.
    in.ld = static_cast<uint8_t>(g_hdr_input_param.localdimming_level);
    uint8_t ui = alg_dbc_get_backlight_ui_val();
    in.ui = ui > HDR_UI_MAX ? HDR_UI_MAX : ui;
    in.mode = alg_hdr_get_mapping_mode();
    return in;
}

// Calls the static mapping; a success without a table is a failed mapping. Fills `lut`.
static bool hdr_static_mapping(const hdr_static_inputs &in, const uint16_t *metadata, int32_t *ui, int32_t signal,
                               float *lut) {
    // The caller must have checked that the library has the mapping function. The panel values are
    // copied into a plain array to hand over as one pointer.
    uint16_t panel[ALG_HDR_PANEL_VALUES];
    for (int i = 0; i < ALG_HDR_PANEL_VALUES; ++i) panel[i] = hdr_panel_data[i];
    float *table = nullptr;
    if (g_hdr_library.mapping(in.mode, panel, metadata, &table, ui, signal) == 0) return false;
    if (table == nullptr) {
        ALOGE("fpi_mataData_mapping gave no table\n");
        return false;
    }
    // The table belongs to the library, so it is copied before use, and the monotony check changes
    // only the copy.
    memcpy(lut, table, ALG_HDR_LUT_ENTRIES * sizeof(float));
    alg_hdr_check_lut(lut);
    return true;
}

static void hdr_store_static(const hdr_static_inputs &in, const uint16_t *metadata, int32_t ui, const float *lut) {
    // Stores the UI value as it stands after the library call, which received a pointer to it and
    // may have changed it.
    memcpy(g_hdr_mapping_para_buff.metadata, metadata, sizeof(g_hdr_mapping_para_buff.metadata));
    g_hdr_mapping_para_buff.mode = in.mode;
    g_hdr_mapping_para_buff.ui_backlight = ui;
    memcpy(g_hdr_mapping_para_buff.lut, lut, sizeof(g_hdr_mapping_para_buff.lut));
}

// Recomputes when metadata, picture mode, UI backlight, signal, local dimming level or the EOTF
// peak changed. The result is 0 only when a table was sent; unchanged inputs and a failed mapping
// both give 1.
int32_t alg_hdr_set_lut_hdr10(uint32_t window, int32_t signal) {
    int32_t result = 1;
    uint16_t metadata[ALG_HDR_METADATA_VALUES] = {};
    float lut[ALG_HDR_LUT_ENTRIES] = {};
    hdr_static_inputs in = hdr_static_inputs_now();
    int32_t got = alg_hdr_get_pattern_metadata(window, metadata, signal);
    // Clamped before the comparison, since the stored copy is the clamped form.
    hdr_clamp_metadata(metadata);
    if (got != 0 || g_hdr_library.mapping == nullptr) {
        ALOGI("HDR10 get metadata   fail\n");
    } else if (memcmp(metadata, g_hdr_mapping_para_buff.metadata, sizeof(metadata)) == 0 &&
               in.mode == g_hdr_mapping_para_buff.mode && in.ui == g_hdr_mapping_para_buff.ui_backlight &&
               signal == g_hdr_mapping_para_buff.signal_type && in.ld == g_hdr_last_ld_hdr10 &&
               !g_hdr_eotf_peak_changed) {
        HDR_VERBOSE("HDR10 hdr_pattren  && hdr_pic mode && bl the same \n");
    } else {
        HDR_VERBOSE("HDR10 pattren is change || hdr_pic mode is change ||bl change ||signal change || ld change || "
                    "peak chang\n");
        int32_t ui = in.ui;
        if (hdr_static_mapping(in, metadata, &ui, signal, lut)) {
            HDR_VERBOSE("HDR10 picmode:: mode=%d\n", in.mode);
            HDR_VERBOSE("\n HDR10 ui_backlight is %d \n", ui);
            HDR_VERBOSE("\n HDR10 MDP=%d, TDP=%d,TDB=%d \n ", metadata[8], int(hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX]),
                        int(hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX + 1]));
            for (int i = 0; g_hdr_print_flag && i < ALG_HDR_LUT_ENTRIES; ++i) {
                ALOGI("HDR10 plut.pf_lut[%d]=%f \n", i, double(lut[i]));
            }
            result = hdr_send_lut(window, lut, g_dynamic_range);
            if (result != 0) ALOGW("set HDR10 brightness_lut failed = %d\n", result);
            // Stored even if the HAL refused the table, so the same inputs do not send it again.
            hdr_store_static(in, metadata, ui, lut);
        } else {
            HDR_VERBOSE("g_hdr_mapping_para_buff failed\n");
        }
        g_hdr_last_ld_hdr10 = in.ld;
        // The peak flag is used up by this attempt; the next call recomputes only if something
        // changes again.
        g_hdr_eotf_peak_changed = false;
    }
    g_hdr_mapping_para_buff.signal_type = signal;
    return result;
}

// Like the HDR10 producer, but without reading metadata: the library gets zeros, and neither
// metadata nor the EOTF peak takes part in the comparison.
int32_t alg_hdr_set_lut_hlg(uint32_t window, int32_t signal) {
    int32_t result = 1;
    uint16_t metadata[ALG_HDR_METADATA_VALUES] = {};
    float lut[ALG_HDR_LUT_ENTRIES] = {};
    hdr_static_inputs in = hdr_static_inputs_now();
    if (g_hdr_library.mapping == nullptr ||
        (in.mode == g_hdr_mapping_para_buff.mode && in.ui == g_hdr_mapping_para_buff.ui_backlight &&
         signal == g_hdr_mapping_para_buff.signal_type && in.ld == g_hdr_last_ld_hlg)) {
        HDR_VERBOSE("HLG   hdr_pic mode && bl the same \n");
    } else {
        ALOGI(" HLG hdr_pic mode is change ||bl change  ||signal change || ld change\n");
        int32_t ui = in.ui;
        if (hdr_static_mapping(in, metadata, &ui, signal, lut)) {
            HDR_VERBOSE("HLG picmode:: mode=%d\n", in.mode);
            HDR_VERBOSE("\n HLG ui_backlight is %d \n", ui);
            HDR_VERBOSE("\n HLG MDP=%d, TDP=%d,TDB=%d \n ", metadata[8], int(hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX]),
                        int(hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX + 1]));
            for (int i = 0; g_hdr_print_flag && i < ALG_HDR_LUT_ENTRIES; ++i) {
                ALOGI("HLG pslut_l.pf_LUT[%d]=%f \n", i, double(lut[i]));
            }
            result = hdr_send_lut(window, lut, g_dynamic_range);
            if (result != 0) ALOGW("set HLG brightness_lut failed = %d\n", result);
            hdr_store_static(in, g_hdr_mapping_para_buff.metadata, ui, lut);
            // Recorded only with a stored table, so a level change whose mapping failed is tried
            // again on the next call.
            g_hdr_last_ld_hlg = in.ld;
        }
    }
    g_hdr_mapping_para_buff.signal_type = signal;
    return result;
}

// Static counterpart of alg_hdr_set_metadata_plus. It serves HDR10 and HLG; an SDR signal sends
// nothing and gives 1.
int32_t alg_hdr_set_metadata(uint32_t window) {
    alg_hdr_mapping_lock();
    int32_t result = 1;
    if (hdr_feature_flags.panel_data_en == 0 && hdr_feature_flags.fpp_support_en == 0) {
        int32_t signal = alg_hdr_get_signal_type(g_dynamic_range);
        HDR_VERBOSE("auto_mapping HDR enter alg_hdr_set_metadata signal_info=%d \n", signal);
        if (hdr_feature_flags.mapping_hdr_en == 0) {
            if (signal == HDR_SIGNAL_HDR10) {
                result = alg_hdr_set_lut_hdr10(window, signal);
            } else if (signal == HDR_SIGNAL_HLG) {
                result = alg_hdr_set_lut_hlg(window, signal);
            }
        }
    }
    HDR_VERBOSE("auto_mapping hdr_en=%d,ini=%d,zhal_support=%d\n", int32_t(hdr_feature_flags.mapping_hdr_en),
                int32_t(hdr_feature_flags.panel_data_en), int32_t(hdr_feature_flags.fpp_support_en));
    alg_hdr_mapping_unlock();
    return result;
}

// ---- EOTF curves and the HDR selection -----------------------------------------------------

int32_t alg_hdr_set_picmode_eotf_lut(uint32_t window, uint32_t picmode, int32_t eotf_mode) {
    // Other picture modes are left alone, and the answer is 0 in every case, so it does not tell
    // whether a table was sent.
    if (picmode != HDR_EOTF_PICMODE) return 0;
    if (eotf_mode == HDR_EOTF_HDR10 || eotf_mode == HDR_EOTF_HLG) {
        // The reset comes first so that the comparison in the producer cannot match a table from
        // the previous mode.
        alg_hdr_reset_brightness_lut_para();
        alg_hdr_set_lut_hdr_plus(window, eotf_mode == HDR_EOTF_HDR10 ? HDR_SIGNAL_HDR10 : HDR_SIGNAL_HLG);
    } else {
        alg_hdr_set_brightness_straight_line_lut(window);
    }
    return 0;
}

// Decides between dynamic and static, resets the stored table when the path changes, handles the
// two modes with a selectable EOTF and then runs the chosen path. The answer is 1 in every case.
int32_t alg_hdr_select_hdr_lut(uint32_t window, bool pace) {
    uint32_t picmode = alg_get_dbc_picmode();
    bool on = false;
    if (alg_hdr_get_mapping_plus_flag() && !alg_dimming_is_backlight_turn_on() && !alg_dbc_is_backlight_off()) {
        if (hdr_group_a(picmode)) {
            // Without static support the user's tone mapping setting decides; with it, these modes
            // are always dynamic.
            on = g_hdr_mapping_static_support == 0 ? bool(g_hdr_input_param.dynamic_tone_mapping) : true;
        } else if (hdr_group_b(picmode)) {
            on = alg_hdr_get_hlg_control_info(picmode);
        }
    }
    g_hdr_auto_mapping_on = on;
    // The reset runs only on a change of path; doing it on each call would defeat the comparison
    // and send the table every time.
    if (on && g_hdr_lut_path != HDR_PATH_DYNAMIC) {
        g_hdr_lut_path = HDR_PATH_DYNAMIC;
        alg_hdr_reset_brightness_lut_para();
    } else if (!on && g_hdr_lut_path != HDR_PATH_STATIC) {
        g_hdr_lut_path = HDR_PATH_STATIC;
        alg_hdr_reset_brightness_lut_para();
    }
    if (picmode == 37 || picmode == 38) {
        int32_t mode = g_hdr_input_param.eotf_mode;
        // A new EOTF mode or a switch between 37 and 38 reopens the choice; otherwise a finished
        // one returns below without sending again.
        if (mode != g_hdr_last_eotf_mode || int32_t(picmode) != g_hdr_last_eotf_picmode) g_hdr_select_eotf_done = false;
        g_hdr_last_eotf_mode = mode;
        g_hdr_last_eotf_picmode = int32_t(picmode);
        if (g_hdr_select_eotf_done) return 1;
        if (mode != HDR_EOTF_HDR10 && mode != HDR_EOTF_HLG) {
            alg_hdr_set_brightness_straight_line_lut(window);
            g_hdr_select_eotf_done = true;
            return 1;
        }
        // Picture mode 37 belongs to the HDR10 group and 38 to the HLG group. A crossed EOTF, such
        // as 37 with HLG, is mapped once with the chosen signal; a matching one falls through to
        // the normal path and is updated on each call.
        if (picmode == 37 && mode == HDR_EOTF_HLG) {
            alg_hdr_set_lut_hdr_plus(window, HDR_SIGNAL_HLG);
            g_hdr_select_eotf_done = true;
            return 1;
        }
        if (picmode == 38 && mode == HDR_EOTF_HDR10) {
            alg_hdr_set_lut_hdr_plus(window, HDR_SIGNAL_HDR10);
            g_hdr_select_eotf_done = true;
            return 1;
        }
        g_hdr_select_eotf_done = false;
    } else {
        // Leaving the two modes clears the mark, so coming back applies the choice again.
        g_hdr_select_eotf_done = false;
    }
    if (on && g_hdr_lut_path == HDR_PATH_DYNAMIC) {
        alg_hdr_set_metadata_plus(window, pace);
    } else if (!on && g_hdr_lut_path == HDR_PATH_STATIC) {
        alg_hdr_set_metadata(window);
    }
    return 1;
}

// ---- demo data -----------------------------------------------------------------------------

int32_t alg_hdr_mapping_set_demo_data(void) {
    int32_t result = 1;
    uint8_t bytes[4] = {};
    if (g_hdr_library.get_demo_data != nullptr && g_hdr_library.get_demo_data(bytes) == 1) {
        // The property takes four 32-bit words, so the library's bytes are widened before they are
        // compared and sent.
        uint32_t values[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
        if (values[0] == g_hdr_last_demo_0 && values[1] == g_hdr_last_demo_1 && values[2] == g_hdr_last_demo_2 &&
            values[3] == g_hdr_last_demo_3) {
            result = 0;
            HDR_VERBOSE("%s: the same value=[%d,%d,%d,%d]\n", __func__, values[0], values[1], values[2], values[3]);
        } else {
            int32_t ret = zos_pq_set_property(PQ_SET_SMART_HDR_DATA, values, sizeof(values));
            if (ret != 0) {
                ALOGE("%s: PQ_SET_SMART_HDR_DATA failed, ret1 = %d \n", __func__, ret);
            } else {
                result = 0;
            }
            // Remembered after a failed send as well, so the same values are not sent again until
            // one of them changes.
            g_hdr_last_demo_0 = values[0];
            g_hdr_last_demo_1 = values[1];
            g_hdr_last_demo_2 = values[2];
            g_hdr_last_demo_3 = values[3];
            HDR_VERBOSE("%s: value=[%d,%d,%d,%d]\n", __func__, values[0], values[1], values[2], values[3]);
        }
    }
    HDR_VERBOSE("exit %s  ret =%d ,demo_get=%d\n", __func__, result, int32_t(hdr_feature_flags.demo_get));
    return result;
}
