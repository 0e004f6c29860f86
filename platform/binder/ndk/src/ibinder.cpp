// NDK binder objects: local binders serving transactions, proxies, classes, references.
#define LOG_TAG "libbinder_ndk"

#include "ibinder_internal.h"

#include <cstring>
#include <map>
#include <vector>

#include <fcntl.h>

#include <log/log.h>
#include <tvhost/binder/codes.h>
#include <tvhost/binder/standard_transactions.h>
#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

using namespace tvhost;
using namespace tvhost::ndk;
using binder::ParcelData;

// Implements NDK binder objects over the ipc layer: local binders dispatch calls to their class's
// callbacks, and proxies forward them to a remote. Both are reference counted by hand and share a
// weak state whose pointer to the object is cleared, under its mutex, before the object is
// deleted. A client defines a class, creates a binder with it or associates it with a proxy,
// prepares a parcel and transacts; the parcel is tied to the binder it was prepared for. A
// process-wide table lets callers share one proxy per remote while it is referenced.
AIBinder::AIBinder(const AIBinder_Class* c) : clazz(c), weak(std::make_shared<WeakState>()) {
    weak->binder = this;
}

void AIBinder::decStrong() {
    // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
    // reference.
    int32_t before = mStrong.fetch_sub(1);
    LOG_ALWAYS_FATAL_IF(before <= 0, "decStrong on a binder without strong references");
    if (before != 1) return;
    {
        // AIBinder_Weak_promote and forRemote read the pointer under this mutex, so they see
        // either an object not yet deleted or null.
        std::lock_guard<std::mutex> lock(weak->mutex);
        if (mStrong.load() != 0) return;  // promoted again meanwhile
        weak->binder = nullptr;
    }
    // Runs with the weak mutex released. forRemote takes the proxy table's mutex first and the
    // weak one second, so taking them here in the opposite order could deadlock.
    onLastStrongRef();
    delete this;
}

// Raises the count only from a value above zero, so an object on its way to deletion is not
// revived. A failed exchange reloads count, and the loop tests it again.
bool AIBinder::tryIncStrong() {
    int32_t count = mStrong.load();
    while (count > 0) {
        if (mStrong.compare_exchange_weak(count, count + 1)) return true;
    }
    return false;
}

namespace tvhost::ndk {

namespace {

std::vector<std::string> toUtf8(const std::vector<std::u16string>& args) {
    std::vector<std::string> out;
    for (const auto& arg : args) out.push_back(binder::utf16ToUtf8(arg.data(), arg.size()));
    return out;
}

// The pointers borrow from args, which must outlive the result and stay unchanged. No null entry
// ends the list; callers pass the count.
std::vector<const char*> pointers(const std::vector<std::string>& args) {
    std::vector<const char*> out;
    for (const auto& arg : args) out.push_back(arg.c_str());
    return out;
}

std::mutex gProxiesMutex;
// Maps to the weak state so that the table does not keep proxies alive. Each proxy holds its
// remote, so a key's address cannot be reused while its entry stands.
std::map<const ipc::Remote*, std::shared_ptr<WeakState>> gProxies;

}  // namespace

// Without an onCreate callback, args itself becomes the user data.
ABBinder::ABBinder(const AIBinder_Class* c, void* args)
    : AIBinder(c), mUserData(c->onCreate != nullptr ? c->onCreate(args) : args) {}

// onDestroy receives the user data and not the binder, which is already being destroyed.
ABBinder::~ABBinder() {
    const AIBinder_Class* c = clazz.load();
    if (c->onDestroy != nullptr) c->onDestroy(mUserData);
}

// Serves both direct local calls and calls arriving through ipc. The reserved codes are answered
// before the interface check because they carry no interface token; a ping, for one, is an empty
// parcel.
binder_status_t ABBinder::dispatch(transaction_code_t code, AParcel* in, AParcel* out) {
    const AIBinder_Class* c = clazz.load();
    ParcelData& data = in->data;
    switch (code) {
        case binder::kPingTransaction:
            return STATUS_OK;
        case binder::kInterfaceTransaction:
            // AIBinder_associateClass compares this answer with the descriptor of the class it
            // wants to set.
            return out->data.writeUtf16(c->descriptor16.data(), c->descriptor16.size());
        case binder::kDumpTransaction: {
            binder::DumpRequest request;
            binder_status_t status = binder::readDumpRequest(data, &request);
            if (status != STATUS_OK) return status;
            // A class without a dump callback counts as a successful dump with no output.
            if (c->onDump == nullptr) return STATUS_OK;
            std::vector<std::string> args = toUtf8(request.args);
            std::vector<const char*> argv = pointers(args);
            return c->onDump(this, request.fd, argv.data(), static_cast<uint32_t>(argv.size()));
        }
        case binder::kShellCommandTransaction: {
            binder::ShellCommandRequest request;
            binder_status_t status = binder::readShellCommandRequest(data, &request);
            if (status != STATUS_OK) return status;
            std::vector<std::string> args = toUtf8(request.args);
            std::vector<const char*> argv = pointers(args);
            // This is what the receiver is told when the class has no shell handler.
            binder_status_t result = STATUS_INVALID_OPERATION;
            if (c->handleShellCommand != nullptr) {
                result = c->handleShellCommand(this, request.in, request.out, request.err,
                                               argv.data(), static_cast<uint32_t>(argv.size()));
            }
            // The command's outcome travels through the result receiver; the transaction itself
            // succeeds once the request could be read.
            binder::sendShellResult(*request.resultReceiver, result);
            return STATUS_OK;
        }
        default:
            break;
    }
    if (code < FIRST_CALL_TRANSACTION || code > LAST_CALL_TRANSACTION) {
        return STATUS_UNKNOWN_TRANSACTION;
    }
    // Checks the token AIBinder_prepareTransaction wrote, so the class's callback sees only calls
    // made for its own descriptor.
    if (!data.enforceInterface(c->descriptor16)) return STATUS_BAD_TYPE;
    return c->onTransact(this, code, in, out);
}

binder_status_t ABBinder::transact(transaction_code_t code, AParcel* in, AParcel* out,
                                   binder_flags_t flags) {
    // A call on a local binder runs here directly, as on the target.
    in->data.setDataPosition(0);
    binder_status_t status = dispatch(code, in, out);
    // Rewinds the reply so that the caller reads it from the start and not from where the callback
    // stopped writing.
    out->data.setDataPosition(0);
    return status;
}

// Entry point for calls from the ipc layer: wraps the message in a parcel and joins the path local
// calls take.
int32_t ABBinder::onTransact(uint32_t code, ipc::Message& data, ipc::Message* reply,
                             uint32_t flags) {
    AParcel in;
    in.data.adopt(std::move(data));
    AParcel out;
    binder_status_t status = dispatch(code, &in, &out);
    // The reply is handed over only on success; after an error the caller gets the status alone.
    if (status == STATUS_OK && reply != nullptr) *reply = out.data.release();
    return status;
}

ABpBinder::ABpBinder(std::shared_ptr<ipc::Remote> remote)
    : AIBinder(nullptr), mRemote(std::move(remote)) {}

// Returns a strong reference that the caller must drop. The table's mutex is held throughout, so
// two threads asking for the same remote cannot each create a proxy.
AIBinder* ABpBinder::forRemote(const std::shared_ptr<ipc::Remote>& remote) {
    std::lock_guard<std::mutex> lock(gProxiesMutex);
    auto found = gProxies.find(remote.get());
    if (found != gProxies.end()) {
        std::lock_guard<std::mutex> weakLock(found->second->mutex);
        AIBinder* existing = found->second->binder;
        // The entry may belong to a proxy whose count has reached zero but which is not yet out of
        // the table; tryIncStrong then fails and a new proxy is made.
        if (existing != nullptr && existing->tryIncStrong()) return existing;
    }
    auto* proxy = new ABpBinder(remote);
    proxy->incStrong();
    // Overwrites the entry of such a dying proxy, if there is one.
    gProxies[remote.get()] = proxy->weak;
    return proxy;
}

void ABpBinder::onLastStrongRef() {
    std::lock_guard<std::mutex> lock(gProxiesMutex);
    auto found = gProxies.find(mRemote.get());
    // The entry is erased only if it is still this proxy's own; forRemote may already have put a
    // successor under the same remote.
    if (found != gProxies.end() && found->second == weak) gProxies.erase(found);
}

binder_status_t ABpBinder::transact(transaction_code_t code, AParcel* in, AParcel* out,
                                    binder_flags_t flags) {
    ipc::Message request = in->data.release();
    ipc::Message answer;
    binder_status_t status = mRemote->transact(code, request, &answer, flags);
    // The answer is adopted whatever the status, so the caller has to check the status before
    // reading it.
    out->data.adopt(std::move(answer));
    return status;
}

// Every non-null result carries a strong reference for the caller, taken here for a local binder
// and inside forRemote for a proxy.
AIBinder* fromObject(const ipc::Object& object) {
    switch (object.kind) {
        case ipc::Object::Kind::Local: {
            // Gives back the original object instead of a proxy, so its class and user data stay
            // reachable.
            if (auto* local = dynamic_cast<ABBinder*>(object.local.get())) {
                local->incStrong();
                return local;
            }
            // A node of another front end in this process: reached through the marshalling path.
            return ABpBinder::forRemote(ipc::Process::self().loopback(object.local.get()));
        }
        case ipc::Object::Kind::Remote:
            return ABpBinder::forRemote(object.remote);
        default:
            return nullptr;
    }
}

}  // namespace tvhost::ndk

// Classes.

AIBinder_Class* AIBinder_Class_define(const char* interfaceDescriptor,
                                      AIBinder_Class_onCreate onCreate,
                                      AIBinder_Class_onDestroy onDestroy,
                                      AIBinder_Class_onTransact onTransact) {
    // A class needs a descriptor and a transact callback; onCreate and onDestroy may be null.
    if (interfaceDescriptor == nullptr || onTransact == nullptr) return nullptr;
    // Classes live for the process; the list keeps them reachable.
    static std::mutex classesMutex;
    // Allocated and not freed, so no destructor at process exit takes classes away from binders
    // still in use.
    static std::vector<std::unique_ptr<AIBinder_Class>>* classes =
            new std::vector<std::unique_ptr<AIBinder_Class>>();
    auto* clazz = new AIBinder_Class();
    {
        std::lock_guard<std::mutex> lock(classesMutex);
        classes->emplace_back(clazz);
    }
    clazz->descriptor = interfaceDescriptor;
    // Kept in UTF-16 as well, the form in which interface tokens and descriptor replies are
    // written and compared.
    clazz->descriptor16 = binder::utf8ToUtf16(clazz->descriptor.data(), clazz->descriptor.size());
    clazz->onCreate = onCreate;
    clazz->onDestroy = onDestroy;
    clazz->onTransact = onTransact;
    return clazz;
}

void AIBinder_Class_setOnDump(AIBinder_Class* clazz, AIBinder_onDump onDump) {
    clazz->onDump = onDump;
}

void AIBinder_Class_setHandleShellCommand(AIBinder_Class* clazz,
                                          AIBinder_handleShellCommand handleShellCommand) {
    clazz->handleShellCommand = handleShellCommand;
}

const char* AIBinder_Class_getDescriptor(const AIBinder_Class* clazz) {
    return clazz->descriptor.c_str();
}

// Binders.

AIBinder* AIBinder_new(const AIBinder_Class* clazz, void* args) {
    if (clazz == nullptr) return nullptr;
    auto* binder = new ABBinder(clazz, args);
    // This reference belongs to the caller, who gives it back with AIBinder_decStrong.
    binder->incStrong();
    return binder;
}

bool AIBinder_isRemote(const AIBinder* binder) {
    return binder != nullptr && binder->isRemote();
}

bool AIBinder_isAlive(const AIBinder* binder) {
    if (binder == nullptr) return false;
    // A local binder lives in this process, so holding it is proof enough.
    if (!binder->isRemote()) return true;
    return static_cast<const ABpBinder*>(binder)->remote()->isAlive();
}

binder_status_t AIBinder_ping(AIBinder* binder) {
    if (binder == nullptr) return STATUS_UNEXPECTED_NULL;
    AParcel in;
    AParcel out;
    return binder->transact(binder::kPingTransaction, &in, &out, 0);
}

binder_status_t AIBinder_dump(AIBinder* binder, int fd, const char** args, uint32_t numArgs) {
    if (binder == nullptr) return STATUS_UNEXPECTED_NULL;
    AParcel in;
    // Sends a close-on-exec duplicate, so the parcel has a descriptor of its own and the caller
    // keeps fd.
    binder_status_t status = in.data.writeObject(
            ipc::Object::ofFd(0, ipc::UniqueFd(fcntl(fd, F_DUPFD_CLOEXEC, 0))));
    if (status == STATUS_OK) status = in.data.writeInt32(static_cast<int32_t>(numArgs));
    // The first failed write ends the loop, and the transaction is then not sent.
    for (uint32_t i = 0; status == STATUS_OK && i < numArgs; ++i) {
        status = in.data.writeUtf8AsUtf16(args[i], strlen(args[i]));
    }
    if (status != STATUS_OK) return status;
    AParcel out;
    return binder->transact(binder::kDumpTransaction, &in, &out, 0);
}

uid_t AIBinder_getCallingUid() {
    return ipc::callingIdentity().uid;
}

pid_t AIBinder_getCallingPid() {
    return ipc::callingIdentity().pid;
}

void AIBinder_incStrong(AIBinder* binder) {
    if (binder != nullptr) binder->incStrong();
}

void AIBinder_decStrong(AIBinder* binder) {
    if (binder != nullptr) binder->decStrong();
}

int32_t AIBinder_debugGetRefCount(AIBinder* binder) {
    return binder == nullptr ? -1 : binder->mStrong.load();
}

// Once set, a binder's class is not replaced. Only a proxy can still be without one, and asking
// the remote costs a transaction the first time.
bool AIBinder_associateClass(AIBinder* binder, const AIBinder_Class* clazz) {
    if (binder == nullptr || clazz == nullptr) return false;
    const AIBinder_Class* current = binder->clazz.load();
    if (current == clazz) return true;
    if (current != nullptr) return current->descriptor == clazz->descriptor;
    if (!binder->isRemote()) return false;
    // A proxy takes the class when the remote object answers with the class's descriptor.
    AParcel in;
    AParcel out;
    if (binder->transact(binder::kInterfaceTransaction, &in, &out, 0) != STATUS_OK) return false;
    std::u16string descriptor;
    bool isNull = false;
    if (out.data.readUtf16(&descriptor, &isNull) != STATUS_OK || descriptor != clazz->descriptor16) {
        return false;
    }
    const AIBinder_Class* expected = nullptr;
    // If another thread set a class meanwhile, the failed exchange stores that class in expected,
    // and the call succeeds when its descriptor is the same.
    return binder->clazz.compare_exchange_strong(expected, clazz) ||
           expected->descriptor == clazz->descriptor;
}

const AIBinder_Class* AIBinder_getClass(AIBinder* binder) {
    return binder == nullptr ? nullptr : binder->clazz.load();
}

// User data exists only on the local side; a proxy gives null.
void* AIBinder_getUserData(AIBinder* binder) {
    if (binder == nullptr || binder->isRemote()) return nullptr;
    return static_cast<ABBinder*>(binder)->userData();
}

binder_status_t AIBinder_prepareTransaction(AIBinder* binder, AParcel** in) {
    if (binder == nullptr || in == nullptr) return STATUS_UNEXPECTED_NULL;
    const AIBinder_Class* clazz = binder->clazz.load();
    // The interface token is made from the class's descriptor, so a proxy must be associated
    // before its first call.
    if (clazz == nullptr) {
        ALOGE("%s: binder has no class; associate one first", __func__);
        return STATUS_INVALID_OPERATION;
    }
    auto* parcel = new AParcel();
    // Lets AIBinder_transact refuse the parcel for another binder. It is a plain pointer and takes
    // no reference.
    parcel->binder = binder;
    binder_status_t status = parcel->data.writeInterfaceToken(clazz->descriptor16);
    if (status != STATUS_OK) {
        delete parcel;
        return status;
    }
    *in = parcel;
    return STATUS_OK;
}

binder_status_t AIBinder_transact(AIBinder* binder, transaction_code_t code, AParcel** in,
                                  AParcel** out, binder_flags_t flags) {
    if (in == nullptr || *in == nullptr) return STATUS_UNEXPECTED_NULL;
    // Takes the parcel from the caller before the remaining checks, so it is freed on every path
    // from here and *in is null afterwards, even on error.
    std::unique_ptr<AParcel> request(std::exchange(*in, nullptr));
    if (binder == nullptr || out == nullptr) return STATUS_UNEXPECTED_NULL;
    if (request->binder != binder) {
        ALOGE("%s: parcel was not prepared for this binder", __func__);
        return STATUS_BAD_VALUE;
    }
    // Once the checks above have passed, the caller receives this parcel through out and owns it,
    // whatever the status.
    auto reply = std::make_unique<AParcel>();
    binder_status_t status = binder->transact(code, request.get(), reply.get(), flags);
    *out = reply.release();
    return status;
}

// std::less gives a total order even for unrelated pointers, which the built-in < does not
// promise.
bool AIBinder_lt(const AIBinder* lhs, const AIBinder* rhs) {
    return std::less<const AIBinder*>()(lhs, rhs);
}

// Weak references.

struct AIBinder_Weak {
    std::shared_ptr<WeakState> state;
};

// Shares the weak state and takes no strong reference, so the binder can die while the handle
// exists.
AIBinder_Weak* AIBinder_Weak_new(AIBinder* binder) {
    if (binder == nullptr) return nullptr;
    return new AIBinder_Weak{binder->weak};
}

void AIBinder_Weak_delete(AIBinder_Weak* weakBinder) {
    delete weakBinder;
}

AIBinder* AIBinder_Weak_promote(AIBinder_Weak* weakBinder) {
    if (weakBinder == nullptr) return nullptr;
    // Held across tryIncStrong: decStrong must take the same mutex before it deletes the binder,
    // so the object cannot vanish in between.
    std::lock_guard<std::mutex> lock(weakBinder->state->mutex);
    AIBinder* binder = weakBinder->state->binder;
    return binder != nullptr && binder->tryIncStrong() ? binder : nullptr;
}

AIBinder_Weak* AIBinder_Weak_clone(const AIBinder_Weak* weak) {
    return weak == nullptr ? nullptr : new AIBinder_Weak{weak->state};
}

// Orders by the shared state and not by the binder, so the order holds after the binder has died,
// and clones of one handle compare as equal.
bool AIBinder_Weak_lt(const AIBinder_Weak* lhs, const AIBinder_Weak* rhs) {
    return std::less<const WeakState*>()(lhs ? lhs->state.get() : nullptr,
                                         rhs ? rhs->state.get() : nullptr);
}
