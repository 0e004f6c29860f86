// NDK service manager access and thread pool.
#include "ibinder_internal.h"

#include <android/binder_manager.h>
#include <android/binder_process.h>
#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

using namespace tvhost;

// Connects the NDK's C entry points to the service manager client and to this process's transport
// thread pool. Registration turns a binder into a transport object and folds the resulting status
// into an exception code. The lookups go the other way through fromObject, so a service that is
// found arrives with one strong reference for the caller to drop, and a null name yields null.
binder_exception_t AServiceManager_addService(AIBinder* binder, const char* instance) {
    if (binder == nullptr || instance == nullptr) return EX_NULL_POINTER;
    // allowIsolated is fixed to false and the dump priority to the default bit (1 << 3 = 8); the
    // NDK caller chooses neither.
    int32_t status = binder::sm::addService(instance, binder->toObject(), false,
                                            binder::sm::kDumpPriorityDefault);
    switch (status) {
        case ipc::kOk: return EX_NONE;
        case ipc::kBadValue: return EX_ILLEGAL_ARGUMENT;
        case ipc::kPermissionDenied: return EX_SECURITY;
        // Statuses without an exception of their own merge here, so the exact transport code is
        // lost.
        default: return EX_TRANSACTION_FAILED;
    }
}

AIBinder* AServiceManager_checkService(const char* instance) {
    return instance == nullptr ? nullptr : ndk::fromObject(binder::sm::checkService(instance));
}

AIBinder* AServiceManager_getService(const char* instance) {
    return instance == nullptr ? nullptr : ndk::fromObject(binder::sm::getService(instance));
}

AIBinder* AServiceManager_waitForService(const char* instance) {
    return instance == nullptr ? nullptr : ndk::fromObject(binder::sm::waitForService(instance));
}

void ABinderProcess_startThreadPool() {
    ipc::Process::self().startThreadPool();
}

bool ABinderProcess_setThreadPoolMaxThreadCount(uint32_t numThreads) {
    ipc::Process::self().setMaxThreads(numThreads);
    // True for any count, since nothing about setMaxThreads' outcome is looked at.
    return true;
}

bool ABinderProcess_isThreadPoolStarted() {
    return ipc::Process::self().threadPoolStarted();
}

void ABinderProcess_joinThreadPool() {
    ipc::Process::self().joinThreadPool();
}
