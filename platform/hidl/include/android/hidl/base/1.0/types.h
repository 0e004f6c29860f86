// Types of the base interface every HIDL interface extends.
#pragma once

#include <cstdint>

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {

struct DebugInfo {
    enum class Architecture : int32_t {
        UNKNOWN = 0,
        IS_64BIT = 1,
        IS_32BIT = 2,
    };

    int32_t pid = 0;
    uint32_t padding0 = 0;  // explicit, so no stray bytes travel in the buffer
    uint64_t ptr = 0;
    Architecture arch = Architecture::UNKNOWN;
    uint32_t padding1 = 0;
};
static_assert(sizeof(DebugInfo) == 24, "DebugInfo travels as one 24-byte buffer");

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android
