// Inside the runtime: parcels as transport messages, and the endpoints of the service managers.
#pragma once

#include <string>

#include <hwbinder/Binder.h>
#include <hwbinder/Parcel.h>
#include <tvhost/ipc/message.h>

namespace android {
namespace hardware {
namespace transport {

status_t toMessage(const Parcel& parcel, tvhost::ipc::Message* message);
// Takes over the message's descriptors and objects.
status_t fromMessage(tvhost::ipc::Message& message, Parcel* parcel);

// A reference to a local object whose calls take the whole marshalling path, on the calling
// thread: what a peer process would see, within one process.
sp<IBinder> loopback(const sp<BHwBinder>& binder);

// The context object of the process serving under `name`; null when none serves now.
sp<IBinder> wellKnown(const std::string& name);
// Serves this process under `name` with `context` as its context object.
bool becomeWellKnown(const std::string& name, const sp<BHwBinder>& context);

}  // namespace transport
}  // namespace hardware
}  // namespace android
