// BnHwTvhalCallback: the stub of ITvhalCallback.
#pragma once

#include <vendor/quorvel/hardware/tvhalserver/1.0/class_shapes.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

TVHAL_STUB_CLASS(BnHwTvhalCallback, ITvhalCallback, TVHAL_CALLBACK_OPERATIONS)

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
