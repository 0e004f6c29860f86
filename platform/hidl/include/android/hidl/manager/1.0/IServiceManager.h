// The hardware service manager: services by (descriptor, instance name), registration
// notifications, and the listing lshal shows.
#pragma once

#include <functional>

#include <android/hidl/base/1.0/IBase.h>
#include <android/hidl/manager/1.0/IServiceNotification.h>

namespace android {
namespace hidl {
namespace manager {
namespace V1_0 {

struct IServiceManager : public ::android::hidl::base::V1_0::IBase {
    static const char* descriptor;

    template <typename T>
    using Return = ::android::hardware::Return<T>;
    using hidl_string = ::android::hardware::hidl_string;
    template <typename T>
    using hidl_vec = ::android::hardware::hidl_vec<T>;

    struct InstanceDebugInfo {
        hidl_string interfaceName;
        hidl_string instanceName;
        int32_t pid = 0;
        uint32_t pad = 0;
    };

    // The service registered as (fqName, name); null when there is none.
    virtual Return<sp<::android::hidl::base::V1_0::IBase>> get(const hidl_string& fqName,
                                                               const hidl_string& name) = 0;
    // Registers the service under every descriptor of its interface chain.
    virtual Return<bool> add(const hidl_string& name,
                             const sp<::android::hidl::base::V1_0::IBase>& service) = 0;

    using list_cb = std::function<void(const hidl_vec<hidl_string>& fqInstanceNames)>;
    // "descriptor/instance" of every registration.
    virtual Return<void> list(list_cb _hidl_cb) = 0;

    // Notifies now for a registration already there (preexisting), and for every later one.
    virtual Return<bool> registerForNotifications(const hidl_string& fqName,
                                                  const hidl_string& name,
                                                  const sp<IServiceNotification>& callback) = 0;

    // Ends a registration of the callback for (fqName, name); false when there was none.
    virtual Return<bool> unregisterForNotifications(const hidl_string& fqName,
                                                    const hidl_string& name,
                                                    const sp<IServiceNotification>& callback) = 0;

    using debugDump_cb = std::function<void(const hidl_vec<InstanceDebugInfo>& info)>;
    virtual Return<void> debugDump(debugDump_cb _hidl_cb) = 0;

    Return<void> interfaceChain(interfaceChain_cb _hidl_cb) override;
    Return<void> interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) override;
};
static_assert(sizeof(IServiceManager::InstanceDebugInfo) == 40, "two string headers and the pid");

}  // namespace V1_0
}  // namespace manager
}  // namespace hidl
}  // namespace android
