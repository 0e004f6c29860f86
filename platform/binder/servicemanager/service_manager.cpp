// The registry of named services.
#define LOG_TAG "servicemanager"

#include "service_manager.h"

#include <algorithm>
#include <cstring>

#include <log/log.h>
#include <tvhost/binder/codes.h>
#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

namespace tvhost::binder {

using namespace tvhost::ipc;

namespace {

// A copy of a reference for another message.
Object copyOf(const Object& object) {
    // The copy sits at position 0 whatever position the original had in its own message. Any kind
    // other than Local and Remote comes out as null, so a descriptor would not be carried over.
    switch (object.kind) {
        case Object::Kind::Local: return Object::ofLocal(0, object.local.get());
        case Object::Kind::Remote: return Object::ofRemote(0, object.remote);
        default: return Object::null(0);
    }
}

// The exception travels inside the reply, so what is returned is only the outcome of writing it.
// When that is kOk, onTransact sends the reply and the caller finds the exception in its status
// header.
int32_t writeException(ParcelData& out, int32_t exception, const char* message) {
    StatusHeader header;
    header.exception = exception;
    header.message = utf8ToUtf16(message, strlen(message));
    return out.writeStatusHeader(header);
}

}  // namespace

// One instance watches services and callbacks alike, and `who` tells dropDead which remote is
// gone. It keeps a plain pointer, so the manager has to outlive it.
class ServiceManager::Death : public DeathRecipient {
  public:
    explicit Death(ServiceManager* manager) : mManager(manager) {}
    void onRemoteDied(const std::shared_ptr<Remote>& who) override { mManager->dropDead(who); }

  private:
    ServiceManager* mManager;
};

ServiceManager::ServiceManager() : mDeath(std::make_shared<Death>(this)) {
    // The manager lists itself, as on the target.
    Service self;
    // This entry is Local and has no death link, which is why addService and dropDead test the
    // kind before they touch `remote`.
    self.binder = Object::ofLocal(0, this);
    self.dumpPriority = sm::kDumpPriorityDefault;
    self.pid = getpid();
    mServices["manager"] = std::move(self);
}

// Ping and the descriptor query are answered before the interface token is checked; every other
// code needs the token first. A status other than kOk goes back without a filled reply.
int32_t ServiceManager::onTransact(uint32_t code, Message& data, Message* reply, uint32_t flags) {
    ParcelData in;
    in.adopt(std::move(data));
    ParcelData out;
    if (code == kPingTransaction) return kOk;
    if (code == kInterfaceTransaction) {
        const std::u16string descriptor = sm::kDescriptor;
        int32_t status = out.writeUtf16(descriptor.data(), descriptor.size());
        if (status == kOk && reply != nullptr) *reply = out.release();
        return status;
    }
    if (!in.enforceInterface(sm::kDescriptor)) return kBadType;
    int32_t status;
    switch (code) {
        // Both codes get an immediate answer: a name that is not registered yields a null object,
        // without waiting for it to appear.
        case sm::kGetService:
        case sm::kCheckService: status = lookup(in, out); break;
        case sm::kAddService: status = addService(in, out); break;
        case sm::kListServices: status = listServices(in, out); break;
        case sm::kRegisterForNotifications: status = notifications(true, in, out); break;
        case sm::kUnregisterForNotifications: status = notifications(false, in, out); break;
        default: return kUnknownTransaction;
    }
    if (status == kOk && reply != nullptr) *reply = out.release();
    return status;
}

// Reads all arguments, checks them, links to the binder's death, swaps the entry under the lock
// and sends notices after it. A malformed parcel returns a bare status, while a refused argument
// returns an exception in the reply.
int32_t ServiceManager::addService(ParcelData& in, ParcelData& out) {
    std::string name;
    const Object* binder = nullptr;
    bool allowIsolated = false;
    int32_t dumpPriority = 0;
    int32_t status = in.readUtf8FromUtf16(&name);
    if (status == kOk) status = in.readObject(false, &binder);
    if (status == kOk) status = in.readBool(&allowIsolated);
    if (status == kOk) status = in.readInt32(&dumpPriority);
    if (status != kOk) return status;
    if (!sm::validServiceName(name)) {
        ALOGE("Invalid service name: %s", name.c_str());
        return writeException(out, kExIllegalArgument, "Invalid service name");
    }
    // Besides refusing null and local binders, this makes `binder->remote` valid for the lines
    // below.
    if (binder->kind != Object::Kind::Remote) {
        return writeException(out, kExIllegalArgument, "Null or local binder");
    }
    const std::shared_ptr<Remote>& remote = binder->remote;
    // The link comes before the entry: a binder that cannot be watched is refused, since no death
    // notice would ever remove it.
    if (remote->linkToDeath(mDeath) != kOk) {
        ALOGE("Could not linkToDeath when adding %s", name.c_str());
        return writeException(out, kExIllegalState, "Couldn't linkToDeath");
    }
    // A copy of the subscriber list, so that the notices go out without mMutex held.
    std::vector<std::shared_ptr<Remote>> callbacks;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto existing = mServices.find(name);
        if (existing != mServices.end()) {
            ALOGW("Service %s replaced", name.c_str());
            if (existing->second.binder.kind == Object::Kind::Remote) {
                existing->second.binder.remote->unlinkToDeath(mDeath);
            }
        }
        Service service;
        service.binder = Object::ofRemote(0, remote);
        service.allowIsolated = allowIsolated;
        service.dumpPriority = dumpPriority;
        // The pid is that of the calling process, not a value read from the parcel.
        service.pid = callingIdentity().pid;
        mServices[name] = std::move(service);
        auto found = mCallbacks.find(name);
        if (found != mCallbacks.end()) callbacks = found->second;
    }
    ALOGI("Added %s (pid %d)", name.c_str(), static_cast<int>(callingIdentity().pid));
    for (const auto& callback : callbacks) notify(callback, name, *binder);
    return out.writeStatusHeader({});
}

int32_t ServiceManager::lookup(ParcelData& in, ParcelData& out) {
    std::string name;
    int32_t status = in.readUtf8FromUtf16(&name);
    if (status != kOk) return status;
    Object binder = Object::null(0);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mServices.find(name);
        // Copied under the lock, because dropDead or a replacement may change the entry as soon as
        // it is released.
        if (found != mServices.end()) binder = copyOf(found->second.binder);
    }
    status = out.writeStatusHeader({});
    return status == kOk ? out.writeObject(std::move(binder)) : status;
}

int32_t ServiceManager::listServices(ParcelData& in, ParcelData& out) {
    int32_t priority = 0;
    int32_t status = in.readInt32(&priority);
    if (status != kOk) return status;
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& [name, service] : mServices) {
            // The two values are bit masks and one common bit is enough. A service with priority 6
            // is listed for a request of 2 but not for 1, and a request of 0 lists nothing.
            if (service.dumpPriority & priority) names.push_back(name);
        }
    }
    status = out.writeStatusHeader({});
    // The count goes ahead of the names, which follow in the map's sorted order. After a failed
    // write the loop writes nothing more.
    if (status == kOk) status = out.writeInt32(static_cast<int32_t>(names.size()));
    for (const std::string& name : names) {
        if (status == kOk) status = out.writeUtf8AsUtf16(name.data(), name.size());
    }
    return status;
}

int32_t ServiceManager::notifications(bool subscribe, ParcelData& in, ParcelData& out) {
    std::string name;
    const Object* callback = nullptr;
    int32_t status = in.readUtf8FromUtf16(&name);
    if (status == kOk) status = in.readObject(false, &callback);
    if (status != kOk) return status;
    if (!sm::validServiceName(name)) {
        return writeException(out, kExIllegalArgument, "Invalid service name");
    }
    if (callback->kind != Object::Kind::Remote) {
        return writeException(out, kExNullPointer, "Null callback");
    }
    const std::shared_ptr<Remote>& remote = callback->remote;
    Object present = Object::null(0);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto& list = mCallbacks[name];
        if (subscribe) {
            if (remote->linkToDeath(mDeath) != kOk) {
                return writeException(out, kExIllegalState, "Couldn't linkToDeath");
            }
            // No check for duplicates: a callback subscribed twice is notified twice, and each
            // unsubscription takes out one entry.
            list.push_back(remote);
            // Looked up under the same lock as the subscription. A service added earlier is found
            // here, and one added later finds the callback in the list, so no registration falls
            // between.
            auto found = mServices.find(name);
            if (found != mServices.end()) present = copyOf(found->second.binder);
        } else {
            // Compares the shared pointers, so it relies on the transport giving the same Remote
            // for the same node each time.
            auto found = std::find(list.begin(), list.end(), remote);
            if (found == list.end()) {
                return writeException(out, kExIllegalState, "Not registered");
            }
            list.erase(found);
            remote->unlinkToDeath(mDeath);
        }
    }
    // Still null when unsubscribing or when the name has no service yet; otherwise the new
    // subscriber hears of the existing service at once.
    if (present.kind != Object::Kind::Null) notify(remote, name, present);
    return out.writeStatusHeader({});
}

// A dead remote may stand under several names and be a callback as well, so both maps are searched
// to the end. Takes mMutex itself, so it must not be called with the lock held.
void ServiceManager::dropDead(const std::shared_ptr<Remote>& who) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto it = mServices.begin(); it != mServices.end();) {
        if (it->second.binder.kind == Object::Kind::Remote && it->second.binder.remote == who) {
            ALOGI("service '%s' died", it->first.c_str());
            // Erasing invalidates the iterator, so the loop goes on from the one returned and
            // advances by itself only in the other branch.
            it = mServices.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [name, list] : mCallbacks) {
        list.erase(std::remove(list.begin(), list.end(), who), list.end());
    }
}

// Oneway and without a reply, so a slow subscriber does not hold up the caller. A failure is only
// logged and does not reach whoever registered the service.
void ServiceManager::notify(const std::shared_ptr<Remote>& callback, const std::string& name,
                            const Object& binder) {
    ParcelData data;
    data.writeInterfaceToken(sm::kCallbackDescriptor);
    data.writeUtf8AsUtf16(name.data(), name.size());
    data.writeObject(copyOf(binder));
    Message message = data.release();
    int32_t status = callback->transact(sm::kOnRegistration, message, nullptr, kFlagOneway);
    if (status != kOk) ALOGW("Could not notify of %s: %d", name.c_str(), status);
}

}  // namespace tvhost::binder
