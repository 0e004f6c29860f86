// A proxy for a binder object of another process.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <binder/IBinder.h>
#include <tvhost/ipc/remote.h>

namespace android {

// Puts the IBinder interface on top of a shared transport Remote, which stands for the node in the
// other process. Proxies come from create, since the constructor is private and open only to sp.
// Beside the remote, a proxy keeps the interface descriptor with a flag for whether it is known, a
// list of obituaries, and a mutex.
class BpBinder : public IBinder {
  public:
    // The proxy for a remote node: the same one while it is alive.
    static sp<BpBinder> create(const std::shared_ptr<tvhost::ipc::Remote>& remote);

    const String16& getInterfaceDescriptor() const override;
    bool isBinderAlive() const override;
    status_t pingBinder() override;
    status_t dump(int fd, const Vector<String16>& args) override;
    status_t transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0) override;
    status_t linkToDeath(const sp<DeathRecipient>& recipient, void* cookie = nullptr,
                         uint32_t flags = 0) override;
    status_t unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie = nullptr,
                           uint32_t flags = 0, wp<DeathRecipient>* outRecipient = nullptr) override;
    BpBinder* remoteBinder() override;

    // Returns a reference to the member, so copy the shared_ptr to keep it beyond the proxy's
    // life.
    const std::shared_ptr<tvhost::ipc::Remote>& remote() const { return mRemote; }
    // The owning process's pid.
    pid_t getDebugPid() const;

  protected:
    // Protected because reference counting ends the proxy's life, not a direct delete.
    ~BpBinder() override;

  private:
    explicit BpBinder(std::shared_ptr<tvhost::ipc::Remote> remote);
    // Lets sp<BpBinder>::make reach the private constructor.
    friend class sp<BpBinder>;
    class Obituary;

    std::shared_ptr<tvhost::ipc::Remote> mRemote;
    mutable std::mutex mMutex;
    // Mutable, like the mutex and the descriptor, so that const methods such as
    // getInterfaceDescriptor can update it.
    mutable bool mDescriptorKnown = false;
    mutable String16 mDescriptor;
    std::vector<std::shared_ptr<Obituary>> mObituaries;
};

}  // namespace android
