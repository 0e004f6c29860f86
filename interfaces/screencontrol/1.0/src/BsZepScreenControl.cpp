// The same-process wrapper: each operation forwards to the implementation inside its
// "::passthrough" section, which ends when the results are handed on unchanged.
#include <vendor/zep/display/screencontrol/1.0/BsZepScreenControl.h>

#include <hidl_package/base_operations.h>
#include <hidl_package/trace.h>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

using ::android::hardware::Return;

HIDL_PACKAGE_DEFINE_PASSTHROUGH_BASE(BsZepScreenControl, IZepScreenControl, kPackageName,
                                     kInterfaceName)

Return<void> BsZepScreenControl::getScreenCapData(const Rect& rect, const BufferPixel& pixel,
                                                  SourceType source, getScreenCapData_cb _hidl_cb) {
    HIDL_PACKAGE_PASSTHROUGH_SECTION(kInterfaceName, getScreenCapData);
    return mImpl->getScreenCapData(rect, pixel, source,
                                   ::hidl_package::endingSection(_hidl_section, _hidl_cb));
}

Return<void> BsZepScreenControl::getSambaTvCapData(const Rect& rect, const BufferPixel& pixel,
                                                   getSambaTvCapData_cb _hidl_cb) {
    HIDL_PACKAGE_PASSTHROUGH_SECTION(kInterfaceName, getSambaTvCapData);
    return mImpl->getSambaTvCapData(rect, pixel,
                                    ::hidl_package::endingSection(_hidl_section, _hidl_cb));
}

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
