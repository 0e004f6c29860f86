// The DSP side of the shared blocks, for the simulated DSP services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vokarpc::sim {

// The DSP's view of [address, address + bytes): null, with the reason in `why`, when the range
// is not inside one block or (with `cleaned`) goes past what the process last cleaned.
uint8_t* dspView(uint32_t address, size_t bytes, bool cleaned, std::string* why);

}  // namespace vokarpc::sim
