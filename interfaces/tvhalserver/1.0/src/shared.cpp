// Pieces every family of the package shares: the proxies' death-recipient list, the wrappers'
// oneway queue, and the fatal end of a broken implementation contract.
#include <cstdlib>

#include <log/log.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/class_shapes.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

void fatal(const char* tag, const std::string& message) {
    __android_log_assert(nullptr, tag, "%s", message.c_str());
}

// Tells the recipient of the death of the object it was linked for, with its cookie.
struct DeathRecipients::Adapter : public ::android::hardware::IBinder::DeathRecipient {
    Adapter(const sp<hidl_death_recipient>& recipient, uint64_t cookie, const wp<IBase>& base)
        : recipient(recipient), cookie(cookie), base(base) {}

    void binderDied(const wp<::android::hardware::IBinder>&) override {
        sp<hidl_death_recipient> target = recipient.promote();
        if (target != nullptr) target->serviceDied(cookie, base);
    }

    const wp<hidl_death_recipient> recipient;
    const uint64_t cookie;
    const wp<IBase> base;
};

DeathRecipients::DeathRecipients() = default;
DeathRecipients::~DeathRecipients() = default;

bool DeathRecipients::link(const sp<::android::hardware::IBinder>& remote,
                           const sp<hidl_death_recipient>& recipient, uint64_t cookie,
                           const wp<IBase>& base) {
    if (recipient == nullptr) return false;
    std::lock_guard<std::mutex> lock(mMutex);
    sp<Adapter> adapter = new Adapter(recipient, cookie, base);
    mAdapters.push_back(adapter);
    return remote->linkToDeath(adapter, nullptr, 0) == ::android::OK;
}

bool DeathRecipients::unlink(const sp<::android::hardware::IBinder>& remote,
                             const sp<hidl_death_recipient>& recipient) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Newest first: two links of one recipient are undone in the opposite order.
    for (auto it = mAdapters.rbegin(); it != mAdapters.rend(); ++it) {
        if ((*it)->recipient.unsafe_get() == recipient.get()) {
            const ::android::status_t err = remote->unlinkToDeath(*it);
            mAdapters.erase(std::next(it).base());
            return err == ::android::OK;
        }
    }
    return false;
}

void DeathRecipients::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    while (!mAdapters.empty()) mAdapters.pop_back();
}

namespace {
constexpr size_t kOnewayQueueLimit = 3000;
}

OnewayQueue::OnewayQueue() {
    mRunner.start(kOnewayQueueLimit);
}

Return<void> OnewayQueue::add(std::function<void()> task) {
    if (!mRunner.push(std::move(task))) {
        return ::android::hardware::Status::fromExceptionCode(
                ::android::hardware::Status::EX_TRANSACTION_FAILED,
                "Passthrough oneway function queue exceeds maximum size.");
    }
    return Void();
}

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
