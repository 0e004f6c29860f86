// Local hwbinder objects, the base of proxies, and the interface-to-binder link.
#include <hwbinder/Binder.h>
#include <hwbinder/IInterface.h>
#include <hwbinder/Parcel.h>

namespace android {
namespace hardware {

// Gives binders served in this process a common dispatch path, and lets an interface object name
// the binder that stands for it. transact() on a local object passes the call to the stub's
// onTransact() and sees that the callback of a two-way caller gets the reply, whether or not the
// handler handed it over itself. A proxy keeps its remote binder in BpHwRefBase, and asBinder()
// reaches it through the virtual onAsBinder().
IBinder::IBinder() = default;
IBinder::~IBinder() = default;

BHwBinder* IBinder::localBinder() {
    return nullptr;
}

BpHwBinder* IBinder::remoteBinder() {
    return nullptr;
}

BHwBinder::BHwBinder() = default;
BHwBinder::~BHwBinder() = default;

status_t BHwBinder::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                             TransactCallback callback) {
    data.setDataPosition(0);
    bool oneway = (flags & FLAG_ONEWAY) != 0;
    bool replied = false;
    // The wrapper notes that the handler handed over its reply, so that the fallback below does
    // not deliver it a second time, and rewinds the parcel so that the receiver reads from the
    // first word. A oneway call skips the callback.
    status_t err = onTransact(code, data, reply, flags, [&](Parcel& replyParcel) {
        replied = true;
        replyParcel.setDataPosition(0);
        if (!oneway && callback) callback(replyParcel);
    });
    // A handler that returned without handing over its reply still has one to give.
    if (!oneway && !replied && err == OK && reply != nullptr) {
        reply->setDataPosition(0);
        if (callback) callback(*reply);
    }
    if (reply != nullptr) reply->setDataPosition(0);
    return err;
}

status_t BHwBinder::onTransact(uint32_t, const Parcel&, Parcel*, uint32_t, TransactCallback) {
    return UNKNOWN_TRANSACTION;
}

status_t BHwBinder::linkToDeath(const sp<DeathRecipient>&, void*, uint32_t) {
    return INVALID_OPERATION;
}

status_t BHwBinder::unlinkToDeath(const wp<DeathRecipient>&, void*, uint32_t,
                                  wp<DeathRecipient>*) {
    return INVALID_OPERATION;
}

BHwBinder* BHwBinder::localBinder() {
    return this;
}

BpHwRefBase::BpHwRefBase(const sp<IBinder>& remote) : mRemote(remote) {}
BpHwRefBase::~BpHwRefBase() = default;
void BpHwRefBase::onFirstRef() {}
void BpHwRefBase::onLastStrongRef(const void*) {}

IInterface::IInterface() = default;
IInterface::~IInterface() = default;

sp<IBinder> IInterface::asBinder(const IInterface* iface) {
    if (iface == nullptr) return nullptr;
    return const_cast<IInterface*>(iface)->onAsBinder();
}

sp<IBinder> IInterface::asBinder(const sp<IInterface>& iface) {
    return asBinder(iface.get());
}

}  // namespace hardware
}  // namespace android
