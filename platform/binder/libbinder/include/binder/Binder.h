// Local binder objects, and the base of proxies that hold a remote binder.
#pragma once

#include <memory>

#include <binder/IBinder.h>

namespace android {

namespace internal {
class BinderNode;
}

class BBinder : public IBinder {
  public:
    BBinder();

    const String16& getInterfaceDescriptor() const override;
    bool isBinderAlive() const override;
    status_t pingBinder() override;
    status_t dump(int fd, const Vector<String16>& args) override;
    // Runs onTransact on the calling thread, from the start of `data`.
    status_t transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0) final;
    status_t linkToDeath(const sp<DeathRecipient>& recipient, void* cookie = nullptr,
                         uint32_t flags = 0) override;
    status_t unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie = nullptr,
                           uint32_t flags = 0, wp<DeathRecipient>* outRecipient = nullptr) override;
    BBinder* localBinder() override;

    // The transport's view of this object.
    internal::BinderNode* node() const { return mNode.get(); }

  protected:
    ~BBinder() override;
    // The interface's calls; the base answers the interface descriptor, dump and shell-command
    // transactions (the latter with INVALID_OPERATION to the result receiver).
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                uint32_t flags = 0);

  private:
    std::unique_ptr<internal::BinderNode> mNode;
};

class BpRefBase : public virtual RefBase {
  protected:
    // Holds a strong reference to the remote binder for its whole life.
    explicit BpRefBase(const sp<IBinder>& o);
    ~BpRefBase() override;

    IBinder* remote() const { return mRemote.get(); }

  private:
    BpRefBase(const BpRefBase& o) = delete;
    BpRefBase& operator=(const BpRefBase& o) = delete;

    const sp<IBinder> mRemote;
};

}  // namespace android
