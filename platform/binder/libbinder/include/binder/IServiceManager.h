// The service manager as libbinder code sees it.
#pragma once

#include <binder/IInterface.h>
#include <utils/String16.h>
#include <utils/Vector.h>

namespace android {

class IServiceManager : public IInterface {
  public:
    static const String16& getDescriptor();

    enum {
        DUMP_FLAG_PRIORITY_CRITICAL = 1 << 0,
        DUMP_FLAG_PRIORITY_HIGH = 1 << 1,
        DUMP_FLAG_PRIORITY_NORMAL = 1 << 2,
        DUMP_FLAG_PRIORITY_DEFAULT = 1 << 3,
        DUMP_FLAG_PRIORITY_ALL = DUMP_FLAG_PRIORITY_CRITICAL | DUMP_FLAG_PRIORITY_HIGH |
                                 DUMP_FLAG_PRIORITY_NORMAL | DUMP_FLAG_PRIORITY_DEFAULT,
        DUMP_FLAG_PROTO = 1 << 4,
    };

    // Waits a few seconds for a service that is not there yet.
    virtual sp<IBinder> getService(const String16& name) const = 0;
    // No waiting.
    virtual sp<IBinder> checkService(const String16& name) const = 0;
    virtual status_t addService(const String16& name, const sp<IBinder>& service,
                                bool allowIsolated = false,
                                int dumpsysFlags = DUMP_FLAG_PRIORITY_DEFAULT) = 0;
    virtual Vector<String16> listServices(int dumpsysFlags = DUMP_FLAG_PRIORITY_ALL) = 0;
    // Waits until the service is there.
    virtual sp<IBinder> waitForService(const String16& name) = 0;

    class LocalRegistrationCallback : public virtual RefBase {
      public:
        virtual void onServiceRegistration(const String16& instance, const sp<IBinder>& binder) = 0;
    };
    // Told of every registration under the name, the present one included, on a binder
    // thread (the pool is started for it).
    virtual status_t registerForNotifications(const String16& name,
                                              const sp<LocalRegistrationCallback>& callback) = 0;
    virtual status_t unregisterForNotifications(const String16& name,
                                                const sp<LocalRegistrationCallback>& callback) = 0;
};

sp<IServiceManager> defaultServiceManager();

template <typename INTERFACE>
sp<INTERFACE> waitForService(const String16& name) {
    return interface_cast<INTERFACE>(defaultServiceManager()->waitForService(name));
}

template <typename INTERFACE>
status_t getService(const String16& name, sp<INTERFACE>* outService) {
    *outService = interface_cast<INTERFACE>(defaultServiceManager()->getService(name));
    return *outService != nullptr ? NO_ERROR : NAME_NOT_FOUND;
}

}  // namespace android
