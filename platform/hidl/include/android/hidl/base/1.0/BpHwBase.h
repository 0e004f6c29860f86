// The proxy of the base interface, and the marshalling of the base transactions that every
// interface's proxy sends through its static _hidl_ functions.
#pragma once

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlSupport.h>
#include <hwbinder/IInterface.h>

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {

// Stands in for an IBase object reached through a binder, turning its virtual methods into
// transactions. The marshalling sits in static functions that take the hwbinder interface and the
// instrumentor as arguments, so a proxy that does not derive from this class can use them too.
// Death links are the exception: they have no static counterpart and rest on a list of adapters
// that each proxy owns.
class BpHwBase : public ::android::hardware::BpInterface<IBase>,
                 public ::android::hardware::details::HidlInstrumentor {
public:
    // fromBinder constructs a proxy this way for a remote binder, and also for a local binder that
    // is no HIDL stub.
    explicit BpHwBase(const ::android::sp<::android::hardware::IBinder>& remote);

    using Pure = IBase;

    // Overrides the false of IBase; wrapPassthroughInternal hands remote objects back unwrapped.
    bool isRemote() const override { return true; }

    using Interface = ::android::hardware::IInterface;
    using Instrumentor = ::android::hardware::details::HidlInstrumentor;
    using hidl_string = ::android::hardware::hidl_string;
    template <typename T>
    using hidl_vec = ::android::hardware::hidl_vec<T>;
    template <typename T>
    using Return = ::android::hardware::Return<T>;

    static Return<void> _hidl_interfaceChain(Interface* self, Instrumentor* instrumentor,
                                             interfaceChain_cb _hidl_cb);
    static Return<void> _hidl_debug(Interface* self, Instrumentor* instrumentor,
                                    const ::android::hardware::hidl_handle& fd,
                                    const hidl_vec<hidl_string>& options);
    static Return<void> _hidl_interfaceDescriptor(Interface* self, Instrumentor* instrumentor,
                                                  interfaceDescriptor_cb _hidl_cb);
    static Return<void> _hidl_getHashChain(Interface* self, Instrumentor* instrumentor,
                                           getHashChain_cb _hidl_cb);
    static Return<void> _hidl_setHALInstrumentation(Interface* self, Instrumentor* instrumentor);
    static Return<void> _hidl_ping(Interface* self, Instrumentor* instrumentor);
    // The result is a flat DebugInfo of 24 bytes (4 + 4 + 8 + 4 + 4, padding included), filled in
    // by the stub rather than by the implementation.
    static Return<void> _hidl_getDebugInfo(Interface* self, Instrumentor* instrumentor,
                                           getDebugInfo_cb _hidl_cb);
    static Return<void> _hidl_notifySyspropsChanged(Interface* self, Instrumentor* instrumentor);

    Return<void> interfaceChain(interfaceChain_cb _hidl_cb) override;
    Return<void> debug(const ::android::hardware::hidl_handle& fd,
                       const hidl_vec<hidl_string>& options) override;
    Return<void> interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) override;
    Return<void> getHashChain(getHashChain_cb _hidl_cb) override;
    Return<void> setHALInstrumentation() override;
    // Linking one recipient twice gives two adapters, each with its own cookie. An adapter holds
    // the recipient only weakly, so the caller must keep it alive to be told of the death.
    Return<bool> linkToDeath(const ::android::sp<::android::hardware::hidl_death_recipient>& recipient,
                             uint64_t cookie) override;
    Return<void> ping() override;
    Return<void> getDebugInfo(getDebugInfo_cb _hidl_cb) override;
    Return<void> notifySyspropsChanged() override;
    // The search runs from the newest adapter, so after two links of one recipient the later one
    // is found first.
    Return<bool> unlinkToDeath(
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient) override;

protected:
    // RefBase calls this when the last strong reference goes, which can be before destruction if
    // weak references remain.
    void onLastStrongRef(const void* id) override;

private:
    ::android::hardware::details::ProxyDeathRecipients _hidl_mDeathRecipients;
};

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android
