// Finding and publishing services through the hardware service manager.
#pragma once

#include <string>

#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {
namespace hidl {
namespace base::V1_0 {
struct IBase;
}
namespace manager::V1_0 {
struct IServiceManager;
}
}  // namespace hidl

namespace hardware {

// The hardware service manager of this runtime directory; null when it is not running.
sp<hidl::manager::V1_0::IServiceManager> defaultServiceManager();

namespace details {

// The service registered as (descriptor, instance): a proxy, or the local object when this process
// registered it. With `retry`, waits until the service is registered; without, asks once.
// `getStub` (a passthrough implementation in this process) is not served here: no such libraries.
sp<hidl::base::V1_0::IBase> getRawServiceInternal(const std::string& descriptor,
                                                  const std::string& instance, bool retry,
                                                  bool getStub);

// Registers the object under every descriptor of its interface chain with the instance name.
status_t registerAsServiceInternal(const sp<hidl::base::V1_0::IBase>& service,
                                   const std::string& name);

}  // namespace details
}  // namespace hardware
}  // namespace android
