// Test-only stand-ins for the daemon's modules that are not built yet (overdrive, light sensor,
// colour temperature, OSD contrast and suspend monitor, HDR parameters): they record how they
// were called and answer what a test sets.
#pragma once

#include <stdint.h>

#include <vector>

namespace fake {

struct Neighbours {
    bool smart_q_enable = false;
    bool osd_shown = false;
    bool yq5730_support = false;
    uint8_t hdr_dim_step = 0;
    int osd_contrast_handled = 0;
    int osd_contrast_steps = 0;
    int light_sensor_steps = 0;
    int suspend_monitor_runs = 0;
    int hdr_backlight_runs = 0;
    int overdrive_runs = 0;
    int yq5730_writes = 0;
    int color_temp_resets = 0;
    std::vector<int> boost_support;
};

Neighbours &neighbours();
void resetNeighbours();
// Reads a counter that a manager thread may be bumping.
int read(int Neighbours::*counter);

}  // namespace fake
