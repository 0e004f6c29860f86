// BnHwZepScreenControl: the stub of IZepScreenControl. Codes 1 and 2 go to their stub
// functions, every other code to the base stub.
#pragma once

#include <android/hidl/base/1.0/BnHwBase.h>
#include <hwbinder/IBinder.h>
#include <hwbinder/Parcel.h>

#include <vendor/zep/display/screencontrol/1.0/IZepScreenControl.h>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

// Connects a local IZepScreenControl object to hwbinder. A transaction enters through onTransact,
// which hands the request parcel, the reply parcel and the reply callback to a static handler
// together with the stub itself. The stub keeps a strong reference to the implementation, so that
// object lives at least as long as the stub does.
struct BnHwZepScreenControl : public ::android::hidl::base::V1_0::BnHwBase {
    explicit BnHwZepScreenControl(const ::android::sp<IZepScreenControl>& _hidl_impl);
    ~BnHwZepScreenControl() override;

    ::android::status_t onTransact(uint32_t _hidl_code, const ::android::hardware::Parcel& _hidl_data,
                                   ::android::hardware::Parcel* _hidl_reply, uint32_t _hidl_flags,
                                   TransactCallback _hidl_cb) override;

    // Static, so it has no object of its own: whatever it needs from the stub must come through
    // _hidl_this.
    static ::android::status_t _hidl_getScreenCapData(
            ::android::hidl::base::V1_0::BnHwBase* _hidl_this,
            const ::android::hardware::Parcel& _hidl_data, ::android::hardware::Parcel* _hidl_reply,
            TransactCallback _hidl_cb);
    // Its request has no SourceType, unlike that of getScreenCapData.
    static ::android::status_t _hidl_getSambaTvCapData(
            ::android::hidl::base::V1_0::BnHwBase* _hidl_this,
            const ::android::hardware::Parcel& _hidl_data, ::android::hardware::Parcel* _hidl_reply,
            TransactCallback _hidl_cb);

    ::android::hardware::Return<void> ping();
    ::android::hardware::Return<void> getDebugInfo(
            ::android::hidl::base::V1_0::IBase::getDebugInfo_cb _hidl_cb);

    ::android::sp<IZepScreenControl> getImpl() { return _hidl_mImpl; }

private:
    ::android::sp<IZepScreenControl> _hidl_mImpl;
};

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
