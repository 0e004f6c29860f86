// The definitions that each interface family of the package expands from its table: the
// interface class's IBase defaults and statics, the proxy, the stub and the passthrough wrapper.
// Included by one source file per interface.
#pragma once

#include <utils/misc.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>
#include <hwbinder/ProcessState.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/BnHwTvhalAudioCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BnHwTvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BnHwTvhalServer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BpHwTvhalAudioCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BpHwTvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BpHwTvhalServer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BsTvhalAudioCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BsTvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BsTvhalServer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/hash_chain.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/proxy_call.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/stub_call.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/trace.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

using ::android::hardware::IBinder;
using ::android::hardware::Parcel;
using ::android::hardware::Status;
using ::android::hidl::base::V1_0::BnHwBase;
using ::android::hidl::base::V1_0::BpHwBase;
using ::android::hidl::base::V1_0::DebugInfo;

// A received callback binder: null stays null, our own stub gives our object back, anything
// else becomes a new proxy.
template <class I, class Bp, class Bn>
status_t wire::Interface<I, Bp, Bn>::read(const Parcel& parcel, Held* out) {
    sp<IBinder> binder;
    const status_t err = parcel.readNullableStrongBinder(&binder);
    if (err != ::android::OK) return err;
    *out = ::android::hardware::fromBinder<I, Bp, Bn>(binder);
    return ::android::OK;
}

// Behaviour shared by the interface classes, parameterised by the family.
template <class I, class Bp>
struct InterfaceStatics {
    static Return<sp<I>> castFrom(const sp<IBase>& parent, bool emitError) {
        if (parent == nullptr) return sp<I>();
        Return<bool> canCast =
                ::android::hardware::details::canCastInterface(parent.get(), I::descriptor, emitError);
        if (!canCast.isOk()) {
            if (emitError) return Return<sp<I>>(canCast.getStatus());
            return sp<I>();
        }
        if (!static_cast<bool>(canCast)) return sp<I>();
        if (parent->isRemote()) {
            return sp<I>(new Bp(::android::hardware::details::getOrCreateCachedBinder(parent.get())));
        }
        return sp<I>(static_cast<I*>(parent.get()));
    }

    static sp<I> lookUp(const std::string& name, bool retry, bool getStub) {
        sp<IBase> base = ::android::hardware::details::getRawServiceInternal(I::descriptor, name,
                                                                               retry, getStub);
        if (base == nullptr) return nullptr;
        if (base->isRemote()) {
            return new Bp(::android::hardware::details::getOrCreateCachedBinder(base.get()));
        }
        return castFrom(base, false);
    }

    static bool registerForNotifications(const std::string& name,
                                         const sp<IServiceNotification>& notification) {
        auto manager = ::android::hardware::defaultServiceManager();
        if (manager == nullptr) return false;
        Return<bool> registered = manager->registerForNotifications(I::descriptor, name, notification);
        return registered.isOk() && static_cast<bool>(registered);
    }
};

// The task a passthrough oneway call queues: the implementation and copies of the arguments.
template <class Call, class... P>
std::function<void()> copiedTask(Call call, const P&... args) {
    return [call, copies = std::make_tuple(std::decay_t<P>(args)...)]() mutable {
        std::apply(call, copies);
    };
}

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor

// ---- Interface class ----

#define TVHAL_DEFINE_INTERFACE(I, Bp, digest)                                                     \
    const char* I::descriptor = "vendor.quorvel.hardware.tvhalserver@1.0::" #I;                    \
    Return<void> I::interfaceChain(interfaceChain_cb _hidl_cb) {                                  \
        _hidl_cb({I::descriptor, IBase::descriptor});                                              \
        return Void();                                                                             \
    }                                                                                              \
    Return<void> I::debug(const hidl_handle&, const hidl_vec<hidl_string>&) { return Void(); }     \
    Return<void> I::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {                        \
        _hidl_cb(I::descriptor);                                                                   \
        return Void();                                                                             \
    }                                                                                              \
    Return<void> I::getHashChain(getHashChain_cb _hidl_cb) {                                      \
        _hidl_cb({IBase::Digest(digest), IBase::publishedHash()});                                 \
        return Void();                                                                             \
    }                                                                                              \
    Return<void> I::setHALInstrumentation() { return Void(); }                                     \
    Return<bool> I::linkToDeath(const sp<hidl_death_recipient>& recipient, uint64_t) {            \
        return recipient != nullptr;                                                               \
    }                                                                                              \
    Return<void> I::ping() { return Void(); }                                                      \
    Return<void> I::getDebugInfo(getDebugInfo_cb _hidl_cb) {                                      \
        DebugInfo info = {};                                                                       \
        info.pid = -1;                                                                             \
        info.ptr = 0;                                                                              \
        info.arch = DebugInfo::Architecture::IS_32BIT;                                             \
        _hidl_cb(info);                                                                            \
        return Void();                                                                             \
    }                                                                                              \
    Return<void> I::notifySyspropsChanged() {                                                      \
        ::android::report_sysprop_change();                                                        \
        return Void();                                                                             \
    }                                                                                              \
    Return<bool> I::unlinkToDeath(const sp<hidl_death_recipient>& recipient) {                    \
        return recipient != nullptr;                                                               \
    }                                                                                              \
    Return<sp<I>> I::castFrom(const sp<I>& parent, bool) { return parent; }                        \
    Return<sp<I>> I::castFrom(const sp<IBase>& parent, bool emitError) {                           \
        return InterfaceStatics<I, Bp>::castFrom(parent, emitError);                               \
    }                                                                                              \
    sp<I> I::tryGetService(const std::string& name, bool getStub) {                                \
        return InterfaceStatics<I, Bp>::lookUp(name, false, getStub);                              \
    }                                                                                              \
    sp<I> I::getService(const std::string& name, bool getStub) {                                   \
        return InterfaceStatics<I, Bp>::lookUp(name, true, getStub);                               \
    }                                                                                              \
    ::android::status_t I::registerAsService(const std::string& name) {                           \
        return ::android::hardware::details::registerAsServiceInternal(this, name);                \
    }                                                                                              \
    bool I::registerForNotifications(const std::string& name,                                      \
                                     const sp<IServiceNotification>& notification) {               \
        return InterfaceStatics<I, Bp>::registerForNotifications(name, notification);              \
    }

// ---- Proxy ----

#define TVHAL_PROXY_BODY_Void(Tag, code, nargs) \
    proxy::Call<Tag, code>::call(_hidl_this TVHAL_COMMA_NAMES_##nargs)
#define TVHAL_PROXY_BODY_Oneway TVHAL_PROXY_BODY_Void
#define TVHAL_PROXY_BODY_Int32 TVHAL_PROXY_BODY_Void
#define TVHAL_PROXY_BODY_Bool TVHAL_PROXY_BODY_Void
#define TVHAL_PROXY_BODY_Callback(Tag, code, nargs) \
    proxy::Call<Tag, code>::callWithResults(_hidl_this, _hidl_cb TVHAL_COMMA_NAMES_##nargs)

#define TVHAL_DEFINE_PROXY_OPERATION(Bp, Tag, code, name, nargs, args, kind, nres, results)      \
    TVHAL_RETURN(kind) Bp::_hidl_##name(::android::hardware::IInterface* _hidl_this,              \
                                        ::android::hardware::details::HidlInstrumentor*           \
                                                TVHAL_COMMA_SIGNATURE(name, nargs, args, kind)) { \
        return TVHAL_PROXY_BODY_##kind(Tag, code, nargs);                                         \
    }                                                                                             \
    TVHAL_RETURN(kind) Bp::name(TVHAL_SIGNATURE(name, nargs, args, kind)) {                       \
        return _hidl_##name(this, this TVHAL_COMMA_NAMES_##nargs TVHAL_CB_NAME_##kind);           \
    }

#define TVHAL_DEFINE_PROXY(Bp, Tag)                                                                \
    Bp::Bp(const sp<IBinder>& _hidl_impl)                                                          \
        : ::android::hardware::BpInterface<Family<Tag>::Interface>(_hidl_impl),                    \
          ::android::hardware::details::HidlInstrumentor(kPackageName, Family<Tag>::kName) {}     \
    Return<void> Bp::interfaceChain(interfaceChain_cb _hidl_cb) {                                 \
        return BpHwBase::_hidl_interfaceChain(this, this, _hidl_cb);                               \
    }                                                                                              \
    Return<void> Bp::debug(const hidl_handle& fd, const hidl_vec<hidl_string>& options) {         \
        return BpHwBase::_hidl_debug(this, this, fd, options);                                     \
    }                                                                                              \
    Return<void> Bp::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {                       \
        return BpHwBase::_hidl_interfaceDescriptor(this, this, _hidl_cb);                          \
    }                                                                                              \
    Return<void> Bp::getHashChain(getHashChain_cb _hidl_cb) {                                     \
        return BpHwBase::_hidl_getHashChain(this, this, _hidl_cb);                                 \
    }                                                                                              \
    Return<void> Bp::setHALInstrumentation() {                                                     \
        return BpHwBase::_hidl_setHALInstrumentation(this, this);                                  \
    }                                                                                              \
    Return<bool> Bp::linkToDeath(const sp<hidl_death_recipient>& recipient, uint64_t cookie) {    \
        return _hidl_mDeathRecipients.link(remote(), recipient, cookie, this);                     \
    }                                                                                              \
    Return<void> Bp::ping() { return BpHwBase::_hidl_ping(this, this); }                           \
    Return<void> Bp::getDebugInfo(getDebugInfo_cb _hidl_cb) {                                     \
        return BpHwBase::_hidl_getDebugInfo(this, this, _hidl_cb);                                 \
    }                                                                                              \
    Return<void> Bp::notifySyspropsChanged() {                                                     \
        return BpHwBase::_hidl_notifySyspropsChanged(this, this);                                  \
    }                                                                                              \
    Return<bool> Bp::unlinkToDeath(const sp<hidl_death_recipient>& recipient) {                   \
        return _hidl_mDeathRecipients.unlink(remote(), recipient);                                 \
    }                                                                                              \
    void Bp::onLastStrongRef(const void* id) {                                                     \
        _hidl_mDeathRecipients.clear();                                                            \
        ::android::hardware::BpInterface<Family<Tag>::Interface>::onLastStrongRef(id);             \
    }

// ---- Stub ----

#define TVHAL_DEFINE_STUB_OPERATION(Bn, Tag, code, name, nargs, args, kind, nres, results)       \
    ::android::status_t Bn::_hidl_##name(BnHwBase* _hidl_this, const Parcel& _hidl_data,         \
                                         Parcel* _hidl_reply,                                     \
                                         IBinder::TransactCallback _hidl_cb) {                    \
        /* The implementation as the BnHwBase part holds it. */                                  \
        sp<Family<Tag>::Interface> impl =                                                         \
                static_cast<Family<Tag>::Interface*>(_hidl_this->getImpl().get());                \
        return stub::Serve<Tag, code>::serve(_hidl_data, _hidl_reply, _hidl_cb,                   \
                                             [&](auto&&... values) {                              \
                                                 return impl->name(                               \
                                                         std::forward<decltype(values)>(values)...); \
                                             });                                                  \
    }

#define TVHAL_STUB_CASE(code, name, ...) \
    case code:                           \
        err = _hidl_##name(this, _hidl_data, _hidl_reply, _hidl_cb); \
        break;

#define TVHAL_DEFINE_STUB(Bn, Tag, TABLE)                                                          \
    Bn::Bn(const sp<Family<Tag>::Interface>& _hidl_impl)                                           \
        : BnHwBase(_hidl_impl, kPackageName, Family<Tag>::kName),                                  \
          _hidl_mImpl(_hidl_impl) {                                                                \
        mSchedPolicy = ::android::hardware::details::getMinSchedulerPolicy(_hidl_impl);           \
        mSchedPriority = ::android::hardware::details::getMinSchedulerPriority(_hidl_impl);       \
        mRequestingSid = ::android::hardware::details::getRequestingSid(_hidl_impl);              \
    }                                                                                              \
    /* BnHwBase leaves the stub cache, only while the cached stub is this one. */                 \
    Bn::~Bn() = default;                                                                           \
    ::android::status_t Bn::onTransact(uint32_t _hidl_code, const Parcel& _hidl_data,             \
                                       Parcel* _hidl_reply, uint32_t _hidl_flags,                 \
                                       TransactCallback _hidl_cb) {                               \
        ::android::status_t err;                                                                   \
        switch (_hidl_code) {                                                                      \
            TABLE(TVHAL_STUB_CASE)                                                                 \
            default:                                                                               \
                return BnHwBase::onTransact(_hidl_code, _hidl_data, _hidl_reply, _hidl_flags,     \
                                            _hidl_cb);                                             \
        }                                                                                          \
        if (err == ::android::UNEXPECTED_NULL) {                                                   \
            err = ::android::hardware::writeToParcel(                                              \
                    Status::fromExceptionCode(Status::EX_NULL_POINTER), _hidl_reply);             \
        }                                                                                          \
        return err;                                                                                \
    }                                                                                              \
    Return<void> Bn::ping() { return Void(); }                                                     \
    Return<void> Bn::getDebugInfo(IBase::getDebugInfo_cb _hidl_cb) {                               \
        DebugInfo info = {};                                                                       \
        info.pid = ::android::hardware::details::getPidIfSharable();                               \
        info.ptr = ::android::hardware::details::debuggable()                                      \
                           ? reinterpret_cast<uint64_t>(this)                                      \
                           : 0;                                                                    \
        info.arch = DebugInfo::Architecture::IS_32BIT;                                             \
        _hidl_cb(info);                                                                            \
        return Void();                                                                             \
    }

// ---- Passthrough wrapper ----

#define TVHAL_PASS_TRACE(Tag, name) Family<Tag>::kName, #name, "passthrough"
#define TVHAL_PASS_BODY_Void(Tag, name, nargs)            \
    TraceSection trace(TVHAL_PASS_TRACE(Tag, name));      \
    return mImpl->name(TVHAL_NAMES_##nargs);
#define TVHAL_PASS_BODY_Int32 TVHAL_PASS_BODY_Void
#define TVHAL_PASS_BODY_Bool TVHAL_PASS_BODY_Void
// The section ends when the results are handed on.
#define TVHAL_PASS_BODY_Callback(Tag, name, nargs)                                    \
    TraceSection trace(TVHAL_PASS_TRACE(Tag, name));                                  \
    return mImpl->name(TVHAL_NAMES_##nargs TVHAL_COMMA_IF_ARGS_##nargs [&](auto&&... results) { \
        trace.end();                                                                  \
        _hidl_cb(std::forward<decltype(results)>(results)...);                       \
    });
// The section begun here ends on the runner's thread, after the task.
#define TVHAL_PASS_BODY_Oneway(Tag, name, nargs)                                              \
    auto trace = std::make_shared<TraceSection>(TVHAL_PASS_TRACE(Tag, name));                 \
    return mOnewayQueue.add(copiedTask(                                                       \
            [impl = mImpl, trace](auto&... values) {                                          \
                impl->name(values...);                                                        \
                trace->end();                                                                 \
            } TVHAL_COMMA_NAMES_##nargs));

#define TVHAL_COMMA_IF_ARGS_0
#define TVHAL_COMMA_IF_ARGS_1 ,
#define TVHAL_COMMA_IF_ARGS_2 ,
#define TVHAL_COMMA_IF_ARGS_3 ,
#define TVHAL_COMMA_IF_ARGS_4 ,
#define TVHAL_COMMA_IF_ARGS_5 ,
#define TVHAL_COMMA_IF_ARGS_6 ,

#define TVHAL_DEFINE_PASSTHROUGH_OPERATION(Bs, Tag, code, name, nargs, args, kind, nres, results) \
    TVHAL_RETURN(kind) Bs::name(TVHAL_SIGNATURE(name, nargs, args, kind)) {                        \
        TVHAL_PASS_BODY_##kind(Tag, name, nargs)                                                   \
    }

#define TVHAL_DEFINE_PASSTHROUGH(Bs, Tag)                                                          \
    Bs::Bs(const sp<Family<Tag>::Interface> impl)                                                  \
        : ::android::hardware::details::HidlInstrumentor(kPackageName, Family<Tag>::kName),       \
          mImpl(impl) {}                                                                           \
    Return<void> Bs::interfaceChain(interfaceChain_cb _hidl_cb) {                                 \
        return mImpl->interfaceChain(_hidl_cb);                                                    \
    }                                                                                              \
    Return<void> Bs::debug(const hidl_handle& fd, const hidl_vec<hidl_string>& options) {         \
        return mImpl->debug(fd, options);                                                          \
    }                                                                                              \
    Return<void> Bs::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {                       \
        return mImpl->interfaceDescriptor(_hidl_cb);                                               \
    }                                                                                              \
    Return<void> Bs::getHashChain(getHashChain_cb _hidl_cb) { return mImpl->getHashChain(_hidl_cb); } \
    Return<void> Bs::setHALInstrumentation() {                                                     \
        configureInstrumentation();                                                                \
        return Void();                                                                             \
    }                                                                                              \
    Return<bool> Bs::linkToDeath(const sp<hidl_death_recipient>& recipient, uint64_t cookie) {    \
        return mImpl->linkToDeath(recipient, cookie);                                              \
    }                                                                                              \
    Return<void> Bs::ping() { return mImpl->ping(); }                                              \
    Return<void> Bs::getDebugInfo(getDebugInfo_cb _hidl_cb) { return mImpl->getDebugInfo(_hidl_cb); } \
    Return<void> Bs::notifySyspropsChanged() {                                                     \
        return mOnewayQueue.add([impl = mImpl] { impl->notifySyspropsChanged(); });               \
    }                                                                                              \
    Return<bool> Bs::unlinkToDeath(const sp<hidl_death_recipient>& recipient) {                   \
        return mImpl->unlinkToDeath(recipient);                                                    \
    }

// ---- All of one family ----

#define TVHAL_DEFINE_FAMILY(Name, Tag, TABLE)                                                      \
    TVHAL_DEFINE_INTERFACE(I##Name, BpHw##Name, kI##Name##DefinitionDigest)                        \
    TVHAL_DEFINE_PROXY(BpHw##Name, Tag)                                                            \
    TVHAL_DEFINE_STUB(BnHw##Name, Tag, TABLE)                                                      \
    TVHAL_DEFINE_PASSTHROUGH(Bs##Name, Tag)
