// The member lists that the proxy, stub and wrapper of each interface share, as macros over the
// operation tables, so that the nine classes of the package are declared alike.
#pragma once


#include <android/hidl/base/1.0/BnHwBase.h>
#include <android/hidl/base/1.0/BpHwBase.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlTransportSupport.h>
#include <hidl/TaskRunner.h>
#include <hwbinder/IBinder.h>
#include <hwbinder/Parcel.h>

#include <hidl_package/base_operations.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/family.h>

// Builds the proxy, stub and passthrough wrapper declarations of an interface from its operation
// table. Each class macro receives the table as TABLE and applies a row macro to it, so a row
// becomes a static and an override in the proxy, a handler in the stub and an override in the
// wrapper. A new row therefore needs a definition for each of these. The macros use names such as
// sp, Return and IBase unqualified, so they must be expanded where the package's V1_0 namespace
// makes them visible.
#define TVHAL_IBASE_OVERRIDES HIDL_PACKAGE_IBASE_OVERRIDES

// The static marshalling function of one row, taking the proxy as interface and instrumentor.
#define TVHAL_PROXY_STATIC(code, name, nargs, args, kind, nres, results)                          \
    static TVHAL_RETURN(kind) _hidl_##name(                                                       \
            ::android::hardware::IInterface* _hidl_this,                                          \
            ::android::hardware::details::HidlInstrumentor* _hidl_this_instrumentor               \
                    TVHAL_COMMA_SIGNATURE(name, nargs, args, kind));

// TABLE is expanded twice: first for the statics, which get the proxy as a parameter because they
// have no this, then for the public overrides. Row 2 of the callback table, for example, gives a
// static _hidl_notifyCallback with the two leading pointers and then a1, a2 and a3, and an
// override notifyCallback with a1 to a3 only; both return Return<void>, since Oneway takes the
// default of ReturnOf. The name_cb types are found through Interface, which BpInterface inherits.
#define TVHAL_PROXY_CLASS(Proxy, Interface, TABLE)                                                \
    struct Proxy : public ::android::hardware::BpInterface<Interface>,                            \
                   public ::android::hardware::details::HidlInstrumentor {                        \
        explicit Proxy(const sp<::android::hardware::IBinder>& _hidl_impl);                      \
        bool isRemote() const override { return true; }                                          \
        TVHAL_IBASE_OVERRIDES                                                                      \
        TABLE(TVHAL_PROXY_STATIC)                                                                  \
        TABLE(TVHAL_DECLARE_OVERRIDE)                                                              \
        void onLastStrongRef(const void* id) override;                                            \
                                                                                                   \
    private:                                                                                       \
        ::android::hardware::details::ProxyDeathRecipients _hidl_mDeathRecipients;                \
    };

// The per-operation handler of one row.
#define TVHAL_STUB_STATIC(code, name, ...)                                                        \
    static ::android::status_t _hidl_##name(                                                      \
            ::android::hidl::base::V1_0::BnHwBase* _hidl_this,                                    \
            const ::android::hardware::Parcel& _hidl_data, ::android::hardware::Parcel* _hidl_reply, \
            ::android::hardware::IBinder::TransactCallback _hidl_cb);

// The stub derives from BnHwBase and not from Interface, so it holds the implementation instead of
// being one, and its strong reference keeps that object alive as long as the stub. Every handler
// has the transport's fixed signature whatever the row's arguments are, which is why
// TVHAL_STUB_STATIC ignores everything after the name. Handlers are static and receive the stub as
// its base type.
#define TVHAL_STUB_CLASS(Stub, Interface, TABLE)                                                  \
    struct Stub : public ::android::hidl::base::V1_0::BnHwBase {                                  \
        explicit Stub(const sp<Interface>& _hidl_impl);                                           \
        ~Stub() override;                                                                          \
        ::android::status_t onTransact(uint32_t _hidl_code,                                       \
                                       const ::android::hardware::Parcel& _hidl_data,             \
                                       ::android::hardware::Parcel* _hidl_reply,                  \
                                       uint32_t _hidl_flags,                                      \
                                       TransactCallback _hidl_cb) override;                       \
        TABLE(TVHAL_STUB_STATIC)                                                                   \
        Return<void> ping();                                                                       \
        Return<void> getDebugInfo(IBase::getDebugInfo_cb _hidl_cb);                                \
        sp<Interface> getImpl() { return _hidl_mImpl; }                                            \
                                                                                                   \
    private:                                                                                       \
        sp<Interface> _hidl_mImpl;                                                                 \
    };

// Unlike the stub, the wrapper is itself an Interface, so callers in the same process can use it
// in place of the implementation. Members are destroyed in reverse order, so mOnewayQueue goes
// before mImpl and the implementation is still referenced while the queue is torn down; keep them
// in this order.
#define TVHAL_PASSTHROUGH_CLASS(Wrapper, Interface, TABLE)                                        \
    struct Wrapper : Interface, ::android::hardware::details::HidlInstrumentor {                  \
        explicit Wrapper(const sp<Interface> impl);                                               \
        TVHAL_IBASE_OVERRIDES                                                                      \
        TABLE(TVHAL_DECLARE_OVERRIDE)                                                              \
                                                                                                   \
    private:                                                                                       \
        const sp<Interface> mImpl;                                                                 \
        ::hidl_package::OnewayQueue mOnewayQueue;                                                                  \
    };
