// The service manager program: serves the registry on one thread as the context object.
#define LOG_TAG "servicemanager"

#include <log/log.h>
#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/process.h>

#include "service_manager.h"

int main() {
    static tvhost::binder::ServiceManager manager;
    tvhost::ipc::Process& process = tvhost::ipc::Process::self();
    if (!process.becomeWellKnown(tvhost::binder::sm::kEndpoint, &manager)) {
        ALOGE("Could not become context manager");
        return 1;
    }
    process.setMaxThreads(0);
    ALOGI("Starting sm instance on %s", tvhost::ipc::endpointPath(tvhost::binder::sm::kEndpoint).c_str());
    process.joinThreadPool();
    return 1;
}
