// screencontrol_server: the simulated screen-capture server. Registers IZepScreenControl with
// the hardware service manager and serves on the binder thread pool.
//   screencontrol_server [--instance NAME]    NAME defaults to "default"
#define LOG_TAG "screencontrol_server"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>
#include <hidl/ServiceManagement.h>
#include <log/log.h>

#include "ScreenControlSim.h"

namespace {
constexpr int kManagerWaitMs = 10000;
constexpr int kManagerPollMs = 20;
}  // namespace

int main(int argc, char** argv) {
    std::string instance = "default";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--instance") == 0 && i + 1 < argc && argv[i + 1][0] != '\0') {
            instance = argv[++i];
        } else {
            std::fprintf(stderr, "usage: screencontrol_server [--instance NAME]\n");
            return 2;
        }
    }

    // At boot the registry may come up after us; give it a while.
    for (int waited = 0; ::android::hardware::defaultServiceManager() == nullptr; waited += kManagerPollMs) {
        if (waited >= kManagerWaitMs) {
            ALOGE("no hardware service manager");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kManagerPollMs));
    }

    ::android::hardware::configureRpcThreadpool(4, true /* callerWillJoin */);
    ::android::sp<screencontrol_sim::ScreenControlSim> service = new screencontrol_sim::ScreenControlSim();
    const ::android::status_t err = service->registerAsService(instance);
    if (err != ::android::OK) {
        ALOGE("cannot register IZepScreenControl/%s: %d", instance.c_str(), err);
        return 1;
    }
    ALOGI("IZepScreenControl/%s registered", instance.c_str());
    ::android::hardware::joinRpcThreadpool();
    return 1;
}
