// tvhal_server: the simulated TV HAL server. Registers ITvhalServer as "default" with the
// hardware service manager, beside its control socket, and serves on the binder thread pool.
//   tvhal_server [--delay-ms N]    N: wait this long before registering (a late start)
#define LOG_TAG "tvhal_server"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>
#include <hidl/ServiceManagement.h>
#include <log/log.h>

#include "TvhalServerSim.h"
#include "sim_control.h"

namespace {
constexpr int kManagerWaitMs = 10000;
}  // namespace

int main(int argc, char** argv) {
    long delayMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--delay-ms") == 0 && i + 1 < argc) {
            delayMs = std::strtol(argv[++i], nullptr, 10);
        } else {
            ALOGE("unknown argument %s", argv[i]);
            return 2;
        }
    }

    // At boot the registry may come up after us; give it a while.
    for (int waited = 0; ::android::hardware::defaultServiceManager() == nullptr; waited += 20) {
        if (waited >= kManagerWaitMs) {
            ALOGE("no hardware service manager");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    ::android::hardware::configureRpcThreadpool(4, true /* callerWillJoin */);
    ::android::sp<tvhal_sim::TvhalServerSim> sim = new tvhal_sim::TvhalServerSim();
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

    // The control socket first: a client that finds ITvhalServer can drive it at once.
    if (!tvhal_sim::startControl(sim)) {
        ALOGE("cannot serve the control socket");
        return 1;
    }
    ::android::status_t err = sim->registerAsService("default");
    if (err != ::android::OK) {
        ALOGE("cannot register ITvhalServer/default: %d", err);
        return 1;
    }
    ALOGI("ITvhalServer/default registered");
    ::android::hardware::joinRpcThreadpool();
    return 1;
}
