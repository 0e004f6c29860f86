// The callback interfaces as wire atoms: a strong binder, null allowed. Sending a local object
// sends its cached stub; receiving a binder gives the local object back when it is ours, else a
// new proxy.
#pragma once

#include <hidl/HidlTransportSupport.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalAudioCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalCallback.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

struct BpHwTvhalCallback;
struct BnHwTvhalCallback;
struct BpHwTvhalAudioCallback;
struct BnHwTvhalAudioCallback;

namespace wire {

template <class I, class Bp, class Bn>
struct Interface {
    using Param = const sp<I>&;
    using Held = sp<I>;
    static status_t write(Parcel* parcel, const sp<I>& value) {
        if (value == nullptr) return parcel->writeStrongBinder(nullptr);
        sp<::android::hardware::IBinder> binder =
                ::android::hardware::details::getOrCreateCachedBinder(value.get());
        if (binder == nullptr) return ::android::UNKNOWN_ERROR;
        return parcel->writeStrongBinder(binder);
    }
    static status_t read(const Parcel& parcel, Held* out);  // defined beside Bp and Bn
    static const sp<I>& get(const Held& held) { return held; }
};

}  // namespace wire

template <>
struct Wire<Callback> : wire::Interface<ITvhalCallback, BpHwTvhalCallback, BnHwTvhalCallback> {};
template <>
struct Wire<AudioCallback>
    : wire::Interface<ITvhalAudioCallback, BpHwTvhalAudioCallback, BnHwTvhalAudioCallback> {};

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
