// Publishing a service class under its name.
#pragma once

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>

namespace android {

// SERVICE has a static getServiceName() and a default constructor.
template <typename SERVICE>
class BinderService {
  public:
    // Makes a new SERVICE on each call and returns what addService answers.
    static status_t publish(bool allowIsolated = false,
                            int dumpFlags = IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT) {
        sp<IServiceManager> sm(defaultServiceManager());
        return sm->addService(String16(SERVICE::getServiceName()), sp<SERVICE>::make(), allowIsolated,
                              dumpFlags);
    }
    // The status of publish is dropped, so the thread joins the pool whether or not the
    // registration succeeded.
    static void publishAndJoinThreadPool(bool allowIsolated = false,
                                         int dumpFlags = IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT) {
        publish(allowIsolated, dumpFlags);
        joinThreadPool();
    }
    static void instantiate() { publish(); }
    // Does nothing and reports success; a published service stays registered.
    static status_t shutdown() { return NO_ERROR; }

  private:
    static void joinThreadPool() {
        sp<ProcessState> ps(ProcessState::self());
        // Has to come before the join, because the calling thread then serves calls and does not
        // come back to start the pool.
        ps->startThreadPool();
        ps->giveThreadPoolName();
        IPCThreadState::self()->joinThreadPool();
    }
};

}  // namespace android
