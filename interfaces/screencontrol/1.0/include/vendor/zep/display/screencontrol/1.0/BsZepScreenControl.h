// BsZepScreenControl: the same-process wrapper of IZepScreenControl. Every call runs in a
// "::passthrough" trace section; notifySyspropsChanged runs on the wrapper's oneway queue.
#pragma once

#include <hidl/HidlSupport.h>
#include <hidl_package/interface_base.h>
#include <hidl_package/oneway_queue.h>

#include <vendor/zep/display/screencontrol/1.0/IZepScreenControl.h>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

struct BsZepScreenControl : IZepScreenControl, ::android::hardware::details::HidlInstrumentor {
    explicit BsZepScreenControl(const ::android::sp<IZepScreenControl> impl);

    HIDL_PACKAGE_IBASE_OVERRIDES

    ::android::hardware::Return<void> getScreenCapData(const Rect& rect, const BufferPixel& pixel,
                                                       SourceType source,
                                                       getScreenCapData_cb _hidl_cb) override;
    ::android::hardware::Return<void> getSambaTvCapData(const Rect& rect, const BufferPixel& pixel,
                                                        getSambaTvCapData_cb _hidl_cb) override;

private:
    const ::android::sp<IZepScreenControl> mImpl;
    ::hidl_package::OnewayQueue mOnewayQueue;
};

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
