// A hwbinder object: a local object (BHwBinder) or a reference to one in another process
// (BpHwBinder). Transactions hand their reply to a callback on the calling thread.
#pragma once

#include <cstdint>
#include <functional>

#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {
namespace hardware {

class BHwBinder;
class BpHwBinder;
class Parcel;

class IBinder : public virtual RefBase {
public:
    enum {
        FIRST_CALL_TRANSACTION = 0x00000001,
        LAST_CALL_TRANSACTION = 0x0effffff,
        FLAG_ONEWAY = 0x00000001,
    };

    using TransactCallback = std::function<void(Parcel&)>;

    IBinder();

    // Two-way: the reply is handed to `callback` (when given) before transact returns. Oneway: no
    // reply. The returned status is the transport's; the call's own outcome is in the reply.
    virtual status_t transact(uint32_t code, const Parcel& data, Parcel* reply,
                              uint32_t flags = 0, TransactCallback callback = nullptr) = 0;

    class DeathRecipient : public virtual RefBase {
    public:
        virtual void binderDied(const wp<IBinder>& who) = 0;
    };

    // Told once, on a thread of this process's pool, when the object's process goes away.
    // A local object never dies while referenced: linking to it is INVALID_OPERATION.
    virtual status_t linkToDeath(const sp<DeathRecipient>& recipient, void* cookie = nullptr,
                                 uint32_t flags = 0) = 0;
    virtual status_t unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie = nullptr,
                                   uint32_t flags = 0, wp<DeathRecipient>* outRecipient = nullptr) = 0;

    virtual BHwBinder* localBinder();
    virtual BpHwBinder* remoteBinder();

protected:
    virtual ~IBinder();
};

}  // namespace hardware
}  // namespace android
