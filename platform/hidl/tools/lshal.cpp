// lshal: lists the services registered with hwservicemanager, with the pid serving each.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>

using android::sp;
using android::hardware::hidl_vec;
using android::hidl::manager::V1_0::IServiceManager;

// Asks the service manager for its debug records and prints them as a table. The rows are copied
// out in the debugDump callback, the call's result is checked, and only then is the first column
// sized and printed. A missing manager or a failed call ends with a message on stderr and exit
// status 1.
int main() {
    sp<IServiceManager> manager = android::hardware::defaultServiceManager();
    if (manager == nullptr) {
        fprintf(stderr, "hwservicemanager is not running\n");
        return 1;
    }
    std::vector<IServiceManager::InstanceDebugInfo> rows;
    auto ret = manager->debugDump([&](const hidl_vec<IServiceManager::InstanceDebugInfo>& info) {
        // The vector belongs to the call and is valid only during the callback, so its rows are
        // copied.
        rows.assign(info.begin(), info.end());
    });
    if (!ret.isOk()) {
        fprintf(stderr, "lshal: %s\n", ret.description().c_str());
        return 1;
    }
    // Length of "Interface", so the header fits even with no rows.
    size_t width = 9;
    for (const auto& row : rows) width = std::max(width, row.interfaceName.size());
    printf("%-*s %-12s %s\n", int(width), "Interface", "Instance", "PID");
    for (const auto& row : rows) {
        printf("%-*s %-12s %d\n", int(width), row.interfaceName.c_str(), row.instanceName.c_str(),
               row.pid);
    }
    return 0;
}
