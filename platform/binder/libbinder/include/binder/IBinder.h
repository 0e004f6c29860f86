// The base of every binder object, local or remote.
#pragma once

#include <cstdint>

#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>
#include <utils/Vector.h>

#include <tvhost/binder/codes.h>

namespace android {

class BBinder;
class BpBinder;
class IInterface;
class Parcel;

class IBinder : public virtual RefBase {
  public:
    enum {
        FIRST_CALL_TRANSACTION = tvhost::binder::kFirstCallTransaction,
        LAST_CALL_TRANSACTION = tvhost::binder::kLastCallTransaction,
        PING_TRANSACTION = tvhost::binder::kPingTransaction,
        DUMP_TRANSACTION = tvhost::binder::kDumpTransaction,
        SHELL_COMMAND_TRANSACTION = tvhost::binder::kShellCommandTransaction,
        INTERFACE_TRANSACTION = tvhost::binder::kInterfaceTransaction,
        SYSPROPS_TRANSACTION = tvhost::binder::kSyspropsTransaction,
        DEBUG_PID_TRANSACTION = tvhost::binder::kDebugPidTransaction,
        FLAG_ONEWAY = 0x00000001,
    };

    IBinder();

    // The local interface when this binder is the object implementing `descriptor`.
    virtual sp<IInterface> queryLocalInterface(const String16& descriptor);
    virtual const String16& getInterfaceDescriptor() const = 0;
    virtual bool isBinderAlive() const = 0;
    virtual status_t pingBinder() = 0;
    virtual status_t dump(int fd, const Vector<String16>& args) = 0;
    virtual status_t transact(uint32_t code, const Parcel& data, Parcel* reply,
                              uint32_t flags = 0) = 0;

    class DeathRecipient : public virtual RefBase {
      public:
        virtual void binderDied(const wp<IBinder>& who) = 0;
    };
    // Remote binders only: INVALID_OPERATION for a local one, DEAD_OBJECT when already gone.
    virtual status_t linkToDeath(const sp<DeathRecipient>& recipient, void* cookie = nullptr,
                                 uint32_t flags = 0) = 0;
    // NAME_NOT_FOUND when that recipient and cookie are not linked.
    virtual status_t unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie = nullptr,
                                   uint32_t flags = 0, wp<DeathRecipient>* outRecipient = nullptr) = 0;

    virtual bool checkSubclass(const void* subclassID) const;
    virtual BBinder* localBinder();
    virtual BpBinder* remoteBinder();

  protected:
    ~IBinder() override;
};

}  // namespace android
