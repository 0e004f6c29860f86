// Test-only stand-ins for the overdrive, light-sensor, colour-temperature, OSD-contrast and HDR
// modules, so the modules under test link and their calls can be checked.
#include "fake_neighbours.h"

#include <mutex>

#include "alg_color_temp.h"
#include "alg_dbc_input.h"
#include "alg_hdr_param.h"
#include "alg_light_sensor.h"
#include "alg_osd_contrast.h"
#include "alg_overdrive.h"

alg_shared<int32_t> g_osd_contrast_mode;

namespace fake {

// The counters are bumped from the manager threads and read by the tests.
static std::mutex gLock;

Neighbours &neighbours() {
    static Neighbours instance;
    return instance;
}

void resetNeighbours() {
    std::lock_guard<std::mutex> guard(gLock);
    neighbours() = Neighbours();
}

int read(int Neighbours::*counter) {
    std::lock_guard<std::mutex> guard(gLock);
    return neighbours().*counter;
}

template <typename F>
static auto locked(F f) {
    std::lock_guard<std::mutex> guard(gLock);
    return f(neighbours());
}

}  // namespace fake

using fake::locked;
using fake::Neighbours;

void alg_osd_contrast_handle(void) { locked([](Neighbours &n) { return ++n.osd_contrast_handled; }); }
int32_t alg_dbc_osd_contrast_proc(void) { return locked([](Neighbours &n) { return ++n.osd_contrast_steps; }) * 0; }
bool alg_dbc_set_ldm_halo_adjust(void) { return false; }
bool alg_dbc_is_osd_shown(void) { return locked([](Neighbours &n) { return n.osd_shown; }); }
void alg_dbc_suspend_monitor(void) { locked([](Neighbours &n) { return ++n.suspend_monitor_runs; }); }

void alg_light_sensor_update_backlight(void) { locked([](Neighbours &n) { return ++n.light_sensor_steps; }); }
bool alg_light_sensor_is_supported(void) { return b_light_sensor_support; }
bool alg_dbc_is_special_picmode(void) { return false; }

void overdriver_protect(alg_dbc_runtime *runtime) { locked([](Neighbours &n) { return ++n.overdrive_runs; }); }
int32_t alg_dbc_hdr_backlight_proc(void) { return locked([](Neighbours &n) { return ++n.hdr_backlight_runs; }) * 0; }

void alg_dynamic_proc(void) {}
int32_t alg_dbc_update_white_balance(void) { return 0; }
int32_t alg_dbc_ColorTempUpdating(int32_t current, int32_t target, int32_t delta) { return target; }
void alg_dbc_reset_color_temp(void) { locked([](Neighbours &n) { return ++n.color_temp_resets; }); }
int32_t alg_light_sensor_autocolortemp_proc(void) { return 1; }
bool alg_rgb_sensor_is_active(void) { return false; }
int32_t alg_get_dbc_color_temp(void) { return static_cast<int32_t>(g_dbc_input_param.color_temp); }

bool alg_hdr_auto_mapping_smart_q_enable(void) { return locked([](Neighbours &n) { return n.smart_q_enable; }); }
uint8_t alg_hdr_get_dim_step(void) { return locked([](Neighbours &n) { return n.hdr_dim_step; }); }
void alg_hdr_mapping_set_boost_support(bool support) {
    locked([support](Neighbours &n) {
        n.boost_support.push_back(support);
        return 0;
    });
}
bool alg_video_is_support_yq5730(void) { return locked([](Neighbours &n) { return n.yq5730_support; }); }
int32_t alg_video_pq_set_yq5730_data(void) { return locked([](Neighbours &n) { return ++n.yq5730_writes; }) * 0; }
