// The statics every interface class of a package has, written once over the interface and its
// proxy: casting, lookup through the hardware service manager, registration notices, and the
// load-time entries of the stub and wrapper factories.
#pragma once

#include <string>

#include <android/hidl/base/1.0/IBase.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <android/hidl/manager/1.0/IServiceNotification.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/ServiceManagement.h>
#include <hidl/Static.h>

namespace hidl_package {

template <class I, class Bp>
struct InterfaceStatics {
    using IBase = ::android::hidl::base::V1_0::IBase;

    // Null (or, with `emitError`, the failed Status) unless the chain holds I's descriptor.
    static ::android::hardware::Return<::android::sp<I>> castFrom(const ::android::sp<IBase>& parent,
                                                                  bool emitError) {
        if (parent == nullptr) return ::android::sp<I>();
        ::android::hardware::Return<bool> canCast =
                ::android::hardware::details::canCastInterface(parent.get(), I::descriptor, emitError);
        if (!canCast.isOk()) {
            if (emitError) return ::android::hardware::Return<::android::sp<I>>(canCast.getStatus());
            return ::android::sp<I>();
        }
        if (!static_cast<bool>(canCast)) return ::android::sp<I>();
        if (parent->isRemote()) {
            return ::android::sp<I>(new Bp(::android::hardware::getOrCreateCachedBinder(parent.get())));
        }
        return ::android::sp<I>(static_cast<I*>(parent.get()));
    }

    // A remote answer becomes a new proxy over the runtime's binder for it; a local one is cast.
    static ::android::sp<I> lookUp(const std::string& name, bool retry, bool getStub) {
        ::android::sp<IBase> base =
                ::android::hardware::details::getRawServiceInternal(I::descriptor, name, retry, getStub);
        if (base == nullptr) return nullptr;
        if (base->isRemote()) {
            return new Bp(::android::hardware::getOrCreateCachedBinder(base.get()));
        }
        return castFrom(base, false);
    }

    static bool registerForNotifications(
            const std::string& name,
            const ::android::sp<::android::hidl::manager::V1_0::IServiceNotification>& notification) {
        auto manager = ::android::hardware::defaultServiceManager();
        if (manager == nullptr) return false;
        ::android::hardware::Return<bool> registered =
                manager->registerForNotifications(I::descriptor, name, notification);
        return registered.isOk() && static_cast<bool>(registered);
    }
};

// Enters, under I's descriptor, a stub factory (Bn) and a wrapper factory (Bs).
template <class I, class Bn, class Bs>
void registerFactories() {
    ::android::hardware::details::getBnConstructorMap().set(
            I::descriptor, [](void* implementation) -> ::android::sp<::android::hardware::IBinder> {
                return new Bn(static_cast<I*>(implementation));
            });
    ::android::hardware::details::getBsConstructorMap().set(
            I::descriptor,
            [](void* implementation) -> ::android::sp<::android::hidl::base::V1_0::IBase> {
                return new Bs(static_cast<I*>(implementation));
            });
}

template <class I>
void unregisterFactories() {
    ::android::hardware::details::getBnConstructorMap().erase(I::descriptor);
    ::android::hardware::details::getBsConstructorMap().erase(I::descriptor);
}

}  // namespace hidl_package
