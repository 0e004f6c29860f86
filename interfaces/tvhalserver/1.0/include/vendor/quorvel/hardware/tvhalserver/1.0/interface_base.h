// What the three interface classes of the package share: the IBase part with its default bodies
// for local objects, and the lookup, registration and casting statics, declared as for every
// package of the tree.
#pragma once

#include <string>

#include <hidl_package/interface_base.h>

#include <android/hidl/base/1.0/IBase.h>
#include <android/hidl/manager/1.0/IServiceNotification.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/StrongPointer.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

using ::android::sp;
using ::android::wp;
using ::android::hardware::hidl_death_recipient;
using ::android::hardware::hidl_handle;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::android::hidl::base::V1_0::IBase;
using ::android::hidl::manager::V1_0::IServiceNotification;

// The package's name, as every proxy and wrapper reports it to its instrumentor.
constexpr const char* kPackageName = "vendor.quorvel.hardware.tvhalserver@1.0";

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor

#define TVHAL_INTERFACE_BASE(Interface) HIDL_PACKAGE_INTERFACE_BASE(Interface)
