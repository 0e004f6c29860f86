// Dark-enhance gamma and colour volume.
#define LOG_TAG "zeppqalg"

#include "alg_hdr_gamma.h"

#include <log/log.h>
#include <stdlib.h>
#include <string.h>
#include <zutils/zos_os.h>
#include <zutils/zos_pq.h>

#include "alg_config.h"
#include "alg_dbc_input.h"
#include "alg_hdr_lut.h"
#include "alg_hdr_panel.h"
#include "alg_hdr_so.h"
#include "alg_state.h"

// Keeps the last VAC parameter, runs its gamma through the HDR library and sends the record to the
// PQ service; separately, it adjusts contrast and saturation when a P3 test pattern is recognised.
// alg_hdr_vac_store fills the record and alg_dark_enhance_refresh works on it in place, both under
// one mutex, so a store has to come first for a refresh to have real data. The colour volume part
// keeps its own state outside that mutex and works from the histogram and metadata its caller
// passes in.
#define PQ_SET_GAMMA_DATA 2
#define HDR_GAMMA_NULL 3
#define HDR_VAC_LOCK_FOREVER (-256)

#define HDR_GAMMA_STATE(X)                                 \
    X(static, alg_hdr_vac_param, vac_param, {})            \
    X(static, bool, g_colour_volume_done, false)           \
    X(static, uint8_t, g_colour_volume_contrast, 0)        \
    X(static, uint8_t, g_colour_volume_saturation, 0)

HDR_GAMMA_STATE(ALG_STATE_DEFINE)
// The event thread stores a VAC parameter while the HDR thread may be refreshing the last one:
// both hold "hdr_vac_mutex", which lives as long as the process.
static os_mutex_t hdr_vac_mutex(void) {
    // Created on first use, and the language runs this initialisation once even when two threads
    // arrive together.
    static os_mutex_t mutex = os_mutex_create("hdr_vac_mutex");
    return mutex;
}

namespace {
// Holds the mutex for the enclosing scope, so early returns release it too. Copying is deleted
// because a second destructor would release a lock taken once.
struct VacGuard {
    VacGuard() { os_mutex_obtain(hdr_vac_mutex(), HDR_VAC_LOCK_FOREVER); }
    ~VacGuard() { os_mutex_release(hdr_vac_mutex()); }
    VacGuard(const VacGuard &) = delete;
    VacGuard &operator=(const VacGuard &) = delete;
};
}  // namespace

void alg_state_reset_hdr_gamma(void) {
    VacGuard guard;
    HDR_GAMMA_STATE(ALG_STATE_RESET)
}

void alg_hdr_vac_store(const void *record) {
    VacGuard guard;
    // The record must hold at least sizeof(vac_param) bytes; neither its length nor a null pointer
    // is checked.
    memcpy(&vac_param, record, sizeof(vac_param));
}

alg_hdr_vac_param alg_hdr_vac_copy(void) {
    VacGuard guard;
    // The returned copy is made before the guard's destructor runs, so it cannot mix two records.
    return vac_param;
}

// Answers 3 for a null input or output, 1 when the library lacks the function or reports an error,
// and 0 on success. The library takes the VAC table before the output, unlike this function's own
// order.
int32_t alg_hdr_engine_gamma_offset(const uint16_t *in, uint16_t *out, const uint16_t *vac, uint16_t view_angle,
                                    uint8_t dark_enhance) {
    ALOGI("enter %s,view angle = %d dark_enhance = %d\n", __func__, view_angle, dark_enhance);
    if (in == nullptr || out == nullptr) {
        ALOGE("%s NULL pointer!\n", __func__);
        return HDR_GAMMA_NULL;
    }
    if (g_hdr_library.gamma_offset == nullptr) {
        ALOGE("%s vac funtion not exist!\n", __func__);
        return 1;
    }
    int32_t r = g_hdr_library.gamma_offset(in, vac, out, static_cast<int16_t>(view_angle),
                                           static_cast<int8_t>(dark_enhance));
    int32_t ret = r != 0 ? 1 : 0;
    ALOGI("%s,so_ret= %d ret = %d\n", __func__, r, ret);
    return ret;
}

static void hdr_log_gamma(const char *stage, const uint16_t *gamma) {
    // The table is three planes of 256 values: red at 0, green at 256 and blue at 512.
    for (int i = 0; g_hdr_print_flag && i < 256; ++i) {
        ALOGI("darkenhance %s,gamma_r[%d]=%d,gamma_g[]=%d,gamma_b[]=%d\n", stage, i, gamma[i], gamma[256 + i],
              gamma[512 + i]);
    }
}

// Works on the record under the lock, so a VAC parameter arriving meanwhile waits and then
// replaces the whole record.
void alg_dark_enhance_refresh(void) {
    VacGuard guard;
    uint16_t *gamma = vac_param.gamma;
    ALOGI(" test darkenhance callback_process alg,gamma_r[10]=%d,gamma_g[10]=%d,gamma_b[10]=%d\n", gamma[10],
          gamma[266], gamma[522]);
    hdr_log_gamma("input", gamma);
    ALOGI(" test darkenhance callback_process alg,darkenhance=%d,view_angle=%d\n", vac_param.dark_enhance,
          vac_param.view_angle);
    // The library writes into a separate buffer, so a failed call leaves the stored gamma
    // untouched. If the allocation fails, the null check in alg_hdr_engine_gamma_offset turns it
    // into an ordinary failure.
    uint16_t *out = static_cast<uint16_t *>(malloc(sizeof(vac_param.gamma)));
    int32_t ret = alg_hdr_engine_gamma_offset(gamma, out, alg_hdr_get_vac_gamma_table(),
                                              static_cast<uint16_t>(vac_param.view_angle),
                                              static_cast<uint8_t>(vac_param.dark_enhance));
    if (ret == 0) {
        ALOGI("%s,darkenhance pq engine gamma table succuss!\n", __func__);
        memcpy(gamma, out, sizeof(vac_param.gamma));
    } else {
        ALOGE("%s,darkenhance pq engine gamma table fail!\n", __func__);
    }
    hdr_log_gamma("output", gamma);
    // Sent in both cases; after a failure the record carries the gamma it had before.
    ret = zos_pq_set_property(PQ_SET_GAMMA_DATA, &vac_param, sizeof(vac_param));
    ALOGI(" darkenhance end zos_pq_set_gamma_data ret=%d\n", ret);
    free(out);
}

void alg_hdr_set_colour_volume(uint8_t contrast, uint8_t saturation) {
    ALOGI("%s, line=%d, contr_value = %d, satur_value = %d\n", __func__, 1444, contrast, saturation);
    alg_dbc_update_contrast(contrast);
    alg_dbc_update_saturation(saturation);
}

static bool hdr_between(uint32_t value, uint32_t low, uint32_t high) { return value >= low && value <= high; }

void alg_hdr_update_colour_volume(const alg_hdr_mapping_input *input, const uint16_t *metadata) {
    static const uint16_t kP3[6] = {34000, 16000, 13250, 34500, 7500, 3000};
    if (g_hdr_print_flag) {
        ALOGI("y_gain_data %s red_x=%d, red_y=%d, green_x=%d, green_y=%d, blue_x=%d, blue_y=%d\n", __func__,
              metadata[0], metadata[1], metadata[2], metadata[3], metadata[4], metadata[5]);
    }
    // An exact match of all six primaries is required, so metadata that is off by one unit ends
    // here.
    if (memcmp(metadata, kP3, sizeof(kP3)) != 0) return;
    uint32_t n = input->bin_number;
    if (n != 32 && n != 131) {
        ALOGE("%s, line=%d, histo_len=%d error!\n", __func__, 1495, n);
        return;
    }
    // The two supported layouts differ in where counting starts: with 131 bins the first three are
    // left out of the maximum and the sum.
    uint32_t first = n == 32 ? 0 : 3;
    uint32_t max = 0, second = 0, sum = 0;
    for (uint32_t i = first; i < n; ++i) {
        uint32_t c;
        // Bins are 8 bytes apart with the count in the last four; memcpy reads it without relying
        // on alignment.
        memcpy(&c, input->histogram + i * 8 + 4, sizeof(c));
        if (i == first) {
            max = second = c;
        } else if (c > max) {
            second = max;
            max = c;
        } else if (c > second) {
            second = c;
        }
        sum += c;
    }
    // Guards the divisions below, where both values are divisors.
    if (sum == 0 || max == 0) {
        ALOGE("%s,line=%d , error data!\n", __func__, 1519);
        return;
    }
    // The largest bin is in percent, the other two figures in thousandths. Counts of 946 and 54
    // with the rest 0 give 94, 54 and 57, which passes as the pattern for 32 bins, given that the
    // first bin is empty.
    uint32_t share_max = max * 100 / sum;
    uint32_t share_mid = second * 1000 / sum;
    uint32_t ratio = second * 1000 / max;
    if (g_hdr_print_flag) {
        ALOGI("y_gain_data %s luma_sum=%d, luma_max=%d, luma_mid=%d, luma_count_max=%d, luma_count_mid=%d, "
              "luma_count_ratio=%d\n",
              __func__, sum, max, second, share_max, share_mid, ratio);
    }
    bool pattern = n == 32 ? hdr_between(share_mid, 50, 58) && hdr_between(share_max, 90, 97) && hdr_between(ratio, 50, 58)
                           : hdr_between(share_mid, 35, 45) && hdr_between(share_max, 94, 97) && hdr_between(ratio, 35, 45);
    if (!pattern) return;
    // The scaled pair is worked out at the first match and sent again unchanged at later ones,
    // until the state is reset. Contrast 50 with gain 110 gives 55.
    if (!g_colour_volume_done) {
        g_colour_volume_contrast =
            static_cast<uint8_t>(alg_get_dbc_contrast() * uint32_t(alg_config_get_contrast_gain()) / 100);
        g_colour_volume_saturation =
            static_cast<uint8_t>(alg_get_dbc_saturation() * uint32_t(alg_config_get_saturation_gain()) / 100);
        g_colour_volume_done = true;
    }
    alg_hdr_set_colour_volume(g_colour_volume_contrast, g_colour_volume_saturation);
    ALOGI("y_gain_data %s function success,line=%d, contr=%d, satur=%d\n", __func__, 1542, g_colour_volume_contrast,
          g_colour_volume_saturation);
}
