// Load time enters the stub and wrapper factories of IZepScreenControl under its descriptor;
// unloading the library takes them out again.
#include <vendor/zep/display/screencontrol/1.0/BnHwZepScreenControl.h>
#include <vendor/zep/display/screencontrol/1.0/BsZepScreenControl.h>

#include <hidl_package/statics.h>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {
namespace {

__attribute__((constructor)) void registerZepScreenControl() {
    ::hidl_package::registerFactories<IZepScreenControl, BnHwZepScreenControl, BsZepScreenControl>();
}

__attribute__((destructor)) void unregisterZepScreenControl() {
    ::hidl_package::unregisterFactories<IZepScreenControl>();
}

}  // namespace
}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
