// References to nodes of other processes: calls, death links, and the release of the owner's
// count when the last holder here lets go.
#include "process_impl.h"

#include <algorithm>

namespace tvhost::ipc {

// Gives back everything counted for this process in one Release: three addAcquired() calls lead to
// a single frame with count 3, and none to no frame.
RemoteNode::~RemoteNode() {
    uint32_t acquired = mAcquired.load();
    if (acquired > 0) mProcess.sendControl(mPeer, wire::FrameType::Release, mId, acquired, "");
    mProcess.forgetRemote(mPeer->endpoint, mId, this);
}

int32_t RemoteNode::transact(uint32_t code, Message& data, Message* reply, uint32_t flags) {
    if (!isAlive()) return kDeadObject;
    return mProcess.call(mPeer, mId, code, data, reply, flags);
}

bool RemoteNode::isAlive() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return !mDied && !mPeer->dead;
}

int32_t RemoteNode::linkToDeath(const std::shared_ptr<DeathRecipient>& recipient) {
    if (recipient == nullptr) return kBadValue;
    std::lock_guard<std::mutex> lock(mMutex);
    if (mDied || mPeer->dead) return kDeadObject;
    mRecipients.push_back(recipient);
    return kOk;
}

// Duplicate links are kept, so each needs its own unlink, and the latest goes first. With [A, B,
// A], the reverse search for A stops at index 2, and next(found).base() turns that into the
// forward iterator erase needs.
int32_t RemoteNode::unlinkToDeath(const std::shared_ptr<DeathRecipient>& recipient) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = std::find(mRecipients.rbegin(), mRecipients.rend(), recipient);
    if (found == mRecipients.rend()) return kNameNotFound;
    mRecipients.erase(std::next(found).base());
    return kOk;
}

// Only the first call hands out notices. They are queued rather than run here, so no recipient is
// called under mMutex, and each holds `self` to keep this node alive until it has run.
void RemoteNode::died(std::vector<std::function<void()>>* notices) {
    std::vector<std::shared_ptr<DeathRecipient>> recipients;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDied) return;
        mDied = true;
        recipients.swap(mRecipients);
    }
    std::shared_ptr<Remote> self = shared_from_this();
    for (auto& recipient : recipients) {
        notices->push_back([recipient, self] { recipient->onRemoteDied(self); });
    }
}

}  // namespace tvhost::ipc
