// Test-only stand-ins for the HDR parameters, which are not built yet: they answer what a test
// sets and record the boost support they are told.
#pragma once

#include <stdint.h>

#include <vector>

namespace fake {

struct Neighbours {
    bool smart_q_enable = false;
    bool yq5730_support = false;
    uint8_t hdr_dim_step = 0;
    int32_t localdimming_level = 0;
    int yq5730_writes = 0;
    std::vector<int> boost_support;
};

Neighbours &neighbours();
void resetNeighbours();
// Reads a counter that a manager thread may be bumping.
int read(int Neighbours::*counter);

}  // namespace fake
