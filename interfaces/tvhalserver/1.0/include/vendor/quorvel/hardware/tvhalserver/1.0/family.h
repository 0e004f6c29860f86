// Per interface of the package: its class, its instrumentation name and the log tag of its stub's
// fatal checks. The generic proxy, stub and wrapper code looks these up by the table's tag.
#pragma once

#include <hidl_package/contract.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalAudioCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

template <class Tag>
struct Family;

template <>
struct Family<ServerTag> {
    using Interface = ITvhalServer;
    static constexpr const char* kName = "ITvhalServer";
    static constexpr const char* kLogTag = "vendor.quorvel.hardware.tvhalserver@1.0::TvhalServer";
};

template <>
struct Family<CallbackTag> {
    using Interface = ITvhalCallback;
    static constexpr const char* kName = "ITvhalCallback";
    static constexpr const char* kLogTag = "vendor.quorvel.hardware.tvhalserver@1.0::TvhalCallback";
};

template <>
struct Family<AudioCallbackTag> {
    using Interface = ITvhalAudioCallback;
    static constexpr const char* kName = "ITvhalAudioCallback";
    static constexpr const char* kLogTag =
            "vendor.quorvel.hardware.tvhalserver@1.0::TvhalAudioCallback";
};

using ::hidl_package::fatal;

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
