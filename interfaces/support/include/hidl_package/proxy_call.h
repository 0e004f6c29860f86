// The sending half of a two-way call whose results come back through a result callback: the
// request goes out with flags 0, the reply's Status is read, and only an OK Status lets the
// results be read and handed to the caller's callback.
#pragma once

#include <cstdint>
#include <utility>

#include <hidl/HidlBinderSupport.h>
#include <hidl/Status.h>
#include <hwbinder/IBinder.h>
#include <hwbinder/IInterface.h>
#include <hwbinder/Parcel.h>

namespace hidl_package {

// What becomes of a reply whose Status is OK but whose results cannot be read (or whose Status
// itself cannot be read): the call's Return stays OK, or is the transaction-failed Status that
// carries the read error. The caller's callback is not called either way.
enum class UnreadableReply { KeepOk, Fail };

// `readResults(reply)` reads the results in reply order and, when every read succeeded, calls
// the caller's callback with them; it returns the first read error. The Return is the
// transport's failure, else the reply's Status (or the read error, by `unreadable`).
template <class ReadResults>
::android::hardware::Return<void> transactWithResults(::android::hardware::IInterface* self,
                                                      uint32_t code,
                                                      const ::android::hardware::Parcel& data,
                                                      ReadResults&& readResults,
                                                      UnreadableReply unreadable) {
    using ::android::hardware::Status;
    ::android::hardware::Parcel reply;
    Status status;
    auto fail = [&](::android::status_t err) {
        if (unreadable == UnreadableReply::Fail) status = Status::fromStatusT(err);
    };
    ::android::sp<::android::hardware::IBinder> binder = ::android::hardware::IInterface::asBinder(self);
    const ::android::status_t err = binder->transact(
            code, data, &reply, 0, [&](::android::hardware::Parcel& received) {
                Status replied;
                const ::android::status_t statusErr = ::android::hardware::readFromParcel(replied, received);
                if (statusErr != ::android::OK) return fail(statusErr);
                status = replied;
                if (!status.isOk()) return;
                const ::android::status_t resultsErr = readResults(received);
                if (resultsErr != ::android::OK) fail(resultsErr);
            });
    if (err != ::android::OK) return Status::fromStatusT(err);
    return status;
}

}  // namespace hidl_package
