// The receiver of a shell command's result.
#pragma once

#include <binder/IInterface.h>

namespace android {

// Defines a one-call interface that carries an integer result code, with BpResultReceiver as the
// sending side and BnResultReceiver as the base for objects that take the call in onTransact.
class IResultReceiver : public IInterface {
  public:
    DECLARE_META_INTERFACE(ResultReceiver)

    enum { OP_SEND = IBinder::FIRST_CALL_TRANSACTION };
    // Oneway.
    virtual void send(int32_t resultCode) = 0;
};

class BnResultReceiver : public BnInterface<IResultReceiver> {
  protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0) override;
};

class BpResultReceiver : public BpInterface<IResultReceiver> {
  public:
    explicit BpResultReceiver(const sp<IBinder>& remote) : BpInterface<IResultReceiver>(remote) {}
    // Returns void, so a caller does not learn whether the code was delivered.
    void send(int32_t resultCode) override;
};

}  // namespace android
