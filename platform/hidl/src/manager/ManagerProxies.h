// Proxies and stubs of the service manager and the registration notification, and their codes.
#pragma once

#include <android/hidl/base/1.0/BnHwBase.h>
#include <android/hidl/base/1.0/BpHwBase.h>
#include <android/hidl/manager/1.0/BnHwServiceManager.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <android/hidl/manager/1.0/IServiceNotification.h>
#include <hwbinder/IInterface.h>

namespace android {
namespace hidl {
namespace manager {
namespace V1_0 {

// Carries service manager calls and registration notices across binder. A proxy method writes its
// arguments into a parcel and sends it under one of these codes; the stub at the other end
// switches on the same code, reads the arguments back and calls the implementation it holds. Both
// ends therefore have to agree on the numbers, and changing one breaks peers built with the old
// value. The notification runs the opposite way to the manager calls: the client hosts its stub
// and the manager holds its proxy.
enum ManagerTransaction : uint32_t {
    TRANSACTION_get = 1,
    TRANSACTION_add = 2,
    TRANSACTION_list = 3,
    TRANSACTION_registerForNotifications = 4,
    TRANSACTION_debugDump = 5,
    // The manager's stub uses this as the upper bound of its own codes, so a code added after it
    // must move the range check in onTransact too.
    TRANSACTION_unregisterForNotifications = 6,
};

enum NotificationTransaction : uint32_t {
    // Shares the number 1 with TRANSACTION_get. The two do not clash, since they go to different
    // binders and each request carries its own interface token.
    TRANSACTION_onRegistration = 1,
};

class BpHwServiceManager : public ::android::hardware::BpInterface<IServiceManager> {
public:
    explicit BpHwServiceManager(const sp<::android::hardware::IBinder>& remote)
        : BpInterface<IServiceManager>(remote) {}
    bool isRemote() const override { return true; }

    Return<sp<::android::hidl::base::V1_0::IBase>> get(const hidl_string& fqName,
                                                       const hidl_string& name) override;
    Return<bool> add(const hidl_string& name,
                     const sp<::android::hidl::base::V1_0::IBase>& service) override;
    Return<void> list(list_cb _hidl_cb) override;
    Return<bool> registerForNotifications(const hidl_string& fqName, const hidl_string& name,
                                          const sp<IServiceNotification>& callback) override;
    Return<bool> unregisterForNotifications(const hidl_string& fqName, const hidl_string& name,
                                            const sp<IServiceNotification>& callback) override;
    Return<void> debugDump(debugDump_cb _hidl_cb) override;
    // The identity calls and ping go through the shared base proxy, with no code from
    // ManagerTransaction.
    Return<void> interfaceChain(interfaceChain_cb _hidl_cb) override;
    Return<void> interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) override;
    Return<void> ping() override;
};

class BpHwServiceNotification : public ::android::hardware::BpInterface<IServiceNotification> {
public:
    explicit BpHwServiceNotification(const sp<::android::hardware::IBinder>& remote)
        : BpInterface<IServiceNotification>(remote) {}
    bool isRemote() const override { return true; }

    ::android::hardware::Return<void> onRegistration(const ::android::hardware::hidl_string& fqName,
                                                     const ::android::hardware::hidl_string& name,
                                                     bool preexisting) override;
};

class BnHwServiceNotification : public ::android::hidl::base::V1_0::BnHwBase {
public:
    explicit BnHwServiceNotification(const sp<IServiceNotification>& impl);
    ::android::status_t onTransact(uint32_t code, const ::android::hardware::Parcel& data,
                                   ::android::hardware::Parcel* reply, uint32_t flags,
                                   TransactCallback callback) override;

private:
    // A strong reference, so the implementation lives at least as long as its stub.
    sp<IServiceNotification> mImpl;
};

}  // namespace V1_0
}  // namespace manager
}  // namespace hidl
}  // namespace android
