// Death recipients of proxies: the adapter from a binder's death to hidl_death_recipient, and the
// list a proxy keeps of them.
#include <hidl/HidlBinderSupport.h>
#include <hwbinder/ProcessState.h>

namespace android {
namespace hardware {

// Turns the death of a remote binder into a serviceDied() call on a HIDL recipient. link() wraps
// each recipient in an adapter, stores it and registers it with the remote binder; unlink() finds
// the adapter again by its recipient. One mutex guards the list.
hidl_binder_death_recipient::hidl_binder_death_recipient(
        const sp<hidl_death_recipient>& recipient, uint64_t cookie,
        const sp<hidl::base::V1_0::IBase>& base)
    : mRecipient(recipient), mCookie(cookie), mBase(base) {}

// The recipient is held weakly, so if its owner has dropped it, the notice is ignored.
void hidl_binder_death_recipient::binderDied(const wp<IBinder>&) {
    sp<hidl_death_recipient> recipient = mRecipient.promote();
    if (recipient != nullptr) recipient->serviceDied(mCookie, mBase);
}

namespace details {

bool ProxyDeathRecipients::link(IBinder* remote, const sp<hidl_death_recipient>& recipient,
                                uint64_t cookie, const sp<hidl::base::V1_0::IBase>& base) {
    if (remote == nullptr || recipient == nullptr) return false;
    // Notices arrive on the pool's threads.
    ProcessState::self()->startThreadPool();
    sp<hidl_binder_death_recipient> adapter = new hidl_binder_death_recipient(recipient, cookie, base);
    // Held across linkToDeath() too, so unlink() cannot find an adapter that is not registered
    // yet.
    std::lock_guard<std::mutex> lock(mMutex);
    mRecipients.push_back(adapter);
    return remote->linkToDeath(adapter) == OK;
}

bool ProxyDeathRecipients::unlink(IBinder* remote, const sp<hidl_death_recipient>& recipient) {
    if (remote == nullptr || recipient == nullptr) return false;
    std::lock_guard<std::mutex> lock(mMutex);
    // Searches from the newest, so a recipient linked twice loses its latest link first.
    for (auto it = mRecipients.rbegin(); it != mRecipients.rend(); ++it) {
        if ((*it)->getRecipient() == recipient) {
            sp<hidl_binder_death_recipient> adapter = *it;
            // A reverse iterator's base() is one past its element: for index 2, it.base() is 3 and
            // next(it).base() is 2.
            mRecipients.erase(std::next(it).base());
            return remote->unlinkToDeath(adapter) == OK;
        }
    }
    return false;
}

void ProxyDeathRecipients::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    while (!mRecipients.empty()) mRecipients.pop_back();
}

size_t ProxyDeathRecipients::size() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecipients.size();
}

}  // namespace details
}  // namespace hardware
}  // namespace android
