// componentverifyd: serves the component version service on the main thread only.
#include <cstdlib>
#include <string>

#include <android-base/logging.h>
#include <android/binder_manager.h>
#include <android/binder_process.h>

#include "ZepComponentService.h"

using aidl::com::zep::component::ZepComponentService;

int main() {
    ABinderProcess_setThreadPoolMaxThreadCount(0);
    std::shared_ptr<ZepComponentService> service = ::ndk::SharedRefBase::make<ZepComponentService>();
    const std::string instance = std::string() + ZepComponentService::descriptor + "/default";
    binder_exception_t status = AServiceManager_addService(service->asBinder().get(), instance.c_str());
    CHECK_EQ(status, STATUS_OK);
    LOG(INFO) << "Zep Component service running...";
    ABinderProcess_joinThreadPool();
    return EXIT_FAILURE;  // the pool is never left
}
