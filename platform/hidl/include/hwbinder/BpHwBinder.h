// A reference to a hwbinder object of another process. There is one per remote object while it
// is referenced, so the same object received twice gives the same BpHwBinder.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <hwbinder/IBinder.h>
#include <sys/types.h>

namespace tvhost::ipc {
class Remote;
}

namespace android {
namespace hardware {

class BpHwBinder : public IBinder {
public:
    // The BpHwBinder of a remote object (made on first use).
    static sp<BpHwBinder> forRemote(const std::shared_ptr<tvhost::ipc::Remote>& remote);

    // DEAD_OBJECT once the object's process has gone.
    status_t transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0,
                      TransactCallback callback = nullptr) override;

    // Each link is one notice; the same recipient and cookie may be linked more than once.
    status_t linkToDeath(const sp<DeathRecipient>& recipient, void* cookie = nullptr,
                         uint32_t flags = 0) override;
    // Removes the newest link of the recipient (and cookie, when given); NAME_NOT_FOUND if none.
    status_t unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie = nullptr,
                           uint32_t flags = 0, wp<DeathRecipient>* outRecipient = nullptr) override;

    BpHwBinder* remoteBinder() override;

    bool isAlive() const;
    // The pid of the object's process (0 when unknown).
    pid_t remotePid() const;
    const std::shared_ptr<tvhost::ipc::Remote>& remote() const { return mRemote; }

protected:
    ~BpHwBinder() override;

private:
    struct Link;
    explicit BpHwBinder(std::shared_ptr<tvhost::ipc::Remote> remote);

    std::shared_ptr<tvhost::ipc::Remote> mRemote;
    std::mutex mMutex;
    std::vector<std::shared_ptr<Link>> mLinks;
};

}  // namespace hardware
}  // namespace android
