// Overdrive protection: long-term averages of the target backlight raise a protection level that
// the boost gains subtract. Also the fixed, HDR and factory warm-up backlight of the disabled path.
#pragma once

#include <stdint.h>

#include <array>

#include "alg_dbc_runtime.h"
#include "alg_shared.h"

#define OD_RING_PERIODS 180
#define OD_SECTIONS 8
#define OD_FLAGS 9

// Section averages over the last 6, 12, 24, 36, 48, 60, 72 and 180 periods.
enum alg_od_section { OD_S1, OD_S2, OD_S4, OD_S6, OD_S8, OD_S10, OD_S12, OD_S30 };
// section_OD .. 30section_OD, then stable_OD.
enum alg_od_flag { OD_FLAG_S1, OD_FLAG_S2, OD_FLAG_S4, OD_FLAG_S6, OD_FLAG_S8, OD_FLAG_S10, OD_FLAG_S12, OD_FLAG_S30,
                   OD_FLAG_STABLE };

// The statistics behind the protection level; they restart together. Touched only inside
// "dbc_mgr_semaphore" (DBC and HDR threads).
struct alg_od_stats {
    uint32_t od_sample_cnt;
    uint32_t od_sum;
    uint32_t od_sum_3360;
    uint32_t od_sum_last;
    uint32_t od_period_end;
    uint32_t od_stable_start;
    std::array<uint32_t, OD_RING_PERIODS> od_period_sums;
    uint8_t od_ring_pos;
    uint16_t bkaver;
    uint16_t bkaver_stable;
    uint16_t bkaver_now;
    std::array<uint32_t, OD_SECTIONS> section;
    std::array<bool, OD_FLAGS> od_flags;
    uint8_t level;
    uint8_t second_level;
};

// Phases of the factory warm-up test; the user-timer thread switches them while the DBC thread
// reads them.
struct alg_warmup_state {
    alg_shared<bool> high;
    alg_shared<bool> spare;  // only ever cleared
    alg_shared<bool> created;
    alg_shared<bool> low;
    alg_shared<uint32_t> handle;
};

extern "C" {

extern alg_od_stats g_od_stats;
extern alg_warmup_state g_warmup_state;
extern alg_shared<uint32_t> g_warmup_period;

int32_t overdriver_protect(alg_dbc_runtime *runtime);
int32_t alg_dbc_hdr_backlight_proc(alg_dbc_runtime *runtime);
// The warm-up timer's callback; runs on the user-timer thread.
int32_t alg_dbc_warmup_overdriver_timer(uint32_t arg);

}  // extern "C"
