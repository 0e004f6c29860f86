// The runtime's process-wide tables. Built on first use, never destroyed: interface libraries
// register into them from their load-time constructors and leave them from unload-time ones.
#include <hidl/Static.h>

#include <android/hidl/base/1.0/IBase.h>

namespace android {
namespace hardware {
namespace details {

BnConstructorMap& getBnConstructorMap() {
    static auto* map = new BnConstructorMap();
    return *map;
}

BsConstructorMap& getBsConstructorMap() {
    static auto* map = new BsConstructorMap();
    return *map;
}

BnMap& getBnMap() {
    static auto* map = new BnMap();
    return *map;
}

void eraseCachedBinder(const hidl::base::V1_0::IBase* impl, const BHwBinder* stub) {
    getBnMap().eraseIf(impl, [stub](const wp<BHwBinder>& cached) {
        return cached.unsafe_get() == stub;
    });
}

}  // namespace details
}  // namespace hardware
}  // namespace android
