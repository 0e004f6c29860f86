// Proxies of remote binders: one per remote node while it is alive, death links, calls.
#define LOG_TAG "BpBinder"

#include <binder/BpBinder.h>

#include <algorithm>
#include <cstring>
#include <map>

#include <fcntl.h>

#include <binder/Parcel.h>
#include <log/log.h>
#include <tvhost/ipc/status.h>

namespace android {

namespace {

// Keeps one shared proxy for each remote, and passes calls and death links on to that remote.
// BpBinder::create looks the proxy up in a map under a global mutex, and the destructor takes its
// entry out again. Each proxy's own mutex guards its cached descriptor and its list of obituaries.
// An obituary enters the list with linkToDeath and leaves it when it is unlinked or when the
// remote dies; those still there are unlinked by the destructor.
struct ProxyEntry {
    wp<BpBinder> proxy;
    // Only compared, never followed: a proxy in its destructor can no longer be promoted from the
    // weak pointer, yet still has to recognise its own entry.
    const BpBinder* address;
};
std::mutex gProxiesMutex;
std::map<const tvhost::ipc::Remote*, ProxyEntry> gProxies;

}  // namespace

// One linkToDeath: tells its recipient once, with the proxy as `who`.
class BpBinder::Obituary : public tvhost::ipc::DeathRecipient {
  public:
    Obituary(wp<IBinder::DeathRecipient> recipient, void* cookie, wp<BpBinder> who)
        : recipient(std::move(recipient)), cookie(cookie), who(std::move(who)) {}
    void onRemoteDied(const std::shared_ptr<tvhost::ipc::Remote>&) override {
        // A proxy that is gone unlinked its obituaries first.
        sp<BpBinder> proxy = who.promote();
        if (proxy == nullptr) return;
        {
            std::lock_guard<std::mutex> lock(proxy->mMutex);
            auto& list = proxy->mObituaries;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const std::shared_ptr<Obituary>& o) { return o.get() == this; }),
                       list.end());
        }
        // The lock is released by now, since binderDied may call linkToDeath or unlinkToDeath on
        // this proxy, which take the same mutex. A recipient that no longer exists is passed over.
        if (sp<IBinder::DeathRecipient> target = recipient.promote()) {
            target->binderDied(wp<IBinder>(proxy.get()));
        }
    }

    wp<IBinder::DeathRecipient> recipient;
    void* cookie;
    wp<BpBinder> who;
};

sp<BpBinder> BpBinder::create(const std::shared_ptr<tvhost::ipc::Remote>& remote) {
    std::lock_guard<std::mutex> lock(gProxiesMutex);
    auto found = gProxies.find(remote.get());
    if (found != gProxies.end()) {
        // Promotion fails when the last strong reference is gone but the destructor has not yet
        // removed the entry; a new proxy then takes the entry over.
        if (sp<BpBinder> existing = found->second.proxy.promote()) return existing;
    }
    sp<BpBinder> proxy = sp<BpBinder>::make(remote);
    gProxies[remote.get()] = ProxyEntry{proxy, proxy.get()};
    return proxy;
}

BpBinder::BpBinder(std::shared_ptr<tvhost::ipc::Remote> remote) : mRemote(std::move(remote)) {}

BpBinder::~BpBinder() {
    {
        std::lock_guard<std::mutex> lock(gProxiesMutex);
        auto found = gProxies.find(mRemote.get());
        // If proxy A is on its way out and create has already put B in its place, the address is
        // B's, and A must leave the entry alone.
        if (found != gProxies.end() && found->second.address == this) gProxies.erase(found);
    }
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& obituary : mObituaries) mRemote->unlinkToDeath(obituary);
}

const String16& BpBinder::getInterfaceDescriptor() const {
    std::lock_guard<std::mutex> lock(mMutex);
    // Asks the remote once and keeps the answer; other callers wait on the mutex meanwhile. A
    // failed query is not remembered: it gives an empty descriptor now, and the next call asks
    // again.
    if (!mDescriptorKnown) {
        Parcel data;
        Parcel reply;
        if (const_cast<BpBinder*>(this)->transact(INTERFACE_TRANSACTION, data, &reply) == NO_ERROR) {
            mDescriptor = reply.readString16();
            mDescriptorKnown = true;
        }
    }
    return mDescriptor;
}

bool BpBinder::isBinderAlive() const {
    return mRemote->isAlive();
}

status_t BpBinder::pingBinder() {
    Parcel data;
    Parcel reply;
    return transact(PING_TRANSACTION, data, &reply);
}

status_t BpBinder::dump(int fd, const Vector<String16>& args) {
    Parcel data;
    Parcel reply;
    // The descriptor is duplicated, so the caller still owns its own. It goes first, followed by
    // the argument count and the arguments.
    data.writeFileDescriptor(fd);
    data.writeInt32(static_cast<int32_t>(args.size()));
    for (size_t i = 0; i < args.size(); ++i) data.writeString16(args[i]);
    return transact(DUMP_TRANSACTION, data, &reply);
}

status_t BpBinder::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    tvhost::ipc::Message answer;
    status_t status = mRemote->transact(code, data.parcelData().message(),
                                        reply != nullptr ? &answer : nullptr, flags);
    // Done even when the call failed, so the reply's earlier contents are always replaced.
    if (reply != nullptr) reply->parcelData().adopt(std::move(answer));
    return status;
}

status_t BpBinder::linkToDeath(const sp<DeathRecipient>& recipient, void* cookie, uint32_t) {
    if (recipient == nullptr) return BAD_VALUE;
    // Recipient and proxy are both held weakly: a link keeps neither alive, and the caller has to
    // hold on to the recipient.
    auto obituary = std::make_shared<Obituary>(recipient, cookie, wp<BpBinder>(this));
    std::lock_guard<std::mutex> lock(mMutex);
    // Called with the mutex held, so a death reported by another thread at this moment waits until
    // the obituary is in the list before it removes it.
    status_t status = mRemote->linkToDeath(obituary);
    if (status == OK) mObituaries.push_back(std::move(obituary));
    return status;
}

status_t BpBinder::unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie, uint32_t,
                                 wp<DeathRecipient>* outRecipient) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mRemote->isAlive()) return DEAD_OBJECT;
    // Searches from the newest link back, so when the same recipient and cookie were linked twice,
    // the later link goes first.
    for (auto it = mObituaries.rbegin(); it != mObituaries.rend(); ++it) {
        if ((*it)->recipient != recipient || (*it)->cookie != cookie) continue;
        mRemote->unlinkToDeath(*it);
        if (outRecipient != nullptr) *outRecipient = (*it)->recipient;
        // Turns the reverse iterator into a forward one for the same element: in a list of three,
        // the first step has base 3, and the next one's base is 2, the last index.
        mObituaries.erase(std::next(it).base());
        return NO_ERROR;
    }
    return NAME_NOT_FOUND;
}

BpBinder* BpBinder::remoteBinder() {
    return this;
}

pid_t BpBinder::getDebugPid() const {
    return mRemote->pid();
}

}  // namespace android
