// The base proxy: the base transactions every interface's proxy sends, and death recipients.
#include <android/hidl/base/1.0/BpHwBase.h>

#include "ProxyCall.h"

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {

using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Parcel;
using ::android::hardware::Return;
using ::android::hardware::details::callForValue;
using ::android::hardware::details::callWithResults;
using ::android::hardware::details::noArgs;
using ::android::hardware::details::noValue;

// Sends the base transactions to a remote object and gives the results to the caller's callback.
// Each public operation forwards to a static _hidl_ function, which names the transaction code and
// supplies lambdas that write the arguments or read the reply; callWithResults() and
// callForValue() do the sending. All of them use the IBase descriptor as token, which is what
// BnHwBase checks for. Death recipients are not transactions: they are kept in
// _hidl_mDeathRecipients and linked to the remote binder directly.
BpHwBase::BpHwBase(const sp<::android::hardware::IBinder>& remote)
    : BpInterface<IBase>(remote), HidlInstrumentor("android.hidl.base@1.0", "IBase") {}

// Static, with the proxy passed in as self, so the call is not tied to a BpHwBase object: whatever
// can act as the Interface can send it.
Return<void> BpHwBase::_hidl_interfaceChain(Interface* self, Instrumentor*,
                                            interfaceChain_cb _hidl_cb) {
    return callWithResults(self, IBase::descriptor, TRANSACTION_interfaceChain, noArgs,
                           [&](const Parcel& reply) {
                               // The vector is not copied out: chain points into the reply parcel.
                               // The callback therefore runs inside this lambda, and a caller that
                               // wants to keep the strings has to copy them before returning from
                               // it.
                               const hidl_vec<hidl_string>* chain = nullptr;
                               // When the reply does not hold a well-formed vector, the pointer
                               // stays null and the callback is skipped.
                               if (::android::hardware::readFromParcel(&chain, reply) == OK) {
                                   _hidl_cb(*chain);
                               }
                           });
}

Return<void> BpHwBase::_hidl_debug(Interface* self, Instrumentor*, const hidl_handle& fd,
                                   const hidl_vec<hidl_string>& options) {
    return callForValue(
            self, IBase::descriptor, TRANSACTION_debug, 0,
            [&](Parcel& data) {
                // The handle comes first and the options second, the order in which the stub reads
                // them. The parcel borrows the descriptors, so fd has to stay open until the call
                // is over. A failed handle write skips the options and is returned as the error.
                status_t err = data.writeNativeHandleNoDup(fd.getNativeHandle());
                return err != OK ? err : ::android::hardware::writeToParcel(options, &data);
            },
            noValue);
}

Return<void> BpHwBase::_hidl_interfaceDescriptor(Interface* self, Instrumentor*,
                                                 interfaceDescriptor_cb _hidl_cb) {
    return callWithResults(self, IBase::descriptor, TRANSACTION_interfaceDescriptor, noArgs,
                           [&](const Parcel& reply) {
                               const hidl_string* descriptor = nullptr;
                               // readFromParcel() has checked the terminating NUL by the time it
                               // returns OK, so the callback can use the descriptor as a C string.
                               if (::android::hardware::readFromParcel(&descriptor, reply) == OK) {
                                   _hidl_cb(*descriptor);
                               }
                           });
}

Return<void> BpHwBase::_hidl_getHashChain(Interface* self, Instrumentor*,
                                          getHashChain_cb _hidl_cb) {
    return callWithResults(self, IBase::descriptor, TRANSACTION_getHashChain, noArgs,
                           [&](const Parcel& reply) {
                               const hidl_vec<Digest>* chain = nullptr;
                               // Succeeds only if the whole vector of digests is in the reply; the
                               // callback never sees a partial chain.
                               if (::android::hardware::readFromParcel(&chain, reply) == OK) {
                                   _hidl_cb(*chain);
                               }
                           });
}

Return<void> BpHwBase::_hidl_setHALInstrumentation(Interface* self, Instrumentor*) {
    // Sent oneway, so the caller does not wait for the remote side to finish and does not learn
    // how the implementation fared.
    return callForValue(self, IBase::descriptor, TRANSACTION_setHALInstrumentation,
                        ::android::hardware::IBinder::FLAG_ONEWAY, noArgs, noValue);
}

Return<void> BpHwBase::_hidl_ping(Interface* self, Instrumentor*) {
    // Flags of 0 make this a two-way call. That is the point of it: a oneway ping would return
    // without any answer from the remote process.
    return callForValue(self, IBase::descriptor, TRANSACTION_ping, 0, noArgs, noValue);
}

Return<void> BpHwBase::_hidl_getDebugInfo(Interface* self, Instrumentor*,
                                          getDebugInfo_cb _hidl_cb) {
    return callWithResults(self, IBase::descriptor, TRANSACTION_getDebugInfo, noArgs,
                           [&](const Parcel& reply) {
                               size_t handle = 0;
                               const void* info = nullptr;
                               // A buffer of any other size is refused, so the cast below covers
                               // exactly one DebugInfo. The struct is read in place and is valid
                               // only during the callback.
                               if (reply.readBuffer(sizeof(DebugInfo), &handle, &info) == OK) {
                                   _hidl_cb(*static_cast<const DebugInfo*>(info));
                               }
                           });
}

Return<void> BpHwBase::_hidl_notifySyspropsChanged(Interface* self, Instrumentor*) {
    // Oneway as well, so a notifier with many services to tell is not held up by a slow one.
    return callForValue(self, IBase::descriptor, TRANSACTION_notifySyspropsChanged,
                        ::android::hardware::IBinder::FLAG_ONEWAY, noArgs, noValue);
}

Return<void> BpHwBase::interfaceChain(interfaceChain_cb _hidl_cb) {
    // The proxy is passed twice because it plays both parts, the interface to call through and the
    // instrumentor.
    return _hidl_interfaceChain(this, this, _hidl_cb);
}

Return<void> BpHwBase::debug(const hidl_handle& fd, const hidl_vec<hidl_string>& options) {
    return _hidl_debug(this, this, fd, options);
}

Return<void> BpHwBase::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {
    return _hidl_interfaceDescriptor(this, this, _hidl_cb);
}

Return<void> BpHwBase::getHashChain(getHashChain_cb _hidl_cb) {
    return _hidl_getHashChain(this, this, _hidl_cb);
}

Return<void> BpHwBase::setHALInstrumentation() {
    return _hidl_setHALInstrumentation(this, this);
}

Return<bool> BpHwBase::linkToDeath(const sp<::android::hardware::hidl_death_recipient>& recipient,
                                   uint64_t cookie) {
    // The proxy passes itself as the base object, which is what serviceDied() later receives
    // together with the cookie, so a recipient linked to several services can tell which one died.
    return _hidl_mDeathRecipients.link(remote(), recipient, cookie, this);
}

Return<void> BpHwBase::ping() {
    return _hidl_ping(this, this);
}

Return<void> BpHwBase::getDebugInfo(getDebugInfo_cb _hidl_cb) {
    return _hidl_getDebugInfo(this, this, _hidl_cb);
}

Return<void> BpHwBase::notifySyspropsChanged() {
    return _hidl_notifySyspropsChanged(this, this);
}

Return<bool> BpHwBase::unlinkToDeath(
        const sp<::android::hardware::hidl_death_recipient>& recipient) {
    // No cookie is taken: the recipient object alone picks the link to remove, and the result is
    // false when none matches.
    return _hidl_mDeathRecipients.unlink(remote(), recipient);
}

void BpHwBase::onLastStrongRef(const void* id) {
    // Drops the adapters as soon as the last strong reference goes, while the list and its mutex
    // are still alive, and only then lets the base class do its part.
    _hidl_mDeathRecipients.clear();
    BpHwRefBase::onLastStrongRef(id);
}

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android
