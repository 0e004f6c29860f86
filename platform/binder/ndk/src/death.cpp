// NDK death recipients: one recipient links to many binders, each link with its cookie.
#include "ibinder_internal.h"

#include <algorithm>
#include <vector>

#include <tvhost/ipc/status.h>

using namespace tvhost;

namespace {

// Tells NDK clients when a remote binder dies, with one link object per registration and a list of
// those links in state shared with the recipient handle. Linking lists the link and then registers
// it with the remote; a death or an explicit unlink takes it out again, and whichever removes it
// first runs the callbacks. The list is guarded by the state's mutex, which is released before a
// callback or the remote is called. Links refer to the state weakly, so a death reported after the
// recipient is deleted does nothing.
struct RecipientState;

// One linkToDeath: told once, then it is gone.
class Link : public ipc::DeathRecipient {
  public:
    Link(std::weak_ptr<RecipientState> owner, const ipc::Remote* remote, void* cookie)
        : owner(std::move(owner)), remote(remote), cookie(cookie) {}
    void onRemoteDied(const std::shared_ptr<ipc::Remote>& who) override;

    // Weak because the state's list owns the links; a strong pointer back would form a cycle and
    // keep both alive.
    std::weak_ptr<RecipientState> owner;
    // Used only to compare addresses when unlinking.
    const ipc::Remote* remote;
    void* cookie;
};

struct RecipientState {
    AIBinder_DeathRecipient_onBinderDied onDied = nullptr;
    AIBinder_DeathRecipient_onBinderUnlinked onUnlinked = nullptr;
    std::mutex mutex;
    std::vector<std::shared_ptr<Link>> links;

    // Returns true to just one caller per link, which settles a race between a death and an
    // unlink.
    bool remove(const Link* link) {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = std::find_if(links.begin(), links.end(),
                                  [&](const std::shared_ptr<Link>& l) { return l.get() == link; });
        if (found == links.end()) return false;
        links.erase(found);
        return true;
    }
};

void Link::onRemoteDied(const std::shared_ptr<ipc::Remote>&) {
    std::shared_ptr<RecipientState> state = owner.lock();
    // A failed removal means an unlink got there first and has taken over the onUnlinked call.
    if (state == nullptr || !state->remove(this)) return;
    if (state->onDied != nullptr) state->onDied(cookie);
    if (state->onUnlinked != nullptr) state->onUnlinked(cookie);
}

}  // namespace

struct AIBinder_DeathRecipient {
    std::shared_ptr<RecipientState> state = std::make_shared<RecipientState>();
};

AIBinder_DeathRecipient* AIBinder_DeathRecipient_new(AIBinder_DeathRecipient_onBinderDied onDied) {
    if (onDied == nullptr) return nullptr;
    auto* recipient = new AIBinder_DeathRecipient();
    recipient->state->onDied = onDied;
    return recipient;
}

void AIBinder_DeathRecipient_setOnUnlinked(AIBinder_DeathRecipient* recipient,
                                           AIBinder_DeathRecipient_onBinderUnlinked onUnlinked) {
    recipient->state->onUnlinked = onUnlinked;
}

void AIBinder_DeathRecipient_delete(AIBinder_DeathRecipient* recipient) {
    delete recipient;
}

binder_status_t AIBinder_linkToDeath(AIBinder* binder, AIBinder_DeathRecipient* recipient,
                                     void* cookie) {
    if (binder == nullptr || recipient == nullptr) return STATUS_UNEXPECTED_NULL;
    if (!binder->isRemote()) return STATUS_INVALID_OPERATION;  // a local binder cannot die
    const auto& remote = static_cast<ndk::ABpBinder*>(binder)->remote();
    auto link = std::make_shared<Link>(recipient->state, remote.get(), cookie);
    {
        // Listed before it is registered: a death reported at once would otherwise not find the
        // link and would be dropped.
        std::lock_guard<std::mutex> lock(recipient->state->mutex);
        recipient->state->links.push_back(link);
    }
    binder_status_t status = remote->linkToDeath(link);
    // Takes the link back out without calling onUnlinked, so after a failure the cookie is still
    // the caller's to release.
    if (status != STATUS_OK) recipient->state->remove(link.get());
    return status;
}

binder_status_t AIBinder_unlinkToDeath(AIBinder* binder, AIBinder_DeathRecipient* recipient,
                                       void* cookie) {
    if (binder == nullptr || recipient == nullptr) return STATUS_UNEXPECTED_NULL;
    if (!binder->isRemote()) return STATUS_INVALID_OPERATION;
    const auto& remote = static_cast<ndk::ABpBinder*>(binder)->remote();
    std::shared_ptr<Link> link;
    {
        std::lock_guard<std::mutex> lock(recipient->state->mutex);
        auto& links = recipient->state->links;
        // Binder and cookie must both match. Linking twice with the same pair makes two links, and
        // each unlink removes one.
        auto found = std::find_if(links.begin(), links.end(), [&](const std::shared_ptr<Link>& l) {
            return l->remote == remote.get() && l->cookie == cookie;
        });
        if (found == links.end()) return STATUS_NAME_NOT_FOUND;
        link = *found;
        links.erase(found);
    }
    // The local shared pointer keeps the link alive here, now that the list has let go of it.
    remote->unlinkToDeath(link);
    if (recipient->state->onUnlinked != nullptr) recipient->state->onUnlinked(cookie);
    return STATUS_OK;
}
