// defaultServiceManager(): the service manager's calls for libbinder code.
#define LOG_TAG "ServiceManager"

#include <binder/IServiceManager.h>

#include <map>
#include <mutex>

#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <log/log.h>
#include <tvhost/binder/service_manager.h>

#include "binder_internal.h"

namespace android {

namespace sm = tvhost::binder::sm;

namespace {

// Puts libbinder's service manager interface on top of the sm functions, turning UTF-16 names into
// UTF-8 and converting binders with internal::toObject and fromObject. A registration callback is
// a plain local object, so it is wrapped in a forwarder binder that unpacks the notification and
// calls it. The shim remembers its forwarders by name, because unregistering has to present the
// same binder that was registered. All callers share one shim, whose forwarder table is guarded by
// a mutex.
std::string utf8(const String16& text) {
    return String8(text).c_str();
}

// The IServiceCallback a registration callback is reached through.
class RegistrationForwarder : public BBinder {
  public:
    explicit RegistrationForwarder(sp<IServiceManager::LocalRegistrationCallback> callback)
        : mCallback(std::move(callback)) {}
    const sp<IServiceManager::LocalRegistrationCallback>& callback() const { return mCallback; }

  protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        if (code != sm::kOnRegistration) return BBinder::onTransact(code, data, reply, flags);
        if (!data.enforceInterface(String16(sm::kCallbackDescriptor))) return BAD_TYPE;
        String16 name;
        sp<IBinder> binder;
        status_t status = data.readString16(&name);
        // The name comes before the binder in the parcel. The binder may be null, and the callback
        // runs only when both reads succeed.
        if (status == OK) status = data.readNullableStrongBinder(&binder);
        if (status == OK) mCallback->onServiceRegistration(name, binder);
        return status;
    }

  private:
    sp<IServiceManager::LocalRegistrationCallback> mCallback;
};

class ServiceManagerShim : public IServiceManager {
  public:
    sp<IBinder> getService(const String16& name) const override {
        return internal::fromObject(sm::getService(utf8(name)));
    }
    sp<IBinder> checkService(const String16& name) const override {
        return internal::fromObject(sm::checkService(utf8(name)));
    }
    status_t addService(const String16& name, const sp<IBinder>& service, bool allowIsolated,
                        int dumpsysFlags) override {
        if (service == nullptr) return UNEXPECTED_NULL;
        return sm::addService(utf8(name), internal::toObject(service), allowIsolated, dumpsysFlags);
    }
    Vector<String16> listServices(int dumpsysFlags) override {
        std::vector<std::string> names;
        Vector<String16> out;
        // A failed call gives an empty list, the same as when nothing is listed.
        if (sm::listServices(dumpsysFlags, &names) != OK) return out;
        for (const std::string& name : names) out.add(String16(name.c_str()));
        return out;
    }
    sp<IBinder> waitForService(const String16& name) override {
        return internal::fromObject(sm::waitForService(utf8(name)));
    }
    status_t registerForNotifications(const String16& name,
                                      const sp<LocalRegistrationCallback>& callback) override {
        if (callback == nullptr) return BAD_VALUE;
        // Notifications come in as transactions, which need a pool thread to serve them. The pool
        // is started before registering so that an immediate notification finds one.
        ProcessState::self()->startThreadPool();
        auto forwarder = sp<RegistrationForwarder>::make(callback);
        status_t status = sm::registerForNotifications(utf8(name), internal::toObject(forwarder));
        if (status != OK) return status;
        // Recorded only after the registration succeeded, so a failed one leaves no entry. The
        // lock is taken after the sm call and is not held across it.
        std::lock_guard<std::mutex> lock(mMutex);
        mForwarders.emplace(utf8(name), forwarder);
        return OK;
    }
    status_t unregisterForNotifications(const String16& name,
                                        const sp<LocalRegistrationCallback>& callback) override {
        sp<RegistrationForwarder> forwarder;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            auto range = mForwarders.equal_range(utf8(name));
            for (auto it = range.first; it != range.second; ++it) {
                // Callbacks match by pointer. One entry goes per call, so a callback registered
                // twice under a name has to be unregistered twice. The loop must stop after the
                // erase, which invalidates the iterator.
                if (it->second->callback() == callback) {
                    forwarder = it->second;
                    mForwarders.erase(it);
                    break;
                }
            }
        }
        if (forwarder == nullptr) return BAD_VALUE;
        // The local strong reference keeps the forwarder alive after its table entry is gone, so
        // this call can be made outside the lock.
        return sm::unregisterForNotifications(utf8(name), internal::toObject(forwarder));
    }

  protected:
    IBinder* onAsBinder() override {
        mBinder = ProcessState::self()->getContextObject(nullptr);
        // The caller gets a raw pointer, so mBinder holds the strong reference that keeps it
        // valid.
        return mBinder.get();
    }

  private:
    std::mutex mMutex;
    // A multimap, since several callbacks can watch the same name.
    std::multimap<std::string, sp<RegistrationForwarder>> mForwarders;
    sp<IBinder> mBinder;
};

}  // namespace

const String16& IServiceManager::getDescriptor() {
    static const String16* descriptor = new String16(sm::kDescriptor);
    return *descriptor;
}

sp<IServiceManager> defaultServiceManager() {
    static sp<IServiceManager>* manager = new sp<IServiceManager>(sp<ServiceManagerShim>::make());
    return *manager;
}

}  // namespace android
