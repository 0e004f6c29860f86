// The HAL trace section of one call, as every package of the tree writes it.
#pragma once

#include <hidl_package/trace.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

using ::hidl_package::TraceSection;

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
