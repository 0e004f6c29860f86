// Client calls to the service manager, shared by the front ends.
#include <tvhost/binder/service_manager.h>

#include <thread>

#include <tvhost/binder/parcel_data.h>
#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

namespace tvhost::binder::sm {

namespace {

using namespace tvhost::ipc;

// Sends requests to the service manager and turns its replies into statuses, names or objects. The
// public functions supply the arguments and a reply reader to call, which finds the manager,
// writes the interface token, transacts and checks the status header before the reader sees the
// payload. Lookups go through lookup, which reduces any failure to a Null object, and the waiting
// variants repeat it at a fixed interval. No state is kept between calls; the manager is looked up
// afresh for each one.
constexpr std::chrono::milliseconds kPollInterval{20};
// A service may start before the manager, as on the target, where its registration waits for
// one: here for this long, then it fails.
constexpr std::chrono::seconds kManagerStartWait{5};

enum class Manager { AsIs, WaitForIt };

// AsIs makes one attempt, while WaitForIt retries until the deadline; either may return null. The
// deadline is tested after the attempt, so at least one is made.
std::shared_ptr<Remote> manager(Manager wait) {
    const auto deadline = std::chrono::steady_clock::now() + kManagerStartWait;
    for (;;) {
        std::shared_ptr<Remote> found = Process::self().wellKnown(kEndpoint);
        if (found != nullptr || wait == Manager::AsIs || std::chrono::steady_clock::now() >= deadline) {
            return found;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// A service's own code is passed through unchanged as the status; exceptions without a case here
// lose their identity and become kUnknownError.
int32_t exceptionToStatus(const StatusHeader& header) {
    switch (header.exception) {
        case kExNone: return kOk;
        case kExSecurity: return kPermissionDenied;
        case kExIllegalArgument:
        case kExNullPointer: return kBadValue;
        case kExServiceSpecific: return header.errorCode;
        default: return kUnknownError;
    }
}

// One call: token and `write` in, the status header checked, `read` on the rest.
template <typename Write, typename Read>
int32_t call(uint32_t code, Write write, Read read, Manager wait = Manager::AsIs) {
    // The sm:: is needed because the new variable already hides the function of the same name in
    // its own initializer.
    std::shared_ptr<Remote> manager = sm::manager(wait);
    if (manager == nullptr) return kDeadObject;
    ParcelData data;
    int32_t status = data.writeInterfaceToken(kDescriptor);
    if (status == kOk) status = write(data);
    if (status != kOk) return status;
    Message request = data.release();
    Message answer;
    status = manager->transact(code, request, &answer, 0);
    if (status != kOk) return status;
    ParcelData reply;
    reply.adopt(std::move(answer));
    StatusHeader header;
    status = reply.readStatusHeader(&header);
    // The payload is read just when both the header parsed and the exception maps to kOk; until
    // then the cursor is not at a result.
    if (status == kOk) status = exceptionToStatus(header);
    return status == kOk ? read(reply) : status;
}

int32_t writeName(ParcelData& data, const std::string& name) {
    return data.writeUtf8AsUtf16(name.data(), name.size());
}

// Builds a new object because the one readObject lends belongs to the reply, which is destroyed
// when call returns. An unreadable object and a descriptor both come back as Null.
Object readBinder(ParcelData& reply) {
    const Object* object = nullptr;
    if (reply.readObject(false, &object) != kOk) return Object::null(0);
    switch (object->kind) {
        case Object::Kind::Local: return Object::ofLocal(0, object->local.get());
        case Object::Kind::Remote: return Object::ofRemote(0, object->remote);
        default: return Object::null(0);
    }
}

// The status of call is dropped, so a missing manager, a failed transaction and an unknown name
// all look the same to the caller: a Null object.
Object lookup(uint32_t code, const std::string& name) {
    Object found = Object::null(0);
    call(
            code, [&](ParcelData& data) { return writeName(data, name); },
            [&](ParcelData& reply) {
                found = readBinder(reply);
                return kOk;
            });
    return found;
}

// The first lookup comes before the deadline test, so even a zero limit tries once. With forever
// set, limit has no effect and the loop ends just when the service is found.
Object pollFor(const std::string& name, std::chrono::steady_clock::duration limit, bool forever) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Object found = lookup(kCheckService, name);
        if (found.kind != Object::Kind::Null) return found;
        if (!forever && std::chrono::steady_clock::now() >= deadline) return found;
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

// Accepts 1 to 127 characters. The ranges are spelled out, so the result does not depend on the
// locale.
bool validServiceName(const std::string& name) {
    if (name.empty() || name.size() > 127) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.' || c == '/';
        if (!ok) return false;
    }
    return true;
}

// Waits for the manager to appear, unlike the other calls here. The binder is moved into the
// request, so the write step can run just once per call.
int32_t addService(const std::string& name, Object binder, bool allowIsolated,
                   int32_t dumpPriority) {
    return call(
            kAddService,
            [&](ParcelData& data) {
                int32_t status = writeName(data, name);
                if (status == kOk) status = data.writeObject(std::move(binder));
                if (status == kOk) status = data.writeBool(allowIsolated);
                if (status == kOk) status = data.writeInt32(dumpPriority);
                return status;
            },
            [](ParcelData&) { return kOk; }, Manager::WaitForIt);
}

Object checkService(const std::string& name) {
    return lookup(kCheckService, name);
}

// Blocks for up to about kGetServiceWait, then returns a Null object; waitForService has no such
// limit.
Object getService(const std::string& name) {
    return pollFor(name, kGetServiceWait, false);
}

Object waitForService(const std::string& name) {
    return pollFor(name, {}, true);
}

// The list is cleared first and filled as names are read, so after a failure it may hold part of
// the answer; use it on kOk.
int32_t listServices(int32_t dumpPriority, std::vector<std::string>* names) {
    names->clear();
    return call(
            kListServices, [&](ParcelData& data) { return data.writeInt32(dumpPriority); },
            [&](ParcelData& reply) {
                int32_t count = 0;
                int32_t status = reply.readInt32(&count);
                // A name takes at least its four-byte length word, which bounds the count. A null
                // array, -1, passes the check and the loop then adds nothing.
                if (status == kOk) status = reply.checkCount(count, sizeof(int32_t));
                for (int32_t i = 0; status == kOk && i < count; ++i) {
                    std::string name;
                    status = reply.readUtf8FromUtf16(&name);
                    names->push_back(std::move(name));
                }
                return status;
            });
}

static int32_t notificationCall(uint32_t code, const std::string& name, Object callback) {
    return call(
            code,
            [&](ParcelData& data) {
                int32_t status = writeName(data, name);
                if (status == kOk) status = data.writeObject(std::move(callback));
                return status;
            },
            [](ParcelData&) { return kOk; });
}

int32_t registerForNotifications(const std::string& name, Object callback) {
    return notificationCall(kRegisterForNotifications, name, std::move(callback));
}

int32_t unregisterForNotifications(const std::string& name, Object callback) {
    return notificationCall(kUnregisterForNotifications, name, std::move(callback));
}

}  // namespace tvhost::binder::sm
