// An interface in the libbinder style (what the AIDL generator writes), shared by the test
// server and the tests: IEcho with a callback interface IEchoCallback.
#pragma once

#include <string>
#include <vector>

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <binder/Status.h>

namespace bindertest {

using android::binder::Status;

// Declares two interfaces and, for each, the pair of classes that carry it across processes. A
// client holds a Bp proxy, obtained through interface_cast, whose methods send a transaction code
// from the enum; the Bn stub receives that code in onTransact and calls the virtual method which a
// concrete service or callback implements. IEcho takes IEchoCallback as an argument, so the roles
// turn round for callbacks: the client owns the stub and the service calls the proxy.
class IEchoCallback : public android::IInterface {
  public:
    DECLARE_META_INTERFACE(EchoCallback)
    enum { TIMES_TEN = android::IBinder::FIRST_CALL_TRANSACTION, NOTIFY };
    virtual int32_t timesTen(int32_t value) = 0;
    // Oneway.
    virtual void notify(const std::string& text) = 0;
};

class IEcho : public android::IInterface {
  public:
    // Declares the descriptor and asInterface, which IMPLEMENT_META_INTERFACE defines in the
    // source file. The name given there has to match this one, since it selects the BpEcho class.
    DECLARE_META_INTERFACE(Echo)
    enum {
        // The codes are the wire format between processes and count up from here.
        // BnEcho::onTransact accepts the range ECHO to WHO, so both ends of the list matter.
        ECHO = android::IBinder::FIRST_CALL_TRANSACTION,  // string, int32 vector -> both back
        CALL_BACK,                                        // callback, int32 -> its timesTen
        NOTIFY_LATER,                                     // callback, string: notify from a thread
        FAIL,                                             // int32 -> the service's own error code
        WHO,                                              // -> name of the service
    };
    // The proxy fills the output parameters only after an OK status, so callers check that before
    // they use them.
    virtual Status echo(const std::string& text, const std::vector<int32_t>& values,
                        std::string* textOut, std::vector<int32_t>* valuesOut) = 0;
    virtual Status callBack(const android::sp<IEchoCallback>& callback, int32_t value,
                            int32_t* result) = 0;
    virtual Status notifyLater(const android::sp<IEchoCallback>& callback, const std::string& text) = 0;
    virtual Status fail(int32_t code) = 0;
    virtual Status who(std::string* name) = 0;
};

class BpEchoCallback : public android::BpInterface<IEchoCallback> {
  public:
    // asInterface constructs the proxy with this signature when the binder has no local
    // implementation.
    explicit BpEchoCallback(const android::sp<android::IBinder>& remote)
        : BpInterface<IEchoCallback>(remote) {}
    int32_t timesTen(int32_t value) override;
    void notify(const std::string& text) override;
};

class BnEchoCallback : public android::BnInterface<IEchoCallback> {
  protected:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags) override;
};

class BpEcho : public android::BpInterface<IEcho> {
  public:
    explicit BpEcho(const android::sp<android::IBinder>& remote) : BpInterface<IEcho>(remote) {}
    Status echo(const std::string& text, const std::vector<int32_t>& values, std::string* textOut,
                std::vector<int32_t>* valuesOut) override;
    Status callBack(const android::sp<IEchoCallback>& callback, int32_t value, int32_t* result) override;
    Status notifyLater(const android::sp<IEchoCallback>& callback, const std::string& text) override;
    Status fail(int32_t code) override;
    Status who(std::string* name) override;
};

class BnEcho : public android::BnInterface<IEcho> {
  protected:
    // Protected because callers go through BBinder::transact, which dispatches here; EchoService
    // overrides it once more for shell commands.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags) override;
};

}  // namespace bindertest
