// hwbinder over the shared IPC transport: parcels as transport messages, local objects as
// transport nodes, remote objects as BpHwBinder, death links, the thread pool and the caller.
#define LOG_TAG "hwbinder"

#include <map>

#include <fcntl.h>
#include <unistd.h>

#include <hwbinder/Binder.h>
#include <hwbinder/BpHwBinder.h>
#include <hwbinder/IPCThreadState.h>
#include <hwbinder/Parcel.h>
#include <hwbinder/ProcessState.h>
#include <log/log.h>
#include <tvhost/ipc/message.h>
#include <tvhost/ipc/node.h>
#include <tvhost/ipc/process.h>
#include <tvhost/ipc/remote.h>
#include <tvhost/ipc/status.h>

#include "Transport.h"

namespace android {
namespace hardware {

using tvhost::ipc::Message;
using tvhost::ipc::Object;

namespace {

// A local object as the transport serves it. A peer's reference keeps the object alive.
class HwNode : public tvhost::ipc::Node {
public:
    // The pointer is raw because the binder owns this node through mNode; a strong reference held
    // here from the start would form a cycle and neither would be freed.
    explicit HwNode(BHwBinder* binder) : mBinder(binder) {}
    ~HwNode() override = default;

    BHwBinder* binder() const { return mBinder; }

    // Unpacks the request, runs the local object and packs its reply inside the callback, while
    // the reply parcel is ready. An error from the object takes precedence over one from packing,
    // and without a `reply` message the parcel is not packed at all.
    int32_t onTransact(uint32_t code, Message& data, Message* reply, uint32_t flags) override {
        Parcel request;
        status_t err = transport::fromMessage(data, &request);
        if (err != OK) return err;
        Parcel replyParcel;
        status_t replyErr = OK;
        err = mBinder->transact(code, request, &replyParcel, flags, [&](Parcel& ready) {
            if (reply != nullptr) replyErr = transport::toMessage(ready, reply);
        });
        return err != OK ? err : replyErr;
    }

    // The strong count taken here stands for the peer's reference. Both calls pass the node as the
    // owner id, so each pin must be matched by one unpin.
    void pin() override { mBinder->incStrong(this); }
    void unpin() override { mBinder->decStrong(this); }

private:
    BHwBinder* mBinder;
};

// mNode is a pointer to void, so the deleter must restore the exact type that was stored before
// HwNode's destructor can run.
void deleteNode(void* node) {
    delete static_cast<HwNode*>(node);
}

}  // namespace

// The node is made on first use and then reused, so an object has one transport identity however
// often it is sent. The lock keeps two threads sending it for the first time from each making a
// node.
tvhost::ipc::Node* BHwBinder::transportNode() {
    std::lock_guard<std::mutex> lock(mNodeMutex);
    if (mNode == nullptr) mNode = std::unique_ptr<void, void (*)(void*)>(new HwNode(this), deleteNode);
    return static_cast<HwNode*>(mNode.get());
}

namespace transport {

// Binders go into the object list first and descriptors after them, each group in the parcel's
// order. fromMessage sorts objects back by kind, so the order within a group must be kept. On
// failure the message may be partly filled and must not be sent.
status_t toMessage(const Parcel& parcel, Message* message) {
    ParcelWire wire;
    status_t err = parcel.flatten(&wire);
    if (err != OK) return err;
    message->clear();
    message->data = std::move(wire.bytes);
    message->objects.reserve(wire.binders.size() + wire.fds.size());
    for (const sp<IBinder>& binder : wire.binders) {
        if (BHwBinder* local = binder->localBinder()) {
            message->objects.push_back(Object::ofLocal(0, local->transportNode()));
        } else if (BpHwBinder* remote = binder->remoteBinder()) {
            message->objects.push_back(Object::ofRemote(0, remote->remote()));
        } else {
            return BAD_TYPE;
        }
    }
    // The parcel only borrows its descriptors; the message owns and sends copies.
    for (int fd : wire.fds) {
        int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return -errno;
        message->objects.push_back(Object::ofFd(0, tvhost::ipc::UniqueFd(copy)));
    }
    return OK;
}

// Consumes the message: its bytes are moved out and its objects cleared, whether or not the call
// succeeds. A bad object does not stop the loop, so the descriptors after it are still collected
// and can be closed together.
status_t fromMessage(Message& message, Parcel* parcel) {
    ParcelWire wire;
    wire.bytes = std::move(message.data);
    status_t err = OK;
    for (Object& object : message.objects) {
        switch (object.kind) {
            case Object::Kind::Local: {
                // A local object comes back as the BHwBinder itself, not as a proxy. The node may
                // belong to something other than hwbinder, which the cast shows by giving null.
                auto* node = dynamic_cast<HwNode*>(object.local.get());
                if (node == nullptr) {
                    err = BAD_TYPE;  // an object of another front end
                } else {
                    wire.binders.push_back(node->binder());
                }
                break;
            }
            case Object::Kind::Remote:
                wire.binders.push_back(BpHwBinder::forRemote(object.remote));
                break;
            case Object::Kind::Fd:
                // Ownership passes from the message to the wire form here, so clearing the objects
                // below does not close the descriptor. From then on the error path has to close
                // it.
                wire.fds.push_back(object.fd.release());
                break;
            case Object::Kind::Null:
                err = BAD_TYPE;  // null binders travel inside the parcel, never as objects
                break;
        }
    }
    message.objects.clear();
    if (err != OK) {
        for (int fd : wire.fds) close(fd);
        return err;
    }
    return parcel->unflatten(std::move(wire));
}

// Gives a proxy to an object of this same process, so calls through it are packed into messages
// like calls to another process instead of going straight to the object.
sp<IBinder> loopback(const sp<BHwBinder>& binder) {
    return BpHwBinder::forRemote(tvhost::ipc::Process::self().loopback(binder->transportNode()));
}

sp<IBinder> wellKnown(const std::string& name) {
    std::shared_ptr<tvhost::ipc::Remote> remote = tvhost::ipc::Process::self().wellKnown(name);
    if (remote == nullptr) return nullptr;
    return BpHwBinder::forRemote(remote);
}

bool becomeWellKnown(const std::string& name, const sp<BHwBinder>& context) {
    return tvhost::ipc::Process::self().becomeWellKnown(name, context->transportNode());
}

}  // namespace transport

// ---- remote objects ----

namespace {

// Guards the table that keeps one proxy per remote. Its entries are weak, so the table keeps no
// proxy alive, and a proxy holds its remote until its destructor has dealt with the entry, so the
// raw key cannot be reused by another remote meanwhile.
std::mutex gRemotesMutex;
std::map<const tvhost::ipc::Remote*, wp<BpHwBinder>>& remotes() {
    static auto* map = new std::map<const tvhost::ipc::Remote*, wp<BpHwBinder>>();
    return *map;
}

}  // namespace

// One death link: tells the recipient, with the proxy that was linked, once.
struct BpHwBinder::Link : tvhost::ipc::DeathRecipient {
    // Weak, so a link does not keep its recipient alive; if the recipient is gone by the time of
    // the death, nothing is called. The cookie serves only to find the link again in
    // unlinkToDeath.
    wp<IBinder::DeathRecipient> recipient;
    void* cookie;
    // Weak because the proxy owns its links through mLinks, and a strong reference back would keep
    // the proxy alive for good.
    wp<IBinder> who;

    void onRemoteDied(const std::shared_ptr<tvhost::ipc::Remote>&) override {
        sp<IBinder::DeathRecipient> target = recipient.promote();
        if (target != nullptr) target->binderDied(who);
    }
};

// Lookup and insertion share one lock, so concurrent callers with the same remote get the same
// proxy. If the entry's proxy is already being destroyed, promote fails and a new proxy takes over
// the entry.
sp<BpHwBinder> BpHwBinder::forRemote(const std::shared_ptr<tvhost::ipc::Remote>& remote) {
    if (remote == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(gRemotesMutex);
    auto& map = remotes();
    auto it = map.find(remote.get());
    if (it != map.end()) {
        sp<BpHwBinder> existing = it->second.promote();
        if (existing != nullptr) return existing;
    }
    sp<BpHwBinder> binder = new BpHwBinder(remote);
    map[remote.get()] = wp<BpHwBinder>(binder);
    return binder;
}

BpHwBinder::BpHwBinder(std::shared_ptr<tvhost::ipc::Remote> remote) : mRemote(std::move(remote)) {}

BpHwBinder::~BpHwBinder() {
    {
        std::lock_guard<std::mutex> lock(gRemotesMutex);
        auto& map = remotes();
        auto it = map.find(mRemote.get());
        // forRemote may have put a newer proxy under this key after the last strong reference to
        // this one went, so the entry is erased only if it is still this object's.
        if (it != map.end() && it->second.unsafe_get() == this) map.erase(it);
    }
    for (const std::shared_ptr<Link>& link : mLinks) mRemote->unlinkToDeath(link);
}

BpHwBinder* BpHwBinder::remoteBinder() {
    return this;
}

bool BpHwBinder::isAlive() const {
    return mRemote->isAlive();
}

pid_t BpHwBinder::remotePid() const {
    return mRemote->pid();
}

// A oneway call returns once the transport has taken the request: `reply` stays untouched and the
// callback is not run. For a two-way call the callback runs before this returns, and only if the
// reply could be unpacked.
status_t BpHwBinder::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                              TransactCallback callback) {
    Message request;
    status_t err = transport::toMessage(data, &request);
    if (err != OK) return err;
    bool oneway = (flags & FLAG_ONEWAY) != 0;
    Message replyMessage;
    err = mRemote->transact(code, request, oneway ? nullptr : &replyMessage, flags);
    if (err != OK || oneway) return err;
    Parcel local;
    // The callback needs a parcel even when the caller passed no `reply`, so a local one stands
    // in.
    Parcel* replyParcel = reply != nullptr ? reply : &local;
    err = transport::fromMessage(replyMessage, replyParcel);
    if (err != OK) return err;
    if (callback) callback(*replyParcel);
    // The callback may have read from the parcel; rewinding lets the caller read the reply from
    // its start.
    replyParcel->setDataPosition(0);
    return OK;
}

// The lock spans both steps, so an unlinkToDeath on another thread cannot miss a link the
// transport already has. Linking the same recipient twice makes two links, each needing its own
// unlink.
status_t BpHwBinder::linkToDeath(const sp<DeathRecipient>& recipient, void* cookie, uint32_t) {
    if (recipient == nullptr) return BAD_VALUE;
    auto link = std::make_shared<Link>();
    link->recipient = recipient;
    link->cookie = cookie;
    link->who = wp<IBinder>(this);
    std::lock_guard<std::mutex> lock(mMutex);
    status_t err = mRemote->linkToDeath(link);
    if (err == OK) mLinks.push_back(link);
    return err;
}

// Searches from the newest link back and removes one match, so repeated links are undone in
// reverse order. The transport is called after the lock is released.
status_t BpHwBinder::unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie, uint32_t,
                                   wp<DeathRecipient>* outRecipient) {
    std::shared_ptr<Link> link;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mLinks.rbegin(); it != mLinks.rend(); ++it) {
            if ((*it)->recipient == recipient && (*it)->cookie == cookie) {
                link = *it;
                // A reverse iterator's base() is one element further on, so the next one's base is
                // the match itself: with three links and a match at index 1, it.base() is index 2
                // and std::next(it).base() is index 1.
                mLinks.erase(std::next(it).base());
                break;
            }
        }
    }
    if (link == nullptr) return NAME_NOT_FOUND;
    if (outRecipient != nullptr) *outRecipient = link->recipient;
    status_t err = mRemote->unlinkToDeath(link);
    // The notice already went out: the object is dead.
    return err == NAME_NOT_FOUND ? DEAD_OBJECT : err;
}

// ---- the process's pool and the caller ----

ProcessState::ProcessState() = default;

// The reference is held through a heap pointer that is never deleted, so the object outlives
// static destruction for threads still running at exit.
sp<ProcessState> ProcessState::self() {
    static sp<ProcessState>* state = new sp<ProcessState>(new ProcessState());
    return *state;
}

void ProcessState::startThreadPool() {
    tvhost::ipc::Process::self().startThreadPool();
}

// With maxThreads 4 and a joining caller, 3 threads remain: one is started here, the transport may
// add 2, and the caller is the fourth. With 1 and a joining caller nothing is started and the
// caller serves alone.
void ProcessState::setThreadPoolConfiguration(size_t maxThreads, bool callerJoinsPool) {
    // The transport counts threads beyond the first started one and the joiners.
    size_t started = maxThreads - (callerJoinsPool && maxThreads > 0 ? 1 : 0);
    tvhost::ipc::Process::self().setMaxThreads(started > 1 ? started - 1 : 0);
    if (started > 0) startThreadPool();
}

// Answers in the transport's terms, so the result need not equal the maxThreads given to
// setThreadPoolConfiguration.
size_t ProcessState::getMaxThreads() const {
    return tvhost::ipc::Process::self().maxThreads();
}

// One object serves all threads, as it stores nothing about a caller; pid and uid are asked of the
// transport on each call.
IPCThreadState* IPCThreadState::self() {
    static IPCThreadState state;
    return &state;
}

pid_t IPCThreadState::getCallingPid() const {
    return tvhost::ipc::callingIdentity().pid;
}

uid_t IPCThreadState::getCallingUid() const {
    return tvhost::ipc::callingIdentity().uid;
}

void IPCThreadState::joinThreadPool(bool) {
    tvhost::ipc::Process::self().joinThreadPool();
}

}  // namespace hardware
}  // namespace android
