// What stubs ask the runtime about this process and its implementations.
#include <hidl/HidlTransportSupport.h>

#include <unistd.h>

namespace android {
namespace hardware {
namespace details {

int getMinSchedulerPolicy(const sp<hidl::base::V1_0::IBase>&) {
    return 0;  // SCHED_NORMAL: no wish
}

int getMinSchedulerPriority(const sp<hidl::base::V1_0::IBase>&) {
    return 0;
}

bool getRequestingSid(const sp<hidl::base::V1_0::IBase>&) {
    return false;
}

pid_t getPidIfSharable() {
    return getpid();
}

bool debuggable() {
    return true;
}

}  // namespace details
}  // namespace hardware
}  // namespace android
