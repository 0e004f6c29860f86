// Bytes per sample of the PCM service's format codes.
#pragma once

#include <cstdint>

namespace vokarpc::sim {

// 0 for a code the service does not know.
inline uint32_t formatBytes(uint32_t code) {
    static const uint32_t bytes[] = {2, 0, 2, 4, 4, 3, 3, 4, 4};
    return code < sizeof bytes / sizeof bytes[0] ? bytes[code] : 0;
}

}  // namespace vokarpc::sim
