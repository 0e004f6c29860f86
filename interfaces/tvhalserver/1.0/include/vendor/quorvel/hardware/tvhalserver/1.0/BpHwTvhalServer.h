// BpHwTvhalServer: the proxy of ITvhalServer.
#pragma once

#include <vendor/quorvel/hardware/tvhalserver/1.0/class_shapes.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

TVHAL_PROXY_CLASS(BpHwTvhalServer, ITvhalServer, TVHAL_SERVER_OPERATIONS)

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
