// The definitions that each interface family of the package expands from its table: the
// interface class's IBase defaults and statics, the proxy, the stub and the passthrough wrapper.
// Included by one source file per interface.
#pragma once

#include <utils/misc.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>
#include <hwbinder/ProcessState.h>
#include <hidl_package/base_operations.h>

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
    // Stays null when the parcel holds a null binder, and that is not an error, so the caller gets
    // OK and must itself test the held callback for null.
    sp<IBinder> binder;
    const status_t err = parcel.readNullableStrongBinder(&binder);
    if (err != ::android::OK) return err;
    *out = ::android::hardware::fromBinder<I, Bp, Bn>(binder);
    return ::android::OK;
}

// The task a passthrough oneway call queues: the implementation and copies of the arguments.
template <class Call, class... P>
std::function<void()> copiedTask(Call call, const P&... args) {
    // The task runs after the caller has returned, so the tuple must own its arguments;
    // std::decay_t strips const and references to make each element a value. The lambda is mutable
    // so that std::apply passes those elements as non-const lvalues, which the auto& parameters of
    // the queued call bind to without another copy.
    return [call, copies = std::make_tuple(std::decay_t<P>(args)...)]() mutable {
        std::apply(call, copies);
    };
}

namespace passthrough {

// What the implementation receives for an argument: the argument itself, or for a callback
// object of this process a new passthrough wrapper around it (null when none can be made).
template <class Atom>
struct Prepared {
    using type = ParamOf<Atom>;
    static type of(ParamOf<Atom> value, bool*) { return value; }
};

template <class I>
sp<I> wrapped(const sp<I>& object, bool* failed) {
    // A null object is not a failure, and a remote one is already a proxy, so both come back as
    // they are and *failed stays untouched.
    if (object == nullptr || object->isRemote()) return object;
    sp<IBase> wrapper = ::android::hardware::details::wrapPassthroughInternal(object);
    // The flag is only set here, never cleared, so one failed argument is remembered while the
    // others are prepared. The cast below then yields a null sp, which the implementation does not
    // see because Forward checks the flag first.
    if (wrapper == nullptr) *failed = true;
    return sp<I>(static_cast<I*>(wrapper.get()));
}

// The type is an sp by value, unlike the reference the primary template may keep: wrapped returns
// a temporary, and a reference to it in the tuple would dangle. A further callback atom needs its
// own specialization, or it falls to the primary template and arrives unwrapped.
template <>
struct Prepared<Callback> {
    using type = sp<ITvhalCallback>;
    static type of(const sp<ITvhalCallback>& value, bool* failed) { return wrapped(value, failed); }
};
template <>
struct Prepared<AudioCallback> {
    using type = sp<ITvhalAudioCallback>;
    static type of(const sp<ITvhalAudioCallback>& value, bool* failed) { return wrapped(value, failed); }
};

// Calls `invoke` with the prepared arguments. When a callback object cannot be wrapped the
// section ends, the implementation is not called and the call fails with -129.
template <class Tag, uint32_t Code, class Args = typename OpDesc<Tag, Code>::Args>
struct Forward;
template <class Tag, uint32_t Code, class... A>
struct Forward<Tag, Code, List<A...>> {
    template <class Invoke>
    static auto call(TraceSection& section, Invoke&& invoke, ParamOf<A>... args) {
        // Without callback objects in the list nothing here can fail, so the arguments go straight
        // on and no tuple is built.
        if constexpr (!HasInterface<List<A...>>::value) {
            return invoke(args...);
        } else {
            bool failed = false;
            // The arguments may be prepared in an unspecified order, which does not matter because
            // the shared flag is only ever set to true. The tuple holds the wrappers until call
            // returns; an implementation that keeps one longer must hold its own sp.
            std::tuple<typename Prepared<A>::type...> prepared(Prepared<A>::of(args, &failed)...);
            using Result = decltype(std::apply(invoke, prepared));
            if (failed) {
                section.end();
                // Spelled as Result because a function returning auto needs the same type from
                // both returns: this one and the std::apply below.
                return Result(Status::fromExceptionCode(Status::EX_TRANSACTION_FAILED,
                                                        "Cannot wrap passthrough interface."));
            }
            return std::apply(invoke, prepared);
        }
    }
};

}  // namespace passthrough

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor

// ---- Interface class ----

#define TVHAL_DEFINE_INTERFACE(I, Bp, digest) \
    HIDL_PACKAGE_DEFINE_INTERFACE(I, Bp, "vendor.quorvel.hardware.tvhalserver@1.0::" #I, digest)

// ---- Proxy ----

#define TVHAL_PROXY_BODY_Void(Tag, code, nargs) \
    proxy::Call<Tag, code>::call(_hidl_this TVHAL_COMMA_NAMES_##nargs)
// These kinds share the Void body: the name is replaced first and then expands with the same
// arguments. What differs by kind is the return type from TVHAL_RETURN and what proxy::Call does
// for that tag and code.
#define TVHAL_PROXY_BODY_Oneway TVHAL_PROXY_BODY_Void
#define TVHAL_PROXY_BODY_Int32 TVHAL_PROXY_BODY_Void
#define TVHAL_PROXY_BODY_Bool TVHAL_PROXY_BODY_Void
// The results callback goes in front of the arguments here, although the _hidl_ function is handed
// it last.
#define TVHAL_PROXY_BODY_Callback(Tag, code, nargs) \
    proxy::Call<Tag, code>::callWithResults(_hidl_this, _hidl_cb TVHAL_COMMA_NAMES_##nargs)

// Each table row yields two functions. The _hidl_ function forwards to proxy::Call with the
// IInterface it is given and ignores the instrumentor, which has no parameter name; the member
// function only calls it, passing itself for both. The TVHAL_COMMA_ macros carry their own leading
// comma, so a row with no arguments leaves no stray one.
#define TVHAL_DEFINE_PROXY_OPERATION(Bp, Tag, code, name, nargs, args, kind, nres, results)      \
    TVHAL_RETURN(kind) Bp::_hidl_##name(::android::hardware::IInterface* _hidl_this,              \
                                        ::android::hardware::details::HidlInstrumentor*           \
                                                TVHAL_COMMA_SIGNATURE(name, nargs, args, kind)) { \
        return TVHAL_PROXY_BODY_##kind(Tag, code, nargs);                                         \
    }                                                                                             \
    TVHAL_RETURN(kind) Bp::name(TVHAL_SIGNATURE(name, nargs, args, kind)) {                       \
        return _hidl_##name(this, this TVHAL_COMMA_NAMES_##nargs TVHAL_CB_NAME_##kind);           \
    }

#define TVHAL_DEFINE_PROXY(Bp, Tag) \
    HIDL_PACKAGE_DEFINE_PROXY_BASE(Bp, Family<Tag>::Interface, kPackageName, Family<Tag>::kName)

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

// Takes the code and name from a row and lets the ellipsis swallow the rest. It works only inside
// onTransact, whose parameters and err it uses. The codes become case labels, so two rows with the
// same code in one table fail to compile.
#define TVHAL_STUB_CASE(code, name, ...) \
    case code:                           \
        err = _hidl_##name(this, _hidl_data, _hidl_reply, _hidl_cb); \
        break;

// err needs no initial value: each case assigns it and the default returns. Codes outside the
// table go to BnHwBase, whose result is returned as is, while results of the table's own
// operations pass through nullAsException with the reply parcel.
#define TVHAL_DEFINE_STUB(Bn, Tag, TABLE)                                                          \
    HIDL_PACKAGE_DEFINE_STUB_BASE(Bn, Family<Tag>::Interface, kPackageName, Family<Tag>::kName)   \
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
        return ::hidl_package::nullAsException(err, _hidl_reply);                                  \
    }

// ---- Passthrough wrapper ----

#define TVHAL_PASS_TRACE(Tag, name) Family<Tag>::kName, #name, "passthrough"
// In-process callback objects reach the implementation wrapped in their own passthrough wrapper.
#define TVHAL_PASS_BODY_Void(Tag, code, name, nargs)                                          \
    TraceSection trace(TVHAL_PASS_TRACE(Tag, name));                                          \
    return passthrough::Forward<Tag, code>::call(                                             \
            trace, [&](auto&&... values) { return mImpl->name(values...); } TVHAL_COMMA_NAMES_##nargs);
#define TVHAL_PASS_BODY_Int32 TVHAL_PASS_BODY_Void
#define TVHAL_PASS_BODY_Bool TVHAL_PASS_BODY_Void
// The section ends when the results are handed on.
#define TVHAL_PASS_BODY_Callback(Tag, code, name, nargs)                                      \
    TraceSection trace(TVHAL_PASS_TRACE(Tag, name));                                          \
    return mImpl->name(TVHAL_NAMES_##nargs TVHAL_COMMA_IF_ARGS_##nargs                        \
                       ::hidl_package::endingSection(trace, _hidl_cb));
// The section begun here ends on the runner's thread, after the task.
#define TVHAL_PASS_BODY_Oneway(Tag, code, name, nargs)                                        \
    auto trace = std::make_shared<TraceSection>(TVHAL_PASS_TRACE(Tag, name));                 \
    return mOnewayQueue.add(copiedTask(                                                       \
            [impl = mImpl, trace](auto&... values) {                                          \
                impl->name(values...);                                                        \
                trace->end();                                                                 \
            } TVHAL_COMMA_NAMES_##nargs));

#define TVHAL_COMMA_IF_ARGS_0
// Puts a comma between the arguments and the results callback only when there are arguments: with
// 2 the call reads name(first, second, callback), with 0 it reads name(callback).
#define TVHAL_COMMA_IF_ARGS_1 ,
#define TVHAL_COMMA_IF_ARGS_2 ,
#define TVHAL_COMMA_IF_ARGS_3 ,
#define TVHAL_COMMA_IF_ARGS_4 ,
#define TVHAL_COMMA_IF_ARGS_5 ,
#define TVHAL_COMMA_IF_ARGS_6 ,

// The kind selects the body by token pasting. Void, Int32 and Bool go through
// passthrough::Forward, Callback calls mImpl directly, and Oneway puts a copied task on
// mOnewayQueue. These bodies are full statements with their own return, unlike the proxy bodies,
// which are single expressions placed after return.
#define TVHAL_DEFINE_PASSTHROUGH_OPERATION(Bs, Tag, code, name, nargs, args, kind, nres, results) \
    TVHAL_RETURN(kind) Bs::name(TVHAL_SIGNATURE(name, nargs, args, kind)) {                        \
        TVHAL_PASS_BODY_##kind(Tag, code, name, nargs)                                             \
    }

// The tag alone leads to the interface type and its name through Family, so the class passed as Bs
// must be the wrapper of that same interface.
#define TVHAL_DEFINE_PASSTHROUGH(Bs, Tag) \
    HIDL_PACKAGE_DEFINE_PASSTHROUGH_BASE(Bs, Family<Tag>::Interface, kPackageName, Family<Tag>::kName)

// ---- All of one family ----

#define TVHAL_DEFINE_FAMILY(Name, Tag, TABLE)                                                      \
    TVHAL_DEFINE_INTERFACE(I##Name, BpHw##Name, kI##Name##DefinitionDigest)                        \
    TVHAL_DEFINE_PROXY(BpHw##Name, Tag)                                                            \
    TVHAL_DEFINE_STUB(BnHw##Name, Tag, TABLE)                                                      \
    TVHAL_DEFINE_PASSTHROUGH(Bs##Name, Tag)
