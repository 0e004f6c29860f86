// The link between an interface object and its binder: a proxy answers with its remote binder.
#pragma once

#include <hwbinder/Binder.h>

namespace android {
namespace hardware {

class IInterface : public virtual RefBase {
public:
    IInterface();
    static sp<IBinder> asBinder(const IInterface* iface);
    static sp<IBinder> asBinder(const sp<IInterface>& iface);

protected:
    ~IInterface() override;
    virtual IBinder* onAsBinder() = 0;
};

// The base of every proxy: the interface class, IInterface, and the holder of the remote binder.
template <typename INTERFACE>
class BpInterface : public INTERFACE, public IInterface, public BpHwRefBase {
public:
    explicit BpInterface(const sp<IBinder>& remote) : BpHwRefBase(remote) {}

protected:
    IBinder* onAsBinder() override { return remote(); }
};

}  // namespace hardware
}  // namespace android
