// ITvhalServer: the TV HAL, 321 two-way operations. Method c after the IBase part and the
// destructor travels as transaction code c; the methods come from ITvhalServer.table.h.
#pragma once

#include <vendor/quorvel/hardware/tvhalserver/1.0/interface_wire.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/signature.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/types.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

struct ITvhalServer : public IBase {
    TVHAL_INTERFACE_BASE(ITvhalServer)
    ~ITvhalServer() override = default;
    TVHAL_SERVER_OPERATIONS(TVHAL_DECLARE_PURE)
};

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
