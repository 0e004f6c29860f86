// The base stub: answers the base transactions of every interface's stub.
#define LOG_TAG "android.hidl.base@1.0::Base"

#include <android/hidl/base/1.0/BnHwBase.h>

#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlTransportSupport.h>
#include <log/log.h>

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {

using ::android::hardware::hidl_array;
using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Parcel;
using ::android::hardware::Return;
using ::android::hardware::Status;
using ::android::hardware::Void;

// Serves the transactions that all HIDL interfaces share: it unpacks the arguments, runs the
// operation and packs a Status followed by the results. Operations with results go through
// ReplyOnce, which hands over the reply from inside the result callback; those without go through
// replyVoid(), which only fills the reply and leaves its delivery to BHwBinder::transact(). ping
// and getDebugInfo are answered by the stub itself, the others by mImpl. An unknown code falls
// through to BHwBinder and ends as UNKNOWN_TRANSACTION.
BnHwBase::BnHwBase(const sp<IBase>& impl) : BnHwBase(impl, "android.hidl.base@1.0", "IBase") {}

BnHwBase::BnHwBase(const sp<IBase>& impl, const std::string& package,
                   const std::string& interface)
    : HidlInstrumentor(package, interface), mImpl(impl) {
    // These settings are looked up for the implementation once, while the stub is built; a value
    // set on the implementation afterwards is not picked up here.
    mSchedPolicy = ::android::hardware::details::getMinSchedulerPolicy(impl);
    mSchedPriority = ::android::hardware::details::getMinSchedulerPriority(impl);
    mRequestingSid = ::android::hardware::details::getRequestingSid(impl);
}

// mImpl is released only after this body has run, so the address passed as the cache key still
// belongs to this implementation and cannot have been reused by another object.
BnHwBase::~BnHwBase() {
    ::android::hardware::details::eraseCachedBinder(mImpl.get(), this);
}

Return<void> BnHwBase::ping() {
    return Void();
}

Return<void> BnHwBase::getDebugInfo(IBase::getDebugInfo_cb _hidl_cb) {
    DebugInfo info;
    info.pid = ::android::hardware::details::getPidIfSharable();
    // The address is that of the stub, not of the implementation, and is given out only when
    // debuggable() holds; otherwise the field is 0.
    info.ptr = ::android::hardware::details::debuggable() ? reinterpret_cast<uintptr_t>(this) : 0;
    info.arch = DebugInfo::Architecture::IS_32BIT;
    _hidl_cb(info);
    return Void();
}

namespace {

// A result callback that may run once: it writes Status OK and the results and hands the reply
// to the transport. The handler checks afterwards that it ran.
struct ReplyOnce {
    const char* method;
    Parcel* reply;
    // A reference to the callback parameter of onTransact(), so a ReplyOnce must not outlive that
    // call.
    const BnHwBase::TransactCallback& callback;
    bool called = false;
    status_t err = OK;

    template <typename WriteResults>
    void send(WriteResults&& writeResults) {
        if (called) {
            LOG_ALWAYS_FATAL("%s: _hidl_cb called a second time, but must be called once.", method);
        }
        // Set before anything is written, so a call whose write fails still counts as the one
        // permitted call.
        called = true;
        // The Status goes first and the results after it; the proxy has to read them in the same
        // order. The first failing write stops the rest, and the callback then does not run, so no
        // half-written reply is handed over.
        err = ::android::hardware::writeToParcel(Status::ok(), reply);
        if (err == OK) err = writeResults();
        if (err == OK && callback) callback(*reply);
    }

    // Must run after the implementation has returned: only then is it certain whether the result
    // callback ran. A failed Return or a missing callback aborts the process, while a failed write
    // is merely returned as the transaction's status.
    status_t finish(const Return<void>& ret) {
        LOG_ALWAYS_FATAL_IF(!ret.isOk(), "%s: implementation failed: %s", method,
                            ret.description().c_str());
        if (!called) LOG_ALWAYS_FATAL("%s: _hidl_cb not called, but must be called once.", method);
        return err;
    }
};

// A base operation without results: Status OK, the reply left to the transport.
status_t replyVoid(const char* method, const Return<void>& ret, Parcel* reply) {
    LOG_ALWAYS_FATAL_IF(!ret.isOk(), "%s: implementation failed: %s", method,
                        ret.description().c_str());
    // The callback is not run here. BHwBinder::transact() sees OK with no reply delivered and
    // hands this parcel over itself.
    return ::android::hardware::writeToParcel(Status::ok(), reply);
}

}  // namespace

status_t BnHwBase::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                              TransactCallback callback) {
    switch (code) {
        case TRANSACTION_interfaceChain: {
            // The token is that of IBase even when the stub serves a derived interface, matching
            // the IBase::descriptor that the base proxy sends. A mismatch is refused before the
            // implementation is touched.
            if (!data.enforceInterface(IBase::descriptor)) return BAD_TYPE;
            ReplyOnce once{"interfaceChain", reply, callback};
            Return<void> ret = mImpl->interfaceChain([&](const hidl_vec<hidl_string>& chain) {
                once.send([&] { return ::android::hardware::writeToParcel(chain, reply); });
            });
            return once.finish(ret);
        }
        case TRANSACTION_debug: {
            if (!data.enforceInterface(IBase::descriptor)) return BAD_TYPE;
            // The handle may be null, the options may not. Both pointers refer to memory of the
            // incoming parcel, so they are good only while this transaction runs.
            const native_handle_t* fd = nullptr;
            const hidl_vec<hidl_string>* options = nullptr;
            status_t err = data.readNullableNativeHandleNoDup(&fd);
            if (err == OK) err = ::android::hardware::readFromParcel(&options, data);
            if (err != OK) return err;
            return replyVoid("debug", mImpl->debug(hidl_handle(fd), *options), reply);
        }
        case TRANSACTION_interfaceDescriptor: {
            if (!data.enforceInterface(IBase::descriptor)) return BAD_TYPE;
            ReplyOnce once{"interfaceDescriptor", reply, callback};
            Return<void> ret = mImpl->interfaceDescriptor([&](const hidl_string& descriptor) {
                once.send([&] { return ::android::hardware::writeToParcel(descriptor, reply); });
            });
            return once.finish(ret);
        }
        case TRANSACTION_getHashChain: {
            if (!data.enforceInterface(IBase::descriptor)) return BAD_TYPE;
            ReplyOnce once{"getHashChain", reply, callback};
            Return<void> ret = mImpl->getHashChain([&](const hidl_vec<IBase::Digest>& chain) {
                once.send([&] { return ::android::hardware::writeToParcel(chain, reply); });
            });
            return once.finish(ret);
        }
        case TRANSACTION_setHALInstrumentation: {
            if (!data.enforceInterface(IBase::descriptor)) return BAD_TYPE;
            // The stub refreshes its own instrumentation first, then passes the request on to the
            // implementation.
            configureInstrumentation();
            return replyVoid("setHALInstrumentation", mImpl->setHALInstrumentation(), reply);
        }
        case TRANSACTION_ping: {
            if (!data.enforceInterface(IBase::descriptor)) return BAD_TYPE;
            // Calls the stub's own ping(), so a reply shows that this process serves calls without
            // involving the implementation.
            return replyVoid("ping", ping(), reply);
        }
        case TRANSACTION_getDebugInfo: {
            if (!data.enforceInterface(IBase::descriptor)) return BAD_TYPE;
            ReplyOnce once{"getDebugInfo", reply, callback};
            Return<void> ret = getDebugInfo([&](const DebugInfo& info) {
                once.send([&] {
                    // DebugInfo goes out as one top-level buffer without children, so the handle
                    // that a child would need is not used. The proxy asks for exactly
                    // sizeof(DebugInfo).
                    size_t handle = 0;
                    return reply->writeBuffer(&info, sizeof(info), &handle);
                });
            });
            return once.finish(ret);
        }
        case TRANSACTION_notifySyspropsChanged: {
            if (!data.enforceInterface(IBase::descriptor)) return BAD_TYPE;
            return replyVoid("notifySyspropsChanged", mImpl->notifySyspropsChanged(), reply);
        }
        default:
            return BHwBinder::onTransact(code, data, reply, flags, std::move(callback));
    }
}

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android
