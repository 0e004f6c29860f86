// The stub of the hardware service manager, served by the hwservicemanager program.
#pragma once

#include <android/hidl/base/1.0/BnHwBase.h>
#include <android/hidl/manager/1.0/IServiceManager.h>

namespace android {
namespace hidl {
namespace manager {
namespace V1_0 {

class BnHwServiceManager : public ::android::hidl::base::V1_0::BnHwBase {
public:
    explicit BnHwServiceManager(const sp<IServiceManager>& impl);
    ::android::status_t onTransact(uint32_t code, const ::android::hardware::Parcel& data,
                                   ::android::hardware::Parcel* reply, uint32_t flags,
                                   TransactCallback callback) override;

private:
    sp<IServiceManager> mImpl;
};

}  // namespace V1_0
}  // namespace manager
}  // namespace hidl
}  // namespace android
