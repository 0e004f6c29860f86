// zstreamingservice: the camera services of one process on a binder thread pool.
#define LOG_TAG "zstreamingservice"

#include <unistd.h>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <log/log.h>

#include "service/CameraMotorService.h"
#include "service/ZStreamingService.h"

using namespace android;

namespace {

constexpr char kStreamingService[] = "zstreamingservice";
constexpr char kCameraMotorService[] = "cameramotorservice";

// As on the target, registration waits for the service manager to be there.
void waitForServiceManager() {
    while (ProcessState::self()->getContextObject(nullptr) == nullptr) usleep(100 * 1000);
}

void registerService(const char* name, const sp<IBinder>& service) {
    status_t status = defaultServiceManager()->addService(String16(name), service, false,
                                                          IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT);
    if (status != OK) ALOGE("addService %s failed: %d", name, status);
}

}  // namespace

int main() {
    sp<ProcessState> process(ProcessState::self());
    waitForServiceManager();
    registerService(kStreamingService, sp<zstreaming::ZStreamingService>::make());
    registerService(kCameraMotorService, sp<zstreaming::CameraMotorService>::make());
    process->startThreadPool();
    IPCThreadState::self()->joinThreadPool();
    return 0;
}
