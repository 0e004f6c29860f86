// vendor.quorvel.hardware.droidvndaudio@1.0: descriptors, stubs and the client calls of both
// interfaces. Requests are plain hwbinder parcels: the interface token, then the vectors in their
// HIDL wire forms; replies start with the call's own status word.
#define LOG_TAG "droidvndaudio@1.0"

#include <vendor/quorvel/hardware/droidvndaudio/1.0/IDroidVndAudio.h>

#include <deque>
#include <mutex>

#include <android/hidl/base/1.0/BnHwBase.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/ServiceManagement.h>
#include <hidl/Static.h>
#include <hwbinder/Parcel.h>
#include <log/log.h>

namespace vendor::quorvel::hardware::droidvndaudio::V1_0 {

using ::android::BAD_TYPE;
using ::android::BAD_VALUE;
using ::android::OK;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::IBinder;
using ::android::hardware::Parcel;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::android::hidl::base::V1_0::BnHwBase;
using ::android::hidl::base::V1_0::IBase;

// Carries the calls of both interfaces over hwbinder by hand-written marshalling. On the sending
// side DroidVndAudioServerClient and callOnCommand write the interface token and the arguments
// into a parcel and pass it to transact, which decodes the reply. On the receiving side the two
// BnHw stubs check the token, decode the arguments, call the implementation and write the reply.
// Writer and reader must agree on the order of fields, so a change on one side needs the same
// change on the other. registerStubs has to run before the runtime is asked for a binder of either
// interface, so registerAsService and connect call it first.
const char* IDroidVndAudioServer::descriptor = "vendor.quorvel.hardware.droidvndaudio@1.0::IDroidVndAudioServer";
const char* IDroidVndAudioCallback::descriptor = "vendor.quorvel.hardware.droidvndaudio@1.0::IDroidVndAudioCallback";

// The chain runs from the most derived interface to the base. The unqualified descriptor is this
// interface's own, which hides the one in IBase.
Return<void> IDroidVndAudioServer::interfaceChain(interfaceChain_cb cb) {
    cb({descriptor, IBase::descriptor});
    return Void();
}

// The runtime looks up the stub factory by this string, so it must be the key that registerStubs
// uses.
Return<void> IDroidVndAudioServer::interfaceDescriptor(interfaceDescriptor_cb cb) {
    cb(descriptor);
    return Void();
}

Return<void> IDroidVndAudioCallback::interfaceChain(interfaceChain_cb cb) {
    cb({descriptor, IBase::descriptor});
    return Void();
}

Return<void> IDroidVndAudioCallback::interfaceDescriptor(interfaceDescriptor_cb cb) {
    cb(descriptor);
    return Void();
}

namespace {

// The two lists of a message as the parcel refers to them until it is sent.
struct WireLists {
    hidl_vec<uint32_t> words;
    hidl_vec<hidl_string> texts;

    WireLists(const std::vector<uint32_t>& w, const std::vector<std::string>& t) : words(w) {
        texts.resize(t.size());
        for (size_t i = 0; i < t.size(); ++i) texts[i] = t[i];
    }
    // Words go first, then texts, the order in which readLists takes them. A failed first write
    // leaves the second undone.
    status_t write(Parcel* parcel) const {
        status_t err = ::android::hardware::writeToParcel(words, parcel);
        return err == OK ? ::android::hardware::writeToParcel(texts, parcel) : err;
    }
};

status_t readLists(const Parcel& parcel, std::vector<uint32_t>* words, std::vector<std::string>* texts) {
    const hidl_vec<uint32_t>* inWords = nullptr;
    const hidl_vec<hidl_string>* inTexts = nullptr;
    status_t err = ::android::hardware::readFromParcel(&inWords, parcel);
    if (err == OK) err = ::android::hardware::readFromParcel(&inTexts, parcel);
    // Both lists are read before either output is touched, so on failure the caller's vectors keep
    // what they held.
    if (err != OK) return err;
    words->assign(inWords->begin(), inWords->end());
    texts->clear();
    // Building each text from pointer and length keeps zero bytes inside it. The copies also free
    // the caller from the parcel's lifetime.
    for (const hidl_string& text : *inTexts) texts->emplace_back(text.c_str(), text.size());
    return OK;
}

// Turns transactions on the bridge into calls of the implementation, which it keeps alive through
// a strong reference.
class BnHwDroidVndAudioServer : public BnHwBase {
  public:
    explicit BnHwDroidVndAudioServer(const sp<IDroidVndAudioServer>& impl)
        : BnHwBase(impl, kPackage, "IDroidVndAudioServer"), mImpl(impl) {}

    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                        TransactCallback callback) override {
        // Codes that are not this interface's own go to the base stub, which serves the calls
        // common to HIDL interfaces.
        if (code != TRANSACTION_setCallback && code != TRANSACTION_sendCommand) {
            return BnHwBase::onTransact(code, data, reply, flags, callback);
        }
        // The token was written first, so it has to be consumed before the arguments. A call meant
        // for another interface ends here with nothing decoded.
        if (!data.enforceInterface(IDroidVndAudioServer::descriptor)) return BAD_TYPE;
        if (code == TRANSACTION_setCallback) {
            sp<IBinder> handler;
            // A null binder is a valid request, the one that clears the handler, so the nullable
            // read is needed.
            status_t err = data.readNullableStrongBinder(&handler);
            if (err != OK) return err;
            // The implementation's status travels inside the reply while the transaction itself
            // returns OK. That lets the client tell a refusal from a bridge it could not reach.
            reply->writeInt32(mImpl->setCallback(handler));
            callback(*reply);
            return OK;
        }
        std::vector<uint32_t> in;
        std::vector<std::string> inStr;
        status_t err = readLists(data, &in, &inStr);
        if (err != OK) return err;
        CommandResult result;
        const status_t status = mImpl->sendCommand(in, inStr, &result);
        // Must stay in scope until callback has sent the reply, since the parcel refers to these
        // lists.
        WireLists out(result.out, result.outStr);
        reply->writeInt32(status);
        // ret and the lists are written whatever the status is, so the reply has one layout. With
        // no handler registered it holds NO_INIT, 0 and two empty lists.
        reply->writeInt32(result.ret);
        err = out.write(reply);
        if (err != OK) return err;
        callback(*reply);
        return OK;
    }

  private:
    const sp<IDroidVndAudioServer> mImpl;
};

// The handler's counterpart of the stub above: it receives onCommand in the process that owns the
// handler.
class BnHwDroidVndAudioCallback : public BnHwBase {
  public:
    explicit BnHwDroidVndAudioCallback(const sp<IDroidVndAudioCallback>& impl)
        : BnHwBase(impl, kPackage, "IDroidVndAudioCallback"), mImpl(impl) {}

    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                        TransactCallback callback) override {
        if (code != TRANSACTION_onCommand) return BnHwBase::onTransact(code, data, reply, flags, callback);
        // onCommand and setCallback both have code 1, so the code cannot tell the interfaces
        // apart; the token does.
        if (!data.enforceInterface(IDroidVndAudioCallback::descriptor)) return BAD_TYPE;
        std::vector<uint32_t> in;
        std::vector<std::string> inStr;
        status_t err = readLists(data, &in, &inStr);
        if (err != OK) return err;
        // The argument vectors belong to this call alone, so the handler may change them.
        CommandResult result = mImpl->onCommand(in, inStr);
        WireLists out(result.out, result.outStr);
        // No status word precedes ret here, unlike in the reply to sendCommand; callOnCommand
        // relies on that.
        reply->writeInt32(result.ret);
        err = out.write(reply);
        if (err != OK) return err;
        callback(*reply);
        return OK;
    }

  private:
    const sp<IDroidVndAudioCallback> mImpl;
};

// Reads ret, out and outStr of a reply.
status_t readResult(const Parcel& reply, CommandResult* result) {
    // ret is already stored when reading the lists fails, so the result counts only if OK is
    // returned.
    status_t err = reply.readInt32(&result->ret);
    return err == OK ? readLists(reply, &result->out, &result->outStr) : err;
}

status_t transact(const sp<IBinder>& remote, uint32_t code, const Parcel& data,
                  const std::function<status_t(const Parcel&)>& read) {
    Parcel reply;
    status_t readError = OK;
    // The reply is decoded inside the callback, while the received parcel is at hand. A decoding
    // error is kept apart in readError and returned only if the transport itself reported none.
    status_t err = remote->transact(code, data, &reply, 0, [&](Parcel& received) { readError = read(received); });
    return err != OK ? err : readError;
}

}  // namespace

void registerStubs() {
    static std::once_flag once;
    // Both registering and connecting come through here, from any thread; call_once lets later
    // callers pass only when the map is filled.
    std::call_once(once, [] {
        auto& stubs = ::android::hardware::details::getBnConstructorMap();
        stubs.set(IDroidVndAudioServer::descriptor, [](void* object) -> sp<IBinder> {
            return new BnHwDroidVndAudioServer(static_cast<IDroidVndAudioServer*>(object));
        });
        stubs.set(IDroidVndAudioCallback::descriptor, [](void* object) -> sp<IBinder> {
            return new BnHwDroidVndAudioCallback(static_cast<IDroidVndAudioCallback*>(object));
        });
    });
}

status_t IDroidVndAudioServer::registerAsService(const sp<IDroidVndAudioServer>& service) {
    registerStubs();
    return ::android::hardware::details::registerAsServiceInternal(service, "default");
}

std::unique_ptr<DroidVndAudioServerClient> DroidVndAudioServerClient::connect() {
    registerStubs();
    // The first false turns off retrying, so an unregistered bridge gives null at once; the second
    // asks for no passthrough stub.
    sp<IBase> base = ::android::hardware::details::getRawServiceInternal(IDroidVndAudioServer::descriptor,
                                                                         "default", false, false);
    if (base == nullptr) return nullptr;
    // For a bridge in another process this is the remote binder behind the base proxy, and the
    // client's calls are sent straight to it.
    sp<IBinder> remote = ::android::hardware::getOrCreateCachedBinder(base.get());
    if (remote == nullptr) return nullptr;
    // Plain new is used because make_unique cannot reach the private constructor.
    std::unique_ptr<DroidVndAudioServerClient> client(new DroidVndAudioServerClient());
    client->mBase = base;
    client->mRemote = remote;
    return client;
}

status_t DroidVndAudioServerClient::setCallback(const sp<IDroidVndAudioCallback>& callback, int32_t* status) {
    sp<IBinder> stub = callback != nullptr ? ::android::hardware::getOrCreateCachedBinder(callback.get()) : nullptr;
    // A callback for which no stub can be made is an error here. Sending null in its place would
    // clear the handler already registered.
    if (callback != nullptr && stub == nullptr) return BAD_VALUE;
    Parcel data;
    data.writeInterfaceToken(IDroidVndAudioServer::descriptor);
    data.writeStrongBinder(stub);
    status_t err = transact(mRemote, TRANSACTION_setCallback, data,
                            [&](const Parcel& reply) { return reply.readInt32(status); });
    // The earlier stub is let go only once the bridge has answered. If the call fails in
    // transport, the bridge may still hold the earlier handler, so its stub is kept.
    if (err == OK) mCallbackStub = stub;
    return err;
}

status_t DroidVndAudioServerClient::sendCommand(const std::vector<uint32_t>& in,
                                                const std::vector<std::string>& inStr, int32_t* status,
                                                CommandResult* result) {
    // Declared before the parcel and alive until transact returns, because the parcel refers to
    // its lists.
    WireLists lists(in, inStr);
    Parcel data;
    data.writeInterfaceToken(IDroidVndAudioServer::descriptor);
    status_t err = lists.write(&data);
    if (err != OK) return err;
    return transact(mRemote, TRANSACTION_sendCommand, data, [&](const Parcel& reply) {
        // The bridge's status comes first, then the handler's ret, out and outStr, as the server
        // stub wrote them.
        status_t readErr = reply.readInt32(status);
        return readErr == OK ? readResult(reply, result) : readErr;
    });
}

status_t callOnCommand(const sp<IBinder>& callback, const std::vector<uint32_t>& in,
                       const std::vector<std::string>& inStr, CommandResult* result) {
    WireLists lists(in, inStr);
    Parcel data;
    data.writeInterfaceToken(IDroidVndAudioCallback::descriptor);
    status_t err = lists.write(&data);
    if (err != OK) return err;
    // A handler that has died shows up as a transport error from this call, which the bridge
    // reports to the sender as DEAD_OBJECT.
    return transact(callback, TRANSACTION_onCommand, data,
                    [&](const Parcel& reply) { return readResult(reply, result); });
}

}  // namespace vendor::quorvel::hardware::droidvndaudio::V1_0
