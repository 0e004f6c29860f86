// The local side of a hwbinder object, and the base of the proxies that hold a remote one.
#pragma once

#include <memory>
#include <mutex>

#include <hwbinder/IBinder.h>

namespace tvhost::ipc {
class Node;
}

namespace android {
namespace hardware {

class BHwBinder : public IBinder {
public:
    BHwBinder();

    // Runs onTransact on the calling thread (the transport calls it on a pool thread).
    status_t transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0,
                      TransactCallback callback = nullptr) final;

    status_t linkToDeath(const sp<DeathRecipient>& recipient, void* cookie = nullptr,
                         uint32_t flags = 0) override;
    status_t unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie = nullptr,
                           uint32_t flags = 0, wp<DeathRecipient>* outRecipient = nullptr) override;

    BHwBinder* localBinder() override;

    // The scheduling wishes of the object for the threads that serve it (recorded only).
    int getMinSchedulingPolicy() const { return mSchedPolicy; }
    int getMinSchedulingPriority() const { return mSchedPriority; }
    bool isRequestingSid() const { return mRequestingSid; }

    // Transport side: the node under which the transport serves this object to other processes
    // (made on first use, lives as long as the object).
    tvhost::ipc::Node* transportNode();

protected:
    ~BHwBinder() override;

    // Handles one transaction; a two-way handler that has a reply hands it to `callback` (once).
    // A handler that returns without calling it leaves the sending of the reply to the transport.
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                                TransactCallback callback);

    int mSchedPolicy = 0;
    int mSchedPriority = 0;
    bool mRequestingSid = false;

private:
    std::mutex mNodeMutex;
    std::unique_ptr<void, void (*)(void*)> mNode{nullptr, nullptr};  // made by the transport
};

// Holds the remote binder of a proxy.
class BpHwRefBase : public virtual RefBase {
protected:
    explicit BpHwRefBase(const sp<IBinder>& remote);
    ~BpHwRefBase() override;
    void onFirstRef() override;
    void onLastStrongRef(const void* id) override;

public:
    IBinder* remote() const { return mRemote.get(); }
    const sp<IBinder>& remoteRef() const { return mRemote; }

private:
    sp<IBinder> mRemote;
};

}  // namespace hardware
}  // namespace android
