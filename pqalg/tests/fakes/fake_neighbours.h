// Test-only stand-ins for the daemon's modules that are not built yet: they record how they were
// called and answer what a test sets.
#pragma once

#include <stdint.h>

#include <vector>

namespace fake {

struct Neighbours {
    bool smart_q_enable = false;
    bool backlight_turn_on = false;
    int osd_contrast_handled = 0;
    int light_sensor_steps = 0;
    int ls_mutex_depth = 0;
    int ls_mutex_locks = 0;
    std::vector<uint8_t> applied_both;
    std::vector<uint8_t> mix_targets;
    int mix_steps = 0;
};

// Reset to defaults by every test fixture.
Neighbours &neighbours();
void resetNeighbours();

}  // namespace fake
