// Video statistics: the frame's luma histogram and APL turned into the brightness index, the APL
// hold, the overdrive ratios and the scene flags the target calculation works from.
#pragma once

#include <stdint.h>

#include <zhal/zhal_types.h>

#include <array>

#define ALG_HIST_BINS 32

// Pixel counts of the 32 luma bins, kept to 16 bits.
typedef std::array<uint16_t, ALG_HIST_BINS> alg_hist32;

enum alg_dbc_scene { SCENE_PURE_BLACK = 0, SCENE_LOGO = 1, SCENE_BLACK = 2, SCENE_NORMAL = 3 };

struct alg_dbc_video_info {
    uint8_t b_black;
    uint8_t b_blackpure;
    uint8_t b_logo;
    uint8_t bSubtitle;
    uint8_t b_jiu;
    uint8_t ui1_i;
    uint8_t ui1_cur_apl;
    uint8_t ui1_pre_apl;
};

// Everything here runs on the DBC thread, or on the HDR thread, inside "dbc_mgr_semaphore".
extern "C" {

extern alg_dbc_video_info dbc_video_info;
extern alg_hist32 g_ui2_hist32_info;
extern uint32_t b_ratio;
extern uint32_t h_ratio;
extern uint32_t l_ratio;
extern uint8_t White_window;
extern uint8_t i_overdriver;
extern uint8_t cur_scene;
extern uint8_t g_top_bin_flag;

int32_t alg_dbc_video_get_distribution(uint32_t a, uint32_t b, uint32_t type, zhal_distribution *buffer);
int32_t alg_video_get_average_luma(uint8_t *apl);
int32_t alg_dbc_get_video_info_v0(alg_dbc_video_info *info);
int32_t alg_dbc_get_video_info_v1(alg_dbc_video_info *info);
int32_t alg_dbc_get_video_info_v2(alg_dbc_video_info *info);
void alg_dbc_top_bin_filter(void);
uint8_t alg_dbc_proc_special_scene(void);
uint8_t alg_dbc_is_special_scene(void);
int32_t alg_dbc_get_local_dimming_flag(void);

}  // extern "C"
