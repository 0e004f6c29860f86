// The shapes of a proxy call, shared by the runtime's own proxies (base, service manager,
// notification): request with the token, transaction, and the reply read by the rules of
// two-way, oneway and result-callback calls.
#pragma once

#include <hidl/HidlBinderSupport.h>
#include <hidl/Status.h>
#include <hwbinder/IInterface.h>
#include <hwbinder/Parcel.h>

namespace android {
namespace hardware {
namespace details {

// Writes the token and the arguments; any write error is returned.
template <typename WriteArgs>
status_t buildRequest(const char* descriptor, Parcel* data, WriteArgs&& writeArgs) {
    status_t err = data->writeInterfaceToken(descriptor);
    return err != OK ? err : writeArgs(*data);
}

// Two-way (or oneway with `flags`) call whose reply holds the Status and, when OK, what
// `readValue(reply)` reads; a failed write, transaction or read is a transport-error Status.
template <typename WriteArgs, typename ReadValue>
Status callForValue(IInterface* self, const char* descriptor, uint32_t code, uint32_t flags,
                    WriteArgs&& writeArgs, ReadValue&& readValue) {
    Parcel data;
    status_t err = buildRequest(descriptor, &data, writeArgs);
    if (err != OK) return Status::fromStatusT(err);
    sp<IBinder> binder = IInterface::asBinder(self);
    if (binder == nullptr) return Status::fromStatusT(UNKNOWN_ERROR);
    Parcel reply;
    err = binder->transact(code, data, &reply, flags, nullptr);
    if (err != OK) return Status::fromStatusT(err);
    if ((flags & IBinder::FLAG_ONEWAY) != 0) return Status::ok();
    Status status;
    err = readFromParcel(status, reply);
    if (err != OK) return Status::fromStatusT(err);
    if (!status.isOk()) return status;
    err = readValue(reply);
    return err != OK ? Status::fromStatusT(err) : Status::ok();
}

// Call whose results go to a callback: `readResults(reply)` reads them and calls it, only after
// an OK Status. A reply that cannot be read leaves the callback uncalled and the call OK.
template <typename WriteArgs, typename ReadResults>
Status callWithResults(IInterface* self, const char* descriptor, uint32_t code,
                       WriteArgs&& writeArgs, ReadResults&& readResults) {
    Parcel data;
    status_t err = buildRequest(descriptor, &data, writeArgs);
    if (err != OK) return Status::fromStatusT(err);
    sp<IBinder> binder = IInterface::asBinder(self);
    if (binder == nullptr) return Status::fromStatusT(UNKNOWN_ERROR);
    Status replyStatus;
    Parcel reply;
    err = binder->transact(code, data, &reply, 0, [&](Parcel& ready) {
        Status read;
        if (readFromParcel(read, ready) != OK) return;
        replyStatus = read;
        if (!read.isOk()) return;
        readResults(ready);
    });
    if (err != OK) return Status::fromStatusT(err);
    return replyStatus;
}

inline status_t noArgs(Parcel&) {
    return OK;
}
inline status_t noValue(const Parcel&) {
    return OK;
}

}  // namespace details
}  // namespace hardware
}  // namespace android
