// The NDK front end's objects over the transport: classes, local binders (nodes of this
// process), proxies of remote ones, parcels and statuses.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <android/binder_ibinder.h>
#include <android/binder_parcel.h>
#include <android/binder_status.h>
#include <tvhost/binder/parcel_data.h>
#include <tvhost/binder/status_value.h>
#include <tvhost/ipc/node.h>
#include <tvhost/ipc/remote.h>

struct AIBinder_Class {
    std::string descriptor;
    std::u16string descriptor16;
    AIBinder_Class_onCreate onCreate = nullptr;
    AIBinder_Class_onDestroy onDestroy = nullptr;
    AIBinder_Class_onTransact onTransact = nullptr;
    AIBinder_onDump onDump = nullptr;
    AIBinder_handleShellCommand handleShellCommand = nullptr;
};

namespace tvhost::ndk {

// What weak references see of a binder: cleared, under the mutex, before the binder goes.
struct WeakState {
    std::mutex mutex;
    AIBinder* binder;
};

}  // namespace tvhost::ndk

struct AIBinder {
    explicit AIBinder(const AIBinder_Class* clazz);
    virtual ~AIBinder() = default;
    AIBinder(const AIBinder&) = delete;
    AIBinder& operator=(const AIBinder&) = delete;

    virtual bool isRemote() const = 0;
    // The reference the transport carries for it.
    virtual tvhost::ipc::Object toObject() = 0;
    virtual binder_status_t transact(transaction_code_t code, AParcel* in, AParcel* out,
                                     binder_flags_t flags) = 0;

    void incStrong() { mStrong.fetch_add(1); }
    void decStrong();
    // A strong reference when one still exists.
    bool tryIncStrong();

    std::atomic<const AIBinder_Class*> clazz;
    std::atomic<int32_t> mStrong{0};
    std::shared_ptr<tvhost::ndk::WeakState> weak;

  protected:
    // Runs once the last strong reference is gone, before the object is freed.
    virtual void onLastStrongRef() {}
};

namespace tvhost::ndk {

// A binder of this process.
class ABBinder : public AIBinder, public ipc::Node {
  public:
    ABBinder(const AIBinder_Class* clazz, void* args);
    ~ABBinder() override;

    bool isRemote() const override { return false; }
    ipc::Object toObject() override { return ipc::Object::ofLocal(0, this); }
    binder_status_t transact(transaction_code_t code, AParcel* in, AParcel* out,
                             binder_flags_t flags) override;

    int32_t onTransact(uint32_t code, ipc::Message& data, ipc::Message* reply,
                       uint32_t flags) override;
    void pin() override { incStrong(); }
    void unpin() override { decStrong(); }

    void* userData() const { return mUserData; }
    binder_status_t dispatch(transaction_code_t code, AParcel* in, AParcel* out);

  private:
    void* mUserData;
};

// A binder of another process (or a loopback reference).
class ABpBinder : public AIBinder {
  public:
    // The proxy for a remote node, the same one while it is alive; one strong reference.
    static AIBinder* forRemote(const std::shared_ptr<ipc::Remote>& remote);

    bool isRemote() const override { return true; }
    ipc::Object toObject() override { return ipc::Object::ofRemote(0, mRemote); }
    binder_status_t transact(transaction_code_t code, AParcel* in, AParcel* out,
                             binder_flags_t flags) override;
    const std::shared_ptr<ipc::Remote>& remote() const { return mRemote; }

  private:
    explicit ABpBinder(std::shared_ptr<ipc::Remote> remote);
    void onLastStrongRef() override;
    std::shared_ptr<ipc::Remote> mRemote;
};

// The binder for an object that arrived (one strong reference, or null).
AIBinder* fromObject(const ipc::Object& object);

}  // namespace tvhost::ndk

struct AParcel {
    mutable tvhost::binder::ParcelData data;
    AIBinder* binder = nullptr;  // the one prepareTransaction made it for; not owned
};

struct AStatus {
    tvhost::binder::StatusValue value;
};
