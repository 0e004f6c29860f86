// The stub of the base interface: serves the base transactions for every interface's stub.
#pragma once

#include <string>

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlSupport.h>
#include <hwbinder/Binder.h>
#include <hwbinder/Parcel.h>

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {

class BnHwBase : public ::android::hardware::BHwBinder,
                 public ::android::hardware::details::HidlInstrumentor {
public:
    explicit BnHwBase(const ::android::sp<IBase>& impl);
    BnHwBase(const ::android::sp<IBase>& impl, const std::string& package,
             const std::string& interface);
    // Leaves the stub cache, when the cached stub of the implementation is this one.
    ~BnHwBase() override;

    // Codes of the base interface; anything else is UNKNOWN_TRANSACTION.
    ::android::status_t onTransact(uint32_t code, const ::android::hardware::Parcel& data,
                                   ::android::hardware::Parcel* reply, uint32_t flags,
                                   TransactCallback callback) override;

    using Pure = IBase;
    ::android::sp<IBase> getImpl() { return mImpl; }

    // Answered by the stub itself, not by the implementation.
    ::android::hardware::Return<void> ping();
    ::android::hardware::Return<void> getDebugInfo(IBase::getDebugInfo_cb _hidl_cb);

private:
    ::android::sp<IBase> mImpl;
};

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android
