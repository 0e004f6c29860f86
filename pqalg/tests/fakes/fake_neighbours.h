// Test-only stand-ins for the HDR side, which is not built yet: they answer what a test sets and
// record every HDR entry point called, as "name(args)".
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace fake {

struct Neighbours {
    bool smart_q_enable = false;
    bool yq5730_support = false;
    uint8_t hdr_dim_step = 0;
    int32_t localdimming_level = 0;
    int yq5730_writes = 0;
    std::vector<std::string> hdr_calls;
};

Neighbours &neighbours();
void resetNeighbours();
// Reads a counter that a manager thread may be bumping.
int read(int Neighbours::*counter);
std::vector<std::string> hdrCalls();
void recordHdrCall(const std::string &call);

}  // namespace fake
