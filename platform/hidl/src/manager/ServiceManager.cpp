// The service manager and notification interfaces: identity, proxies and stubs.
#define LOG_TAG "hwservicemanager"

#include "ManagerProxies.h"

#include <hidl/HidlBinderSupport.h>
#include <hwbinder/ProcessState.h>
#include <log/log.h>

#include "../ProxyCall.h"

namespace android {
namespace hidl {
namespace manager {
namespace V1_0 {

using ::android::hardware::fromBinder;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::IBinder;
using ::android::hardware::Parcel;
using ::android::hardware::ProcessState;
using ::android::hardware::readFromParcel;
using ::android::hardware::Return;
using ::android::hardware::Status;
using ::android::hardware::Void;
using ::android::hardware::writeToParcel;
using ::android::hardware::details::callForValue;
using ::android::hardware::details::callWithResults;
using ::android::hardware::details::getOrCreateCachedBinder;
using ::android::hardware::details::noArgs;
using ::android::hidl::base::V1_0::BnHwBase;
using ::android::hidl::base::V1_0::BpHwBase;
using ::android::hidl::base::V1_0::IBase;

// Implements both ends of the service manager and notification interfaces. A proxy method marshals
// its arguments with the small write helpers, sends them under the interface descriptor, and
// unmarshals the result in a lambda that receives the reply. The stub checks the descriptor, reads
// the arguments in the same order, calls the implementation and answers with a status followed by
// the result. The order of fields is thus a contract between two functions in this file, and a
// change to one needs the same change in the other. A function run at load time registers the stub
// factory of the notification, which clients need to send their callbacks.
const char* IServiceManager::descriptor = "android.hidl.manager@1.0::IServiceManager";
const char* IServiceNotification::descriptor = "android.hidl.manager@1.0::IServiceNotification";

// Lists the most derived interface first and the base last. The vector is a temporary that ends
// with the callback, so a receiver that wants to keep the names must copy them.
Return<void> IServiceManager::interfaceChain(interfaceChain_cb _hidl_cb) {
    _hidl_cb({descriptor, IBase::descriptor});
    return Void();
}
Return<void> IServiceManager::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {
    _hidl_cb(descriptor);
    return Void();
}
// BpHwServiceNotification declares no override of this, whereas BpHwServiceManager overrides its
// counterpart and asks the remote side.
Return<void> IServiceNotification::interfaceChain(interfaceChain_cb _hidl_cb) {
    _hidl_cb({descriptor, IBase::descriptor});
    return Void();
}
Return<void> IServiceNotification::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {
    _hidl_cb(descriptor);
    return Void();
}

namespace {

// Takes pointers so that the list refers to the caller's strings without copying them. It stops at
// the first failure and leaves the strings already written in the parcel, so after an error the
// parcel is incomplete.
status_t writeStrings(Parcel& data, std::initializer_list<const hidl_string*> strings) {
    for (const hidl_string* s : strings) {
        status_t err = writeToParcel(*s, &data);
        if (err != OK) return err;
    }
    return OK;
}

// An interface object as a binder; a local one without a stub factory cannot be sent.
status_t writeInterface(Parcel& data, IBase* object) {
    // Null is a valid value here, for example the result of a lookup that found nothing, and it
    // travels as a null binder.
    if (object == nullptr) return data.writeStrongBinder(nullptr);
    // A missing binder for a non-null object becomes an error, so the receiver cannot mistake it
    // for a null object.
    sp<IBinder> binder = getOrCreateCachedBinder(object);
    return binder == nullptr ? UNKNOWN_ERROR : data.writeStrongBinder(binder);
}

// vec<InstanceDebugInfo>: header, element storage, then each element's two strings.
status_t writeDebugInfo(const hidl_vec<IServiceManager::InstanceDebugInfo>& info, Parcel* reply) {
    size_t handle = 0;
    size_t storage = 0;
    // Writes the raw bytes of the vector header. The handle it yields names that buffer as the
    // parent of the element storage, which is attached at offset 0.
    status_t err = reply->writeBuffer(&info, sizeof(info), &handle);
    if (err == OK) err = ::android::hardware::writeEmbeddedToParcel(info, reply, handle, 0, &storage);
    // Testing err first ends the loop at the first failed write. An empty vector skips the loop
    // and sends just header and storage.
    for (size_t i = 0; err == OK && i < info.size(); ++i) {
        // Byte offset of element i within the storage buffer; the strings are attached to the
        // storage at offsets counted from here.
        size_t at = i * sizeof(IServiceManager::InstanceDebugInfo);
        err = ::android::hardware::writeEmbeddedToParcel(info[i].interfaceName, reply, storage, at);
        if (err == OK) {
            // The second string sits 16 bytes into the element, straight after the 16 bytes of
            // interfaceName. Reordering the fields of InstanceDebugInfo would break this offset
            // and the matching one in readDebugInfo.
            err = ::android::hardware::writeEmbeddedToParcel(info[i].instanceName, reply, storage,
                                                             at + 16);
        }
    }
    return err;
}

// Reads in the order writeDebugInfo writes. The result is not a copy but a pointer to the header
// held by the reply, so it must not be used once the reply is gone.
status_t readDebugInfo(const Parcel& reply, const hidl_vec<IServiceManager::InstanceDebugInfo>** out) {
    size_t handle = 0;
    size_t storage = 0;
    const void* header = nullptr;
    // The size has to match that of the buffer sent, so the cast below works on a complete header.
    status_t err = reply.readBuffer(sizeof(hidl_vec<IServiceManager::InstanceDebugInfo>), &handle, &header);
    if (err != OK) return err;
    const auto* info = static_cast<const hidl_vec<IServiceManager::InstanceDebugInfo>*>(header);
    err = ::android::hardware::readEmbeddedFromParcel(*info, reply, handle, 0, &storage);
    // The elements are looked at after the storage has been read successfully; err comes first in
    // the condition so that a failed read does not touch them.
    for (size_t i = 0; err == OK && i < info->size(); ++i) {
        size_t at = i * sizeof(IServiceManager::InstanceDebugInfo);
        err = ::android::hardware::readEmbeddedFromParcel((*info)[i].interfaceName, reply, storage, at);
        if (err == OK) {
            err = ::android::hardware::readEmbeddedFromParcel((*info)[i].instanceName, reply,
                                                              storage, at + 16);
        }
    }
    // The caller's pointer is set once all the strings have been read too, and stays untouched on
    // an error.
    if (err == OK) *out = info;
    return err;
}

}  // namespace

// ---- proxy of the service manager ----

Return<sp<IBase>> BpHwServiceManager::get(const hidl_string& fqName, const hidl_string& name) {
    // Filled in by the reply lambda. It stays null when the manager answers with a null binder.
    sp<IBase> service;
    Status status = callForValue(
            this, descriptor, TRANSACTION_get, 0,
            [&](Parcel& data) { return writeStrings(data, {&fqName, &name}); },
            [&](const Parcel& reply) {
                sp<IBinder> binder;
                status_t err = reply.readNullableStrongBinder(&binder);
                // A binder from another process becomes a BpHwBase proxy, while one whose object
                // lives in this process gives back that object. Either way the caller holds an
                // IBase and still has to cast it to the interface it wants.
                if (err == OK) service = fromBinder<IBase, BpHwBase, BnHwBase>(binder);
                return err;
            });
    // A failed call is returned as its status, which lets the caller tell it from a lookup that
    // worked and found nothing.
    if (!status.isOk()) return status;
    return service;
}

Return<bool> BpHwServiceManager::add(const hidl_string& name, const sp<IBase>& service) {
    bool added = false;
    Status status = callForValue(
            this, descriptor, TRANSACTION_add, 0,
            [&](Parcel& data) {
                status_t err = writeToParcel(name, &data);
                // The binder follows the name because the stub reads them in that order.
                return err != OK ? err : writeInterface(data, service.get());
            },
            [&](const Parcel& reply) { return reply.readBool(&added); });
    // The manager calls back into the service, on this process's pool.
    ProcessState::self()->startThreadPool();
    // The pool has been started by now whether or not the call succeeded.
    if (!status.isOk()) return status;
    return added;
}

Return<void> BpHwServiceManager::list(list_cb _hidl_cb) {
    return callWithResults(this, descriptor, TRANSACTION_list, noArgs, [&](const Parcel& reply) {
        const hidl_vec<hidl_string>* names = nullptr;
        // The names belong to the reply, so the callback runs inside this lambda while the reply
        // is still there. An unreadable list leads to no callback.
        if (readFromParcel(&names, reply) == OK) _hidl_cb(*names);
    });
}

namespace {

// A watch begun or ended: the descriptor, the instance and the callback in, a bool out.
Return<bool> callForWatch(BpHwServiceManager* self, uint32_t code, const hidl_string& fqName,
                          const hidl_string& name, const sp<IServiceNotification>& callback) {
    // Beginning and ending a watch share one argument layout and differ in the code alone, so the
    // stub can read both in one case.
    bool done = false;
    Status status = callForValue(
            self, IServiceManager::descriptor, code, 0,
            [&](Parcel& data) {
                status_t err = writeStrings(data, {&fqName, &name});
                return err != OK ? err : writeInterface(data, callback.get());
            },
            [&](const Parcel& reply) { return reply.readBool(&done); });
    if (!status.isOk()) return status;
    return done;
}

}  // namespace

Return<bool> BpHwServiceManager::registerForNotifications(const hidl_string& fqName,
                                                          const hidl_string& name,
                                                          const sp<IServiceNotification>& callback) {
    // The result is kept in a local so the pool can be started before returning. A service that is
    // registered already causes a notice straight away, and this process needs a thread to receive
    // it.
    Return<bool> registered =
            callForWatch(this, TRANSACTION_registerForNotifications, fqName, name, callback);
    // The manager calls the callback back, on this process's pool.
    ProcessState::self()->startThreadPool();
    return registered;
}

Return<bool> BpHwServiceManager::unregisterForNotifications(
        const hidl_string& fqName, const hidl_string& name, const sp<IServiceNotification>& callback) {
    // Starts no pool, unlike the registration, as it asks for no further callbacks.
    return callForWatch(this, TRANSACTION_unregisterForNotifications, fqName, name, callback);
}

Return<void> BpHwServiceManager::debugDump(debugDump_cb _hidl_cb) {
    return callWithResults(this, descriptor, TRANSACTION_debugDump, noArgs,
                           [&](const Parcel& reply) {
                               const hidl_vec<InstanceDebugInfo>* info = nullptr;
                               // As in list, the data lives in the reply and the callback must
                               // finish with it before returning.
                               if (readDebugInfo(reply, &info) == OK) _hidl_cb(*info);
                           });
}

Return<void> BpHwServiceManager::interfaceChain(interfaceChain_cb _hidl_cb) {
    // Replaces the constant answer of IServiceManager, so a proxy reports what the remote object
    // says about itself.
    return BpHwBase::_hidl_interfaceChain(this, nullptr, _hidl_cb);
}

Return<void> BpHwServiceManager::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {
    return BpHwBase::_hidl_interfaceDescriptor(this, nullptr, _hidl_cb);
}

Return<void> BpHwServiceManager::ping() {
    return BpHwBase::_hidl_ping(this, nullptr);
}

// ---- stub of the service manager ----

BnHwServiceManager::BnHwServiceManager(const sp<IServiceManager>& impl)
    : BnHwBase(impl, "android.hidl.manager@1.0", "IServiceManager"), mImpl(impl) {}

namespace {

// Counterpart of writeStrings. The pointers it sets refer to data inside the parcel and last no
// longer than the transaction. After a failure the remaining ones are still null, so callers must
// check the error before they dereference.
status_t readStrings(const Parcel& data, std::initializer_list<const hidl_string**> strings) {
    for (const hidl_string** s : strings) {
        status_t err = readFromParcel(s, data);
        if (err != OK) return err;
    }
    return OK;
}

// Writes Status OK and the results, then hands the reply over.
template <typename WriteResults>
status_t replyWith(Parcel* reply, const BnHwBase::TransactCallback& callback,
                   WriteResults&& writeResults) {
    // The status goes first because the proxy's reply lambda starts at the result, behind it.
    status_t err = writeToParcel(Status::ok(), reply);
    if (err == OK) err = writeResults();
    // A reply that could not be written completely is not handed over. The callback may be empty,
    // and then the caller just finds the reply filled in.
    if (err == OK && callback) callback(*reply);
    return err;
}

}  // namespace

status_t BnHwServiceManager::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                        uint32_t flags, TransactCallback callback) {
    // Codes outside 1 to 6, such as those of ping or interfaceChain, go to the base stub. This has
    // to happen before the token check, since base operations carry the token of IBase and would
    // fail it.
    if (code < TRANSACTION_get || code > TRANSACTION_unregisterForNotifications) {
        return BnHwBase::onTransact(code, data, reply, flags, std::move(callback));
    }
    // The token stands before the arguments, so this check also moves the read position on to the
    // first of them.
    if (!data.enforceInterface(IServiceManager::descriptor)) return BAD_TYPE;
    const hidl_string* fqName = nullptr;
    const hidl_string* name = nullptr;
    sp<IBinder> binder;
    status_t err = OK;
    switch (code) {
        case TRANSACTION_get: {
            err = readStrings(data, {&fqName, &name});
            if (err != OK) return err;
            // The local reference keeps the service alive while the lambda below works with its
            // raw pointer.
            sp<IBase> service = mImpl->get(*fqName, *name);
            return replyWith(reply, callback, [&] { return writeInterface(*reply, service.get()); });
        }
        case TRANSACTION_add: {
            err = readStrings(data, {&name});
            // Accepts a null binder, so the implementation of add can be called with a null
            // service and has to deal with it.
            if (err == OK) err = data.readNullableStrongBinder(&binder);
            if (err != OK) return err;
            bool added = mImpl->add(*name, fromBinder<IBase, BpHwBase, BnHwBase>(binder));
            return replyWith(reply, callback, [&] { return reply->writeBool(added); });
        }
        case TRANSACTION_list: {
            status_t written = OK;
            // The names are valid during this callback, so the reply is written inside it and the
            // outcome is carried out through `written`.
            mImpl->list([&](const hidl_vec<hidl_string>& names) {
                written = replyWith(reply, callback, [&] { return writeToParcel(names, reply); });
            });
            return written;
        }
        case TRANSACTION_registerForNotifications:
        case TRANSACTION_unregisterForNotifications: {
            err = readStrings(data, {&fqName, &name});
            if (err == OK) err = data.readNullableStrongBinder(&binder);
            if (err != OK) return err;
            // The implementation may get a null reference here: from a null binder, or from a
            // local binder whose object is not an IServiceNotification.
            sp<IServiceNotification> notification =
                    fromBinder<IServiceNotification, BpHwServiceNotification, BnHwServiceNotification>(
                            binder);
            // The label pair above admits two codes, so anything other than registration means the
            // end of a watch.
            bool done = code == TRANSACTION_registerForNotifications
                                ? mImpl->registerForNotifications(*fqName, *name, notification)
                                : mImpl->unregisterForNotifications(*fqName, *name, notification);
            return replyWith(reply, callback, [&] { return reply->writeBool(done); });
        }
        case TRANSACTION_debugDump: {
            status_t written = OK;
            mImpl->debugDump([&](const hidl_vec<IServiceManager::InstanceDebugInfo>& info) {
                written = replyWith(reply, callback, [&] { return writeDebugInfo(info, reply); });
            });
            return written;
        }
    }
    // All six codes that pass the range check have a case that returns, so this is reached only if
    // the range grows without a new case.
    return UNKNOWN_TRANSACTION;
}

// ---- the notification ----

Return<void> BpHwServiceNotification::onRegistration(const hidl_string& fqName,
                                                     const hidl_string& name, bool preexisting) {
    // Sent one-way: the manager does not wait for the watcher to handle the notice, and the
    // returned status says nothing about what the watcher did with it.
    return callForValue(
            this, descriptor, TRANSACTION_onRegistration, IBinder::FLAG_ONEWAY,
            [&](Parcel& data) {
                status_t err = writeStrings(data, {&fqName, &name});
                return err != OK ? err : data.writeBool(preexisting);
            },
            ::android::hardware::details::noValue);
}

BnHwServiceNotification::BnHwServiceNotification(const sp<IServiceNotification>& impl)
    : BnHwBase(impl, "android.hidl.manager@1.0", "IServiceNotification"), mImpl(impl) {}

status_t BnHwServiceNotification::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                             uint32_t flags, TransactCallback callback) {
    // The notification has a single code of its own, and all others are left to the base stub.
    if (code != TRANSACTION_onRegistration) {
        return BnHwBase::onTransact(code, data, reply, flags, std::move(callback));
    }
    if (!data.enforceInterface(IServiceNotification::descriptor)) return BAD_TYPE;
    const hidl_string* fqName = nullptr;
    const hidl_string* name = nullptr;
    bool preexisting = false;
    status_t err = readStrings(data, {&fqName, &name});
    if (err == OK) err = data.readBool(&preexisting);
    // A single check covers the strings and the flag, because the flag is read only when the
    // strings were fine.
    if (err != OK) return err;
    Return<void> ret = mImpl->onRegistration(*fqName, *name, preexisting);
    // The proxy sends this call one-way, so a failure could not be reported back to it. The
    // process is ended instead.
    LOG_ALWAYS_FATAL_IF(!ret.isOk(), "onRegistration: implementation failed");
    // Writes a bare status and leaves `callback` alone, since a one-way call has no one waiting
    // for a reply.
    return writeToParcel(Status::ok(), reply);
}

namespace {

// The notification is sent by clients from their own processes, so its stub factory is known
// as soon as the runtime is loaded.
__attribute__((constructor)) void registerNotificationStub() {
    ::android::hardware::details::getBnConstructorMap().set(
            IServiceNotification::descriptor, [](void* iface) -> sp<IBinder> {
                // The cast from a void pointer adjusts no address, so the caller must pass the
                // IServiceNotification pointer itself.
                return new BnHwServiceNotification(static_cast<IServiceNotification*>(iface));
            });
}

}  // namespace

}  // namespace V1_0
}  // namespace manager
}  // namespace hidl
}  // namespace android
