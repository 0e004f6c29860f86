// Lookup and registration through the hardware service manager, and the process's thread pool.
#define LOG_TAG "HidlServiceManagement"

#include <hidl/ServiceManagement.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>
#include <hwbinder/BpHwBinder.h>
#include <hwbinder/IPCThreadState.h>
#include <hwbinder/ProcessState.h>
#include <log/log.h>

#include "Transport.h"
#include "manager/ManagerProxies.h"

namespace android {
namespace hardware {

using hidl::base::V1_0::IBase;
using hidl::manager::V1_0::BpHwServiceManager;
using hidl::manager::V1_0::IServiceManager;
using hidl::manager::V1_0::IServiceNotification;

sp<IServiceManager> defaultServiceManager() {
    static std::mutex mutex;
    static sp<IServiceManager>* cached = new sp<IServiceManager>();
    std::lock_guard<std::mutex> lock(mutex);
    if (*cached != nullptr) {
        sp<IBinder> binder = details::getOrCreateCachedBinder(cached->get());
        BpHwBinder* remote = binder != nullptr ? binder->remoteBinder() : nullptr;
        if (remote != nullptr && remote->isAlive()) return *cached;
        cached->clear();  // the manager went away; a new one may be serving by now
    }
    sp<IBinder> binder = transport::wellKnown("hwservicemanager");
    if (binder == nullptr) return nullptr;
    *cached = new BpHwServiceManager(binder);
    return *cached;
}

namespace {

// Wakes a waiting getService when the instance registers.
struct Waiter : public IServiceNotification {
    std::mutex mutex;
    std::condition_variable registered;
    bool seen = false;

    Return<void> onRegistration(const hidl_string&, const hidl_string&, bool) override {
        std::lock_guard<std::mutex> lock(mutex);
        seen = true;
        registered.notify_all();
        return Void();
    }

    void wait(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex);
        registered.wait_for(lock, timeout, [&] { return seen; });
        seen = false;
    }
};

constexpr auto kManagerStartPoll = std::chrono::milliseconds(50);
constexpr int kManagerStartPolls = 100;

sp<IBase> askOnce(const sp<IServiceManager>& manager, const std::string& descriptor,
                  const std::string& instance) {
    Return<sp<IBase>> service = manager->get(descriptor, instance);
    if (!service.isOk()) {
        ALOGW("getService %s/%s: %s", descriptor.c_str(), instance.c_str(),
              service.description().c_str());
        return nullptr;
    }
    // The manager learns of a death asynchronously and can still hand out the registration of a
    // process that has just died; a caller must never be given a proxy it cannot use.
    sp<IBase> found = service;
    if (found != nullptr && found->isRemote() && !found->ping().isOk()) {
        ALOGW("getService %s/%s: the registered process has died", descriptor.c_str(),
              instance.c_str());
        return nullptr;
    }
    return found;
}

}  // namespace

namespace details {

sp<IBase> getRawServiceInternal(const std::string& descriptor, const std::string& instance,
                                bool retry, bool getStub) {
    if (getStub) {
        ALOGW("no passthrough implementation of %s/%s on this platform", descriptor.c_str(),
              instance.c_str());
        return nullptr;
    }
    sp<Waiter> waiter;
    sp<IServiceManager> watched;
    // The watch ends with the wait, so the manager keeps none for lookups that are over.
    auto endWatch = [&] {
        if (watched != nullptr) watched->unregisterForNotifications(descriptor, instance, waiter);
        watched = nullptr;
    };
    auto start = std::chrono::steady_clock::now();
    for (int round = 0;; ++round) {
        sp<IServiceManager> manager = defaultServiceManager();
        if (manager != nullptr) {
            if (retry && manager != watched) {
                // Watch before asking, so a registration in between is not missed. A manager
                // that went away took the old watch with it.
                watched = nullptr;
                waiter = new Waiter();
                Return<bool> watching = manager->registerForNotifications(descriptor, instance, waiter);
                watched = watching.isOk() && static_cast<bool>(watching) ? manager : nullptr;
            }
            sp<IBase> service = askOnce(manager, descriptor, instance);
            if (service != nullptr || !retry) {
                endWatch();
                return service;
            }
        } else if (!retry) {
            ALOGE("hwservicemanager is not running");
            return nullptr;
        }
        if (round > 0 && round % 10 == 0) {
            auto waited = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::steady_clock::now() - start);
            ALOGI("still waiting for %s/%s (%llds)", descriptor.c_str(), instance.c_str(),
                  static_cast<long long>(waited.count()));
        }
        if (watched != nullptr) {
            waiter->wait(std::chrono::milliseconds(1000));
        } else {
            // No manager to be told by: look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

status_t registerAsServiceInternal(const sp<IBase>& service, const std::string& name) {
    if (service == nullptr) return UNEXPECTED_NULL;
    // Services and the manager may be started together: give the manager a moment to come up.
    sp<IServiceManager> manager = defaultServiceManager();
    for (int i = 0; manager == nullptr && i < kManagerStartPolls; ++i) {
        if (i == 0) ALOGI("waiting for hwservicemanager to register %s", name.c_str());
        std::this_thread::sleep_for(kManagerStartPoll);
        manager = defaultServiceManager();
    }
    if (manager == nullptr) {
        ALOGE("Could not get default service manager.");
        return INVALID_OPERATION;
    }
    Return<bool> added = manager->add(name, service);
    if (!added.isOk()) {
        ALOGE("registerAsService %s: %s", name.c_str(), added.description().c_str());
        return UNKNOWN_ERROR;
    }
    return static_cast<bool>(added) ? OK : UNKNOWN_ERROR;
}

}  // namespace details

void configureRpcThreadpool(size_t maxThreads, bool callerWillJoin) {
    ProcessState::self()->setThreadPoolConfiguration(maxThreads, callerWillJoin);
}

void joinRpcThreadpool() {
    IPCThreadState::self()->joinThreadPool();
}

}  // namespace hardware
}  // namespace android
