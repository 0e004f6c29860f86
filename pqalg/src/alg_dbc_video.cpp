// Video statistics of the three versions. The shared steps are one function each; the versions
// differ in their APL hold, the patterns they look for and the scene codes they write.
#define LOG_TAG "zeppqalg"

#include "alg_dbc_video.h"

#include <log/log.h>
#include <zhal/zhal_pq.h>

#include <stdint.h>
#include <string.h>

#include <array>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_state.h"

#define DISTRIBUTION_TYPE_LUMA 0
#define DISTRIBUTION_TYPE_MAXRGB 3
#define TOP_BIN_PIXELS 20
#define TOP_BIN_LATCH_FRAMES 60
#define TOP_BIN_SAMPLES 4
// Exclusive bound: bin 24 is the lowest bright-end index that can count as a subtitle.
#define SUBTITLE_INDEX_MIN 23
#define SUBTITLE_APL_MAX 80
#define PERCENT 100u

// Hold state of each version, kept apart so a VERSION change continues with that version's own.
struct video_hold {
    // Bright-end index the subtitle jump is measured from. Versions 0 and 2 freeze it while a
    // subtitle is on; version 1 overwrites it on every frame.
    uint8_t ui1_i_subt_pre;
    // Index last accepted by the hold. It is also the value reported while a subtitle is on.
    uint8_t ui1_pre_i;
    // 1 when the last accepted index step did not go up. It starts at 1 with ui1_pre_i at 0, so a
    // first index of 1 is held back to 0 and an index of 2 is accepted.
    uint8_t falling;
};
// A bare comma in a template argument list would split a macro argument, so the arrays get plain
// names for the state list below.
typedef std::array<video_hold, 3> video_holds;
typedef std::array<uint32_t, TOP_BIN_SAMPLES> top_bin_samples;

// One list feeds both the definitions and the reset, so an entry added here gets its start value
// in both places. A reset also points g_video_record back at dbc_video_info and clears the holds
// of all three versions.
#define DBC_VIDEO_STATE(X)                                                          \
    X(, alg_dbc_video_info, dbc_video_info, {})                                     \
    X(, alg_hist32, g_ui2_hist32_info, {})                                          \
    X(, uint32_t, b_ratio, 0)                                                       \
    X(, uint32_t, h_ratio, 0)                                                       \
    X(, uint32_t, l_ratio, 0)                                                       \
    X(, uint8_t, White_window, 0)                                                   \
    X(, uint8_t, i_overdriver, 0)                                                   \
    X(, uint8_t, cur_scene, SCENE_NORMAL)                                           \
    X(, uint8_t, g_top_bin_flag, 0)                                                 \
    X(static, int32_t, g_top_bin_count, 0)                                          \
    X(static, uint32_t, g_top_bin_latched, 0)                                       \
    X(static, top_bin_samples, g_top_bin_samples, {})                               \
    X(static, video_holds, g_video_hold, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}})        \
    X(static, alg_dbc_video_info *, g_video_record, &dbc_video_info)
DBC_VIDEO_STATE(ALG_STATE_DEFINE)

void alg_state_reset_dbc_video(void) { DBC_VIDEO_STATE(ALG_STATE_RESET) }

// The frame's numbers shared by the steps of one version run.
struct video_frame {
    // Thresholds are derived from this raw sum; percentages divide by `total`, which cannot be 0.
    uint32_t sum;  // raw sum of the 32 bins; `total` is the same, taken as 1 when 0
    uint32_t total;
    uint8_t i_subtitle;
    uint8_t i;
    uint32_t luma_high;
    uint32_t logo_high_sum;
    // Raw APL after the read step. The hold step may replace it with the previous APL, so steps
    // before and after that one can see different values.
    uint8_t apl;
};

// Returns 1 for a NULL buffer, otherwise the HAL's result. A maxRGB request falls back to luma
// only when the HAL reports it as not implemented; any other result, errors included, goes
// straight to the caller.
int32_t alg_dbc_video_get_distribution(uint32_t a, uint32_t b, uint32_t type, zhal_distribution *buffer) {
    if (buffer == NULL) {
        ALOGE("function==%s,line==%d luma_distribution is NULL!!! \n", __func__, __LINE__);
        return 1;
    }
    if (type == DISTRIBUTION_TYPE_MAXRGB) {
        int32_t ret = zhal_video_get_distribution(a, b, type, buffer);
        if (ret != ZHAL_DISTRIBUTION_NOT_IMPLEMENTED) return ret;
        DBC_VERBOSE("function==%s,line==%d  maxRGB not implement \n", __func__, __LINE__);
        type = DISTRIBUTION_TYPE_LUMA;
    }
    return zhal_video_get_distribution(a, b, type, buffer);
}

// Writes *apl only on success, so the caller must give it a start value. The HAL's 32-bit value is
// cut to its low 8 bits. A NULL pointer returns 3.
int32_t alg_video_get_average_luma(uint8_t *apl) {
    if (apl == NULL) {
        ALOGE("OPS POINT NULL, function==%s,line==%d\n", __func__, __LINE__);
        return 3;
    }
    uint32_t luma = 0;
    int32_t ret = zhal_video_get_average_luma(&luma);
    if (ret == 0) *apl = static_cast<uint8_t>(luma);
    return ret;
}

// Steadies g_top_bin_flag in place: it takes the raw flag in and leaves the latched one, so it
// must run once per frame, right after the raw flag is written. The raw value is latched at count
// 0 and is output unchanged through count 59 whatever the later frames say. Counts 60 to 63 fill
// the four samples, and if they agree at 63 the next frame latches its own raw value.
void alg_dbc_top_bin_filter(void) {
    uint32_t raw = g_top_bin_flag;
    if (g_top_bin_count == 0) g_top_bin_latched = raw;
    if (g_top_bin_count >= TOP_BIN_LATCH_FRAMES) {
        g_top_bin_samples[(g_top_bin_count - TOP_BIN_LATCH_FRAMES) % TOP_BIN_SAMPLES] = raw;
        // The first comparison waits for count 63, when all four slots have been written in this
        // round, so samples from an earlier round cannot take part.
        if (g_top_bin_count >= TOP_BIN_LATCH_FRAMES + TOP_BIN_SAMPLES - 1) {
            bool equal = true;
            for (int k = 1; k < TOP_BIN_SAMPLES; ++k) equal = equal && g_top_bin_samples[k] == g_top_bin_samples[0];
            if (equal) {
                g_top_bin_count = -1;  // the next frame latches anew
            } else {
                for (uint32_t &sample : g_top_bin_samples) sample = g_top_bin_latched;
            }
        }
    }
    g_top_bin_flag = static_cast<uint8_t>(g_top_bin_latched);
    // The increment turns the -1 set above into 0, which starts a new latch. Wrapping before the
    // counter passes INT32_MAX avoids signed overflow.
    if (++g_top_bin_count == INT32_MAX) g_top_bin_count = 0;
}

// Gates the logo branches of the scene steps. Work mode 0 allows them in every picture mode; any
// other work mode blocks them in picture mode 3.
uint8_t alg_dbc_proc_special_scene(void) {
    if (e_dbc_work_mode == 0) return 1;
    return alg_get_dbc_picmode() != 3 ? 1 : 0;
}

// Reads the global dbc_video_info, not g_video_record, so it reflects a version run only if that
// run was given the global record.
uint8_t alg_dbc_is_special_scene(void) {
    const alg_dbc_video_info &v = dbc_video_info;
    if (v.b_black || v.b_blackpure || v.b_logo) return dbc_curve.b_dbc_en ? 1 : 0;
    return 0;
}

int32_t alg_dbc_get_local_dimming_flag(void) { return localDimmingFlag; }

// Both ends are inclusive. `last` may come from the DBC constants, so it is cut at the last bin; a
// range with first above last gives 0.
static uint32_t bins_sum(int first, int last) {
    uint32_t sum = 0;
    for (int k = first; k <= last && k < ALG_HIST_BINS; ++k) sum += g_ui2_hist32_info[k];
    return sum;
}

// Rounds down, and `total` must not be 0. Bins are stored as 16 bits, so 32 full bins make
// 2,097,120, and 100 times that still fits in 32 bits.
static uint32_t percent_of(uint32_t count, uint32_t total) { return count * PERCENT / total; }

// Scans from the bright end for the first bin where the running sum exceeds `fraction`.
static bool bright_end_index(uint32_t fraction, uint8_t *index) {
    // Bin 0 is never tested. If no bin qualifies, as with an empty histogram, *index keeps its old
    // value, so the caller decides what "not found" means.
    uint32_t running = 0;
    for (int m = ALG_HIST_BINS - 1; m >= 1; --m) {
        running += g_ui2_hist32_info[m];
        if (running > fraction) {
            *index = static_cast<uint8_t>(m);
            return true;
        }
    }
    return false;
}

// Steps 1 to 7: histogram, top-bin flag, indices, sums and the APL.
static void video_read_frame(int version, video_frame *f) {
    zhal_distribution distribution;
    int32_t ret = alg_dbc_video_get_distribution(0, 1, DISTRIBUTION_TYPE_LUMA, &distribution);
    if (ret == 0) {
        // The HAL's counts are kept to 16 bits; the stand-in feeds counts that fit.
        for (int k = 0; k < ALG_HIST_BINS; ++k) {
            // Only a successful read replaces the bins. After an error the histogram of the
            // previous frame stays and the steps below work on it again.
            g_ui2_hist32_info[k] = static_cast<uint16_t>(distribution.entries[k].count);
        }
    } else {
        ALOGE("function==%s,line==%d alg_dbc_video_get_distribution error, ret = %d!!! \n", __func__, __LINE__, ret);
    }
    f->sum = 0;
    for (int k = 0; k < ALG_HIST_BINS; ++k) {
        f->sum += g_ui2_hist32_info[k];
        if (!g_dbc_print_flag) continue;
        if (version == 1) {
            ALOGI("<%s Yhis> g_ui2_hist32_info[%d]=%d num_of_pixels = %d sum=%d\n", __func__, k, g_ui2_hist32_info[k],
                  ret == 0 ? distribution.entries[k].count : 0, f->sum);
        } else {
            ALOGI("<DBC>g_ui2_hist32_info[%d]=%d  \n", k, g_ui2_hist32_info[k]);
        }
    }
    // Strictly more than 20 pixels: 20 gives 0 and 21 gives 1. The filter then replaces this raw
    // flag with the latched one.
    g_top_bin_flag = g_ui2_hist32_info[ALG_HIST_BINS - 1] > TOP_BIN_PIXELS ? 1 : 0;
    alg_dbc_top_bin_filter();

    f->i_subtitle = 0;
    // A smaller fraction reacts to fewer bright pixels. With a sum of 32000, this index needs more
    // than 100 pixels from the top, `i` more than 200 and i_overdriver more than 640.
    bright_end_index(f->sum / 320, &f->i_subtitle);
    // Not cleared first, unlike the two local indices: when no bin qualifies, i_overdriver keeps
    // its value from an earlier frame.
    if (version != 0) bright_end_index(f->sum / 50, &i_overdriver);
    f->i = 0;
    bright_end_index(f->sum / 160, &f->i);

    f->luma_high = bins_sum(17, ALG_HIST_BINS - 1);
    f->logo_high_sum = bins_sum(dbc_constant.ui1_logo_hs, ALG_HIST_BINS - 1);
    f->total = f->sum == 0 ? 1 : f->sum;
    if (version != 0) b_ratio = percent_of(g_ui2_hist32_info[0], f->total);

    uint8_t apl = 0;
    ret = alg_video_get_average_luma(&apl);
    if (ret == 0) {
        // On failure the record keeps the APL of the last good read, while the following steps
        // work with 0.
        g_video_record->ui1_cur_apl = apl;
    } else {
        ALOGE("function==%s,line==%d alg_video_get_average_luma error, ret = %d!!! \n", __func__, __LINE__, ret);
        apl = 0;
    }
    f->apl = apl;
}

// Step 8: where the APL says the bright and dark pixels should be, and how many are there.
static void video_overdrive_ratios(int version, const video_frame *f) {
    // hb is the APL's bin scaled by a factor in tenths that shrinks as the APL grows. APL 40 gives
    // 6 + 30 = 36 tenths and 36 * 31 * 40 / 2550 = bin 17; APL 100 gives 25 tenths and bin 30. The
    // integer divisions run left to right, so reordering them changes the result.
    int32_t apl = f->apl;
    int32_t hb = 0;
    if (apl <= 150) {
        if (apl < 50) {
            hb = ((50 - apl) * 20 / 30 + 30) * 31 * apl / 2550;
        } else {
            hb = ((150 - apl) * 10 / 100 + 20) * 31 * apl / 2550;
        }
    }
    // Bin 0 would count the whole picture and a bin past 31 does not exist, so both give 0. APL
    // 110, for example, already yields 24 * 31 * 110 / 2550 = 32.
    h_ratio = hb == 0 || hb >= ALG_HIST_BINS ? 0 : percent_of(bins_sum(hb, ALG_HIST_BINS - 1), f->total);
    // A third of the APL's own bin: APL 90 gives 2790 / 765 = bin 3.
    int32_t lb = apl * 31 / 765;
    l_ratio = percent_of(bins_sum(0, lb), f->total);
    uint32_t edges = g_ui2_hist32_info[0] + g_ui2_hist32_info[30] + g_ui2_hist32_info[31];
    uint32_t top = percent_of(g_ui2_hist32_info[30] + g_ui2_hist32_info[31], f->total);
    // Nearly all pixels sit at the two ends of the histogram, with a small bright part. 85 % in
    // bin 0 and 10 % in bins 30 and 31 qualifies; 75 % and 20 % does not, as the bright part
    // exceeds 15 %.
    White_window = percent_of(edges, f->total) >= 95 && top >= 5 && top <= 15 ? 1 : 0;
    if (version == 1) {
        DBC_VERBOSE("<OV> h_ratio=%d, l_ratio=%d, White_window=%d, b_ratio=%d \n", h_ratio, l_ratio, White_window, b_ratio);
    }
}

// Step 9: a subtitle lights a few bright bins in a dark picture without moving its APL much.
static void video_subtitle(int version, const video_frame *f) {
    alg_dbc_video_info &v = *g_video_record;
    const video_hold &h = g_video_hold[version];
    // ui1_pre_apl is still the reference from earlier frames here, because the hold step updates
    // it later. Running the hold first would hide the change this test looks for.
    int32_t apl = f->apl, pre_apl = v.ui1_pre_apl;
    bool index_jump = f->i_subtitle > h.ui1_i_subt_pre && f->i_subtitle - h.ui1_i_subt_pre > 10;
    // Example: the index goes from 12 to 26 while the APL goes from 30 to 33. Bin 26 is above 23,
    // the jump of 14 is above 10 and the rise of 3 is below 5, so a subtitle starts.
    bool starts = f->i_subtitle > SUBTITLE_INDEX_MIN && apl < SUBTITLE_APL_MAX && apl > pre_apl &&
                  apl - pre_apl < 5 && index_jump;
    // Once on, the APL may move up to 9 in either direction, where a start needs a rise of 1 to 4.
    bool stays = v.bSubtitle == 1 && apl < SUBTITLE_APL_MAX && f->i_subtitle > SUBTITLE_INDEX_MIN &&
                 (apl > pre_apl ? apl - pre_apl : pre_apl - apl) < 10 && index_jump;
    v.bSubtitle = starts || stays ? 1 : 0;
    static const char *const k_prefix[3] = {"<DBC>0 ", "<info>1 ", "<DBC>2 "};
    DBC_VERBOSE("%sbSubtitle=%d, ui1_cur_apl=%d, ui1_pre_apl=%d, i_subtitle=%d, ui1_i_subt_pre=%d, i=%d, ui1_pre_i=%d\n",
                k_prefix[version], v.bSubtitle, v.ui1_cur_apl, v.ui1_pre_apl, f->i_subtitle, h.ui1_i_subt_pre, f->i,
                h.ui1_pre_i);
}

// Step 10: hold the APL through small falls and the index through single-step reversals.
static void video_hold_values(int version, video_frame *f) {
    alg_dbc_video_info &v = *g_video_record;
    video_hold &h = g_video_hold[version];
    uint8_t i = f->i;
    if (v.bSubtitle) {
        // The subtitle's bright bins must not move the index, so the accepted one is reused.
        // ui1_pre_apl is left alone too and stays the reference for the next frame.
        i = h.ui1_pre_i;
    } else {
        if (version != 1) h.ui1_i_subt_pre = f->i_subtitle;
        // Falls smaller than this are held: 1 means version 1 takes every fall at once, 3 means
        // the others hold falls of 1 and 2.
        uint8_t hold = version == 1 ? 1 : 3;
        if (f->apl > v.ui1_pre_apl) {
            v.ui1_pre_apl = f->apl;
        } else if (v.ui1_pre_apl - f->apl < hold) {
            // ui1_pre_apl does not move here, so a slow fall adds up: from 60, frames of 59 and 58
            // both report 60, and 57 is accepted.
            f->apl = v.ui1_pre_apl;
        } else {
            v.ui1_pre_apl = f->apl;
        }
        if (i > h.ui1_pre_i) {
            // After a fall to 20, an index of 21 is reported as 20, while 22 is accepted and turns
            // the direction upwards. The branch below mirrors this: 21 after a rise to 22 stays
            // 22, and 20 is accepted. A single step in the current direction passes at once.
            if (h.falling && i <= h.ui1_pre_i + 1) {
                i = h.ui1_pre_i;
            } else {
                h.ui1_pre_i = i;
                h.falling = 0;
            }
        } else {
            if (!h.falling && i + 1 >= h.ui1_pre_i) {
                i = h.ui1_pre_i;
            } else {
                h.ui1_pre_i = i;
                h.falling = 1;
            }
        }
    }
    // Must follow the subtitle test, which compares against the previous frame's index.
    if (version == 1) h.ui1_i_subt_pre = f->i_subtitle;
    v.ui1_i = i;
    f->i = i;
}

// Picks one scene by priority: pure black, then logo, then normal. Each special scene has an entry
// test and a separate test that keeps it once its flag is set, so a scene does not end merely
// because its entry test fails. The held APL and index are used.
static void video_scene_v1(const video_frame *f) {
    alg_dbc_video_info &v = *g_video_record;
    const alg_dbc_constant &c = dbc_constant;
    bool enable = dbc_curve.b_dbc_en;
    bool special = alg_dbc_proc_special_scene() != 0;
    uint32_t logo_sum = bins_sum(0, c.ui1_logo_ls);
    bool window = false;
    uint32_t pair = 0, r = 0;
    int m;
    // Looks for dark bins that hold over 70 % of the pixels plus one pair of neighbouring bins
    // that holds nearly all the rest. With 10000 pixels, 8000 dark and 1500 in the pair, r is 100
    // - 95 = 5, which matches if ui1_logo_lp is above 5. A pair overlapping the dark bins counts
    // them twice; the wrapped r is then huge and fails the upper limit.
    for (m = ALG_HIST_BINS - 1; m >= 1; --m) {
        pair = g_ui2_hist32_info[m] + g_ui2_hist32_info[m - 1];
        r = PERCENT - (logo_sum + pair) * PERCENT / f->total;  // unsigned: above 100 % wraps high
        if (r < c.ui1_logo_lp && r > 0 && logo_sum * PERCENT > f->total * 70) {
            window = true;
            break;
        }
    }
    DBC_VERBOSE("<DBC> dbc_enable = %d,i=%d,apl=%d ui4_luma_high=%d ui4_logo_hist_sum=%d ui4_logo_hist_sum1=%d m=%d "
                "window=%d\n",
                enable, f->i, f->apl, f->luma_high, logo_sum, pair, r, window);
    uint8_t i = f->i, apl = f->apl;
    if (apl < c.ui1_pbl_a && ((i < c.ui1_pbl_i && f->luma_high > 0) || i > c.ui1_logo_i) && enable) {
        v.b_blackpure = 1;
        v.b_logo = 0;
        cur_scene = SCENE_PURE_BLACK;
    } else if (v.b_blackpure && apl < c.ui1_pbl_d_a && ((i < c.ui1_pbl_d_i && f->luma_high > 0) || i > c.ui1_logo_d_i) &&
               enable) {
        v.b_logo = 0;
        cur_scene = SCENE_PURE_BLACK;
    } else if (window && special && enable && alg_dbc_get_local_dimming_flag() == 1) {
        // Entry needs both the window pattern and a local dimming flag of 1; the branch that keeps
        // the logo scene needs neither, only a large enough dark share.
        v.b_logo = 1;
        v.b_blackpure = 0;
        cur_scene = SCENE_LOGO;
    } else if (v.b_logo && percent_of(logo_sum, f->total) > c.ui1_logo_d_lp && special && enable) {
        v.b_blackpure = 0;
        cur_scene = SCENE_LOGO;
    } else {
        v.b_logo = v.b_blackpure = v.b_black = 0;
        cur_scene = SCENE_NORMAL;
    }
}

// Both bounds are inclusive.
static bool apl_in_nine_grid_range(uint8_t apl) {
    return apl >= dbc_constant.ui1_apl_low && apl <= dbc_constant.ui1_apl_high;
}

// Scene choice of versions 0 and 2. The first matching branch wins, so the order sets the
// priority. Only version 2 writes cur_scene and tests for the black scene; with version 0
// cur_scene stays as it was.
static void video_scene_v0_v2(int version, const video_frame *f) {
    alg_dbc_video_info &v = *g_video_record;
    const alg_dbc_constant &c = dbc_constant;
    bool enable = dbc_curve.b_dbc_en;
    bool special = alg_dbc_proc_special_scene() != 0;
    bool v2 = version == 2;
    uint32_t logo_low = percent_of(bins_sum(0, c.ui1_logo_ls), f->total);
    // The added 1 keeps the divisor above 0 for an empty histogram. It can lower the share
    // slightly: 73 dark pixels of 100 give 7300 / 101 = 72.
    uint32_t histsum = 1 + bins_sum(0, ALG_HIST_BINS - 1);
    uint32_t histlow = bins_sum(0, c.ui1_low_his);
    uint32_t black_pct = percent_of(g_ui2_hist32_info[0], f->total);
    uint8_t i = f->i, apl = f->apl;
    if (v2) {
        DBC_VERBOSE("<DBC> bSubtitle=%d, ui1_cur_apl=%d, ui1_pre_apl=%d, i_subtitle=%d, ui1_i_subt_pre=%d, i=%d, "
                    "ui1_pre_i=%d,dbc_enable=%d,\n",
                    v.bSubtitle, v.ui1_cur_apl, v.ui1_pre_apl, f->i_subtitle, g_video_hold[2].ui1_i_subt_pre, i,
                    g_video_hold[2].ui1_pre_i, enable);
    }
    if (apl < c.ui1_pbl_a && i < c.ui1_pbl_i && enable) {
        v.b_blackpure = 1;
        v.b_logo = v.b_jiu = 0;
        if (v2) cur_scene = SCENE_PURE_BLACK;
    } else if (v.b_blackpure && apl < c.ui1_pbl_d_a && i < c.ui1_pbl_d_i && enable) {
        v.b_logo = v.b_jiu = 0;
        if (v2) cur_scene = SCENE_PURE_BLACK;
    } else if (apl < c.ui1_logo_a && f->logo_high_sum * c.u16_logo_hp / f->total > 0 && c.ui1_logo_lp < logo_low &&
               special && enable) {
        v.b_blackpure = v.b_jiu = 0;
    } else if (v.b_logo && apl < c.ui1_logo_d_a && f->logo_high_sum * c.u16_logo_d_hp / f->total > 0 &&
               c.ui1_logo_d_lp < logo_low && special && enable) {
        v.b_blackpure = v.b_jiu = 0;
    } else if (v2 && black_pct >= 95 && apl < 8 && i < 20 && enable) {
        // Keeping this scene takes looser limits than entering it, which stops flicker at the
        // edge: with APL 7 and index 19, a black share of 94 % does not enter it but keeps it once
        // b_black is set.
        v.b_black = 1;
        v.b_blackpure = v.b_logo = v.b_jiu = 0;
        cur_scene = SCENE_BLACK;
    } else if (v2 && v.b_black && black_pct >= 93 && apl < 10 && i < 22 && enable) {
        v.b_blackpure = v.b_logo = v.b_jiu = 0;
        cur_scene = SCENE_BLACK;
    } else if (apl_in_nine_grid_range(v.ui1_pre_apl) && v.ui1_i >= c.ui1_apl_i &&
               histlow * PERCENT / histsum >= c.ui1_hist_ratio) {
        // Entry checks the held APL in ui1_pre_apl, while the branch that keeps the flag checks
        // only the raw ui1_cur_apl, with no condition on index or histogram. Neither depends on
        // the DBC enable flag.
        v.b_jiu = 1;
        v.b_blackpure = v.b_logo = 0;
    } else if (v.b_jiu && apl_in_nine_grid_range(v.ui1_cur_apl)) {
        v.b_blackpure = v.b_logo = 0;
    } else {
        v.b_logo = v.b_blackpure = v.b_black = v.b_jiu = 0;
        if (v2) cur_scene = SCENE_NORMAL;
    }
    DBC_VERBOSE("<DBC> <jiugongge>Evaluation: b_jiu=%d ui1_i=%d[>=27] apl=%d[38,55] histlow=%d histsum=%d "
                "low/sum=%d[>=73]\n",
                v.b_jiu, v.ui1_i, v.ui1_cur_apl, histlow, histsum, histlow * PERCENT / histsum);
    DBC_VERBOSE("<DBC> <jiugongge>Config Constants: jiu_low_his=%d jiu_apl_low=%d jiu_apl_high=%d jiu_i=%d "
                "jiu_hist_ratio=%d\n",
                uint8_t(c.ui1_low_his), uint8_t(c.ui1_apl_low), uint8_t(c.ui1_apl_high), uint8_t(c.ui1_apl_i),
                uint8_t(c.ui1_hist_ratio));
}

// Runs one frame for one version. The previous APL and the scene flags live in the caller's
// record, so the same record must be passed on each frame for the holds to work. NULL returns 1
// before any state changes; failed HAL reads are only logged, and the result is still 0.
static int32_t video_info(int version, alg_dbc_video_info *info) {
    if (info == NULL) return 1;
    g_video_record = info;
    video_frame frame;
    memset(&frame, 0, sizeof(frame));
    video_read_frame(version, &frame);
    // Must come before the hold step, which may overwrite the frame's APL; these ratios use the
    // raw one. The scene step comes last because it needs the held APL and index.
    if (version != 0) video_overdrive_ratios(version, &frame);
    video_subtitle(version, &frame);
    video_hold_values(version, &frame);
    if (version == 1) {
        video_scene_v1(&frame);
    } else {
        video_scene_v0_v2(version, &frame);
    }
    return 0;
}

int32_t alg_dbc_get_video_info_v0(alg_dbc_video_info *info) { return video_info(0, info); }
int32_t alg_dbc_get_video_info_v1(alg_dbc_video_info *info) { return video_info(1, info); }
int32_t alg_dbc_get_video_info_v2(alg_dbc_video_info *info) { return video_info(2, info); }
