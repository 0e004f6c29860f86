// Process-wide tables of the runtime: the stub and passthrough factories by descriptor, filled by
// each interface library when it is loaded, and the cache of stubs by implementation.
#pragma once

#include <functional>
#include <string>

#include <hidl/ConcurrentMap.h>
#include <hwbinder/Binder.h>
#include <utils/RefBase.h>

namespace android {
namespace hidl::base::V1_0 {
struct IBase;
}
namespace hardware {
namespace details {

// The untyped pointer is an implementation of the descriptor's interface.
using BnConstructorMap = ConcurrentMap<std::string, std::function<sp<IBinder>(void*)>>;
using BsConstructorMap =
        ConcurrentMap<std::string, std::function<sp<hidl::base::V1_0::IBase>(void*)>>;
// One stub per implementation while the stub lives.
using BnMap = ConcurrentMap<const hidl::base::V1_0::IBase*, wp<BHwBinder>>;

BnConstructorMap& getBnConstructorMap();
BsConstructorMap& getBsConstructorMap();
BnMap& getBnMap();
// Drops the implementation's cache entry only while it still names `stub`.
void eraseCachedBinder(const hidl::base::V1_0::IBase* impl, const BHwBinder* stub);

}  // namespace details
}  // namespace hardware
}  // namespace android
