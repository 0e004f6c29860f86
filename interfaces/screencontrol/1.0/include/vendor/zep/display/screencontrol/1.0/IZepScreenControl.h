// IZepScreenControl: two screen-capture operations, codes 1 and 2, each answering through its
// result callback, which the implementation calls exactly once before it returns.
#pragma once

#include <functional>

#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <hidl_package/interface_base.h>

#include <vendor/zep/display/screencontrol/1.0/types.h>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

// The names the package's classes report, and the tag of the stub's fatal checks.
constexpr const char* kPackageName = "vendor.zep.display.screencontrol@1.0";
constexpr const char* kInterfaceName = "IZepScreenControl";
constexpr const char* kLogTag = "vendor.zep.display.screencontrol@1.0::ZepScreenControl";

// Transaction codes, in declaration order.
enum : uint32_t {
    kGetScreenCapDataCode = 1,
    kGetSambaTvCapDataCode = 2,
};

struct IZepScreenControl : public ::android::hidl::base::V1_0::IBase {
    HIDL_PACKAGE_INTERFACE_BASE(IZepScreenControl)
    ~IZepScreenControl() override = default;

    using getScreenCapData_cb =
            std::function<void(Result result, const ::android::hardware::hidl_memory& data)>;
    virtual ::android::hardware::Return<void> getScreenCapData(const Rect& rect,
                                                               const BufferPixel& pixel,
                                                               SourceType source,
                                                               getScreenCapData_cb _hidl_cb) = 0;

    using getSambaTvCapData_cb =
            std::function<void(int32_t status, const ::android::hardware::hidl_vec<uint32_t>& info,
                               const ::android::hardware::hidl_handle& frame,
                               const ::android::hardware::hidl_vec<uint32_t>& rowSums)>;
    virtual ::android::hardware::Return<void> getSambaTvCapData(const Rect& rect,
                                                                const BufferPixel& pixel,
                                                                getSambaTvCapData_cb _hidl_cb) = 0;
};

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
