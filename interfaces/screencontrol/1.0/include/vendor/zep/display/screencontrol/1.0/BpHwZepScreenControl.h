// BpHwZepScreenControl: the proxy of IZepScreenControl over a remote binder. A reply whose
// Status is OK but whose results cannot be read fails the call (transaction failed, carrying
// the read error); the result callback then does not run.
#pragma once

#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlSupport.h>
#include <hwbinder/IInterface.h>
#include <hidl_package/interface_base.h>

#include <vendor/zep/display/screencontrol/1.0/IZepScreenControl.h>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

struct BpHwZepScreenControl : public ::android::hardware::BpInterface<IZepScreenControl>,
                              public ::android::hardware::details::HidlInstrumentor {
    explicit BpHwZepScreenControl(const ::android::sp<::android::hardware::IBinder>& _hidl_impl);

    bool isRemote() const override { return true; }
    HIDL_PACKAGE_IBASE_OVERRIDES

    static ::android::hardware::Return<void> _hidl_getScreenCapData(
            ::android::hardware::IInterface* _hidl_this,
            ::android::hardware::details::HidlInstrumentor* _hidl_this_instrumentor, const Rect& rect,
            const BufferPixel& pixel, SourceType source, getScreenCapData_cb _hidl_cb);
    static ::android::hardware::Return<void> _hidl_getSambaTvCapData(
            ::android::hardware::IInterface* _hidl_this,
            ::android::hardware::details::HidlInstrumentor* _hidl_this_instrumentor, const Rect& rect,
            const BufferPixel& pixel, getSambaTvCapData_cb _hidl_cb);

    ::android::hardware::Return<void> getScreenCapData(const Rect& rect, const BufferPixel& pixel,
                                                       SourceType source,
                                                       getScreenCapData_cb _hidl_cb) override;
    ::android::hardware::Return<void> getSambaTvCapData(const Rect& rect, const BufferPixel& pixel,
                                                        getSambaTvCapData_cb _hidl_cb) override;

    void onLastStrongRef(const void* id) override;

private:
    ::android::hardware::details::ProxyDeathRecipients _hidl_mDeathRecipients;
};

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
