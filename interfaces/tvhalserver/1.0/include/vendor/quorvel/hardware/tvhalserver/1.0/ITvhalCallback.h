// ITvhalCallback: the events a TV HAL server sends to a client (notifyCallback is oneway).
#pragma once

#include <vendor/quorvel/hardware/tvhalserver/1.0/interface_base.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/signature.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

struct ITvhalCallback : public IBase {
    TVHAL_INTERFACE_BASE(ITvhalCallback)
    ~ITvhalCallback() override = default;
    TVHAL_CALLBACK_OPERATIONS(TVHAL_DECLARE_PURE)
};

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
