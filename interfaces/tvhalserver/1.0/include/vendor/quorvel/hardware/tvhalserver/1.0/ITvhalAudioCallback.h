// ITvhalAudioCallback: audio commands a TV HAL server hands to an audio party.
#pragma once

#include <vendor/quorvel/hardware/tvhalserver/1.0/interface_base.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/signature.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

struct ITvhalAudioCallback : public IBase {
    TVHAL_INTERFACE_BASE(ITvhalAudioCallback)
    ~ITvhalAudioCallback() override = default;
    TVHAL_AUDIO_CALLBACK_OPERATIONS(TVHAL_DECLARE_PURE)
};

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
