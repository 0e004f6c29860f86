// hwservicemanager: the registry of hwbinder services by (descriptor, instance name). Services
// whose process dies are dropped; watchers are told of every registration of what they watch,
// until they end their watch or their process dies.
#define LOG_TAG "hwservicemanager"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <android/hidl/manager/1.0/BnHwServiceManager.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>
#include <hwbinder/BpHwBinder.h>
#include <hwbinder/IPCThreadState.h>
#include <log/log.h>

#include "Transport.h"

using android::sp;
using android::wp;
using android::hardware::getOrCreateCachedBinder;
using android::hardware::hidl_string;
using android::hardware::hidl_vec;
using android::hardware::IBinder;
using android::hardware::IPCThreadState;
using android::hardware::Return;
using android::hardware::Void;
using android::hidl::base::V1_0::IBase;
using android::hidl::manager::V1_0::BnHwServiceManager;
using android::hidl::manager::V1_0::IServiceManager;
using android::hidl::manager::V1_0::IServiceNotification;

namespace {

// Keeps a table from (descriptor, instance name) to service and a list of watches, both guarded by
// mMutex, and serves them over hwbinder. add enters a service under each name in its interface
// chain and then tells the matching watches; get, list and debugDump read the table. Remote
// binders are counted in mUses, so one death link covers all registrations and watches of a
// binder, and binderDied clears them together. Calls to services, watchers and reply callbacks are
// made without the lock, since they may come back into the manager.
class ServiceManager : public IServiceManager, public IBinder::DeathRecipient {
public:
    Return<sp<IBase>> get(const hidl_string& fqName, const hidl_string& name) override {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mServices.find({fqName, name});
        // An unknown name is a successful call with a null service, not a failed one.
        return it == mServices.end() ? nullptr : it->second.service;
    }

    Return<bool> add(const hidl_string& name, const sp<IBase>& service) override {
        if (service == nullptr) return false;
        // Asked of the service itself, so it is registered under everything it is.
        std::vector<std::string> chain;
        Return<void> asked = service->interfaceChain([&](const hidl_vec<hidl_string>& c) {
            // Copied into std::string because the vector is only lent for the length of the
            // callback.
            for (const hidl_string& d : c) chain.push_back(d);
        });
        // A service that can't name its interfaces has no key to be stored under, so nothing is
        // registered.
        if (!asked.isOk() || chain.empty()) {
            ALOGE("add %s: interfaceChain failed: %s", name.c_str(), asked.description().c_str());
            return false;
        }
        sp<IBinder> binder = getOrCreateCachedBinder(service.get());
        // Stands for a service that is not remote. For a remote one the next lines take the
        // process behind its binder, which need not be the one that called add.
        pid_t pid = IPCThreadState::self()->getCallingPid();
        bool remote = binder != nullptr && binder->remoteBinder() != nullptr;
        if (remote) pid = binder->remoteBinder()->remotePid();
        std::vector<std::pair<sp<IServiceNotification>, std::string>> toTell;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const std::string& fqName : chain) {
                // Only the first name can fail here: once it is held, the count is above zero and
                // the lock stays taken, so a refusal never leaves half a chain registered.
                if (remote && !hold(binder)) {
                    ALOGW("add %s: its process is already gone", name.c_str());
                    return false;
                }
                Entry& entry = mServices[{fqName, name}];
                // Comes after hold on purpose. When the same binder registers again, its count
                // goes from 1 to 2 and back to 1; the other order would reach 0 and drop the death
                // link in between.
                letGo(entry.binder);  // a registration it replaces
                entry = Entry{service, binder, pid};
                ALOGI("registered %s/%s (pid %d)", fqName.c_str(), name.c_str(), pid);
                for (const Watch& watch : mWatches) {
                    if (watch.fqName == fqName && watch.name == name) {
                        // Only collected here. A watch on a base interface is told that
                        // interface's name, not the most derived one.
                        toTell.emplace_back(watch.callback, fqName);
                    }
                }
            }
        }
        // The false says that this is a new registration, not one that existed before the watch;
        // registerForNotifications passes true for that case.
        for (const auto& [callback, fqName] : toTell) callback->onRegistration(fqName, name, false);
        return true;
    }

    Return<void> list(list_cb _hidl_cb) override {
        std::vector<hidl_string> names;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const auto& [key, entry] : mServices) names.push_back(key.first + "/" + key.second);
        }
        _hidl_cb(hidl_vec<hidl_string>(names));
        return Void();
    }

    Return<bool> registerForNotifications(const hidl_string& fqName, const hidl_string& name,
                                          const sp<IServiceNotification>& callback) override {
        if (callback == nullptr) return false;
        sp<IBinder> binder = getOrCreateCachedBinder(callback.get());
        bool present = false;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Local callbacks are not counted, as they live in this process. A remote one that is
            // already dead is refused before a watch is stored.
            if (binder != nullptr && binder->remoteBinder() != nullptr && !hold(binder)) return false;
            mWatches.push_back(Watch{fqName, name, callback, binder});
            // Looked up under the same lock that added the watch, so a registration made at the
            // same moment is reported once: it is either found here or finds the watch in add.
            present = mServices.count({fqName, name}) > 0;
        }
        if (present) callback->onRegistration(fqName, name, true);
        return true;
    }

    Return<bool> unregisterForNotifications(const hidl_string& fqName, const hidl_string& name,
                                            const sp<IServiceNotification>& callback) override {
        if (callback == nullptr) return false;
        sp<IBinder> binder = getOrCreateCachedBinder(callback.get());
        Watch removed;  // let go of outside the lock
        // Taken after `removed` is declared: locals are destroyed in reverse order, so the mutex
        // is unlocked before the watch's references go.
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mWatches.begin(); it != mWatches.end(); ++it) {
            // Matched by binder, since that is what identifies the callback's object. One call
            // removes one watch; a callback registered twice has to be unregistered twice.
            if (it->fqName == fqName && it->name == name && it->binder == binder) {
                removed = std::move(*it);
                mWatches.erase(it);
                letGo(removed.binder);
                return true;
            }
        }
        return false;
    }

    Return<void> debugDump(debugDump_cb _hidl_cb) override {
        std::vector<InstanceDebugInfo> info;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const auto& [key, entry] : mServices) {
                InstanceDebugInfo row;
                row.interfaceName = key.first;
                row.instanceName = key.second;
                row.pid = entry.pid;
                info.push_back(row);
            }
        }
        _hidl_cb(hidl_vec<InstanceDebugInfo>(info));
        return Void();
    }

    // A service's or watcher's process went away: forget all of it.
    void binderDied(const wp<IBinder>& who) override {
        std::vector<Entry> droppedServices;  // let go of outside the lock
        std::vector<Watch> droppedWatches;
        std::lock_guard<std::mutex> lock(mMutex);
        // Used only as an address to compare with and never dereferenced, because the object may
        // be on its way out.
        const IBinder* dead = who.unsafe_get();
        // Drops the whole count at once. letGo is not used for the entries below, as the link has
        // already fired and there is nothing left to unlink.
        mUses.erase(dead);
        for (auto it = mServices.begin(); it != mServices.end();) {
            if (it->second.binder.get() == dead) {
                ALOGI("dropped %s/%s: its process died", it->first.first.c_str(),
                      it->first.second.c_str());
                // Moved out before the erase, so the last reference is not released while the lock
                // is held.
                droppedServices.push_back(std::move(it->second));
                it = mServices.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = mWatches.begin(); it != mWatches.end();) {
            if (it->binder.get() == dead) {
                droppedWatches.push_back(std::move(*it));
                it = mWatches.erase(it);
            } else {
                ++it;
            }
        }
    }

    // This manager lists itself, as the one serving the registry.
    void addSelf(const sp<IBase>& self) {
        std::lock_guard<std::mutex> lock(mMutex);
        // Written straight into the table: there is no binder to link to and watches are not told.
        // The entry also holds a reference that keeps the manager alive.
        mServices[{IServiceManager::descriptor, "default"}] = Entry{self, nullptr, getpid()};
    }

private:
    // Counts a registration or watch of a remote binder, linking to its death with the first;
    // false when its process is already gone. Under the lock.
    bool hold(const sp<IBinder>& binder) {
        // The address works as a key because each counted registration or watch keeps a strong
        // reference to the binder. A service with three names in its chain counts 3 but is linked
        // once.
        size_t& uses = mUses[binder.get()];
        if (uses++ > 0) return true;
        if (binder->linkToDeath(this) == android::OK) return true;
        // Takes back the count just made; otherwise the next hold would see it and report success
        // without a link.
        mUses.erase(binder.get());
        return false;
    }

    // The registration or watch of `binder` that held it has gone; the last unlinks. Under the lock.
    void letGo(const sp<IBinder>& binder) {
        auto found = binder != nullptr ? mUses.find(binder.get()) : mUses.end();
        // Null and local binders were never counted, so they end here, as does a binder whose
        // count is still above zero.
        if (found == mUses.end() || --found->second > 0) return;
        mUses.erase(found);
        binder->unlinkToDeath(this);
    }

    struct Entry {
        // Strong references: a registered service stays alive until it is replaced or its process
        // dies.
        sp<IBase> service;
        sp<IBinder> binder;
        pid_t pid;
    };
    struct Watch {
        std::string fqName;
        std::string name;
        sp<IServiceNotification> callback;
        sp<IBinder> binder;
    };

    std::mutex mMutex;
    std::map<std::pair<std::string, std::string>, Entry> mServices;
    std::vector<Watch> mWatches;
    // Registrations and watches of each remote binder linked to this manager's death handling.
    std::map<const IBinder*, size_t> mUses;
};

}  // namespace

int main() {
    sp<ServiceManager> manager = new ServiceManager();
    sp<BnHwServiceManager> stub = new BnHwServiceManager(manager);
    // Claiming the name comes first, so a second instance stops here before it serves anything.
    if (!android::hardware::transport::becomeWellKnown("hwservicemanager", stub)) {
        ALOGE("another hwservicemanager is running");
        return 1;
    }
    manager->addSelf(manager);
    // The true announces that the calling thread will join the pool, which joinRpcThreadpool does
    // below.
    android::hardware::configureRpcThreadpool(4, true);
    ALOGI("hwservicemanager ready");
    android::hardware::joinRpcThreadpool();
    // Joining is meant to last as long as the process, so coming back from it counts as a failure.
    return 1;
}
