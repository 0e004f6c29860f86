// IZepScreenControl's answers for a local object: its descriptor, chain and hashes, and the
// lookup, registration and casting statics.
#include <vendor/zep/display/screencontrol/1.0/BpHwZepScreenControl.h>
#include <vendor/zep/display/screencontrol/1.0/IZepScreenControl.h>
#include <vendor/zep/display/screencontrol/1.0/hash_chain.h>

#include <hidl_package/base_operations.h>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

HIDL_PACKAGE_DEFINE_INTERFACE(IZepScreenControl, BpHwZepScreenControl,
                              "vendor.zep.display.screencontrol@1.0::IZepScreenControl",
                              kIZepScreenControlDefinitionDigest)

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
