// Marshalling of the camera services' binder calls. A call's parameters are its inputs (values,
// in order) followed by its output (a pointer, at most one); the request carries the interface
// token and the inputs, the reply a binder status and, on success, the output. Proxy and stub of
// each call expand from its parameter types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <binder/IBinder.h>
#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <binder/Status.h>

namespace zep::zstreaming::wire {

using ::android::OK;
using ::android::Parcel;
using ::android::status_t;
using ::android::binder::Status;

// Values on the wire: int32, bool as an int32 0/1, text as UTF-16 converted from and to UTF-8,
// bytes as a byte vector, an interface as its strong binder (a null one is refused).
inline status_t write(Parcel& parcel, int32_t value) { return parcel.writeInt32(value); }
inline status_t write(Parcel& parcel, bool value) { return parcel.writeInt32(value ? 1 : 0); }
inline status_t write(Parcel& parcel, const std::string& value) { return parcel.writeUtf8AsUtf16(value); }
inline status_t read(const Parcel& parcel, int32_t* value) { return parcel.readInt32(value); }
inline status_t read(const Parcel& parcel, bool* value) {
    int32_t number = 0;
    status_t status = parcel.readInt32(&number);
    if (status == OK) *value = number != 0;
    return status;
}
inline status_t read(const Parcel& parcel, std::string* value) { return parcel.readUtf8FromUtf16(value); }
inline status_t write(Parcel& parcel, const std::vector<uint8_t>& value) { return parcel.writeByteVector(value); }
inline status_t read(const Parcel& parcel, std::vector<uint8_t>* value) { return parcel.readByteVector(value); }
template <typename I>
status_t write(Parcel& parcel, const ::android::sp<I>& value) {
    return parcel.writeStrongBinder(::android::IInterface::asBinder(value));
}
template <typename I>
status_t read(const Parcel& parcel, ::android::sp<I>* value) {
    ::android::sp<::android::IBinder> binder;
    status_t status = parcel.readNullableStrongBinder(&binder);
    if (status != OK) return status;
    if (binder == nullptr) return ::android::UNKNOWN_ERROR;
    *value = ::android::interface_cast<I>(binder);
    return OK;
}

// A parameter type's value type and direction.
template <typename P>
struct Param {
    using Value = std::decay_t<P>;
    static constexpr bool kOut = false;
};
template <typename T>
struct Param<T*> {
    using Value = T;
    static constexpr bool kOut = true;
};

// Proxy side: one transaction for `code` with the call's arguments. When the far side does not know
// the code, `fallback()` (a std::optional<Status>) may answer instead: the interface's default
// implementation.
template <typename Fallback, typename... Args>
Status proxyCall(Fallback&& fallback, ::android::IBinder* remote, const ::android::String16& descriptor,
                 uint32_t code, Args&&... args) {
    Parcel data;
    Parcel reply;
    status_t status = data.writeInterfaceToken(descriptor);
    auto writeInput = [&](auto&& arg) {
        if constexpr (!std::is_pointer_v<std::decay_t<decltype(arg)>>) {
            if (status == OK) status = write(data, arg);
        }
    };
    (writeInput(args), ...);
    if (status == OK) status = remote->transact(code, data, &reply);
    if (status == ::android::UNKNOWN_TRANSACTION) {
        std::optional<Status> answer = fallback();
        if (answer) return *answer;
    }
    if (status != OK) return Status::fromStatusT(status);
    Status result;
    status = result.readFromParcel(reply);
    if (status != OK) return Status::fromStatusT(status);
    if (!result.isOk()) return result;
    auto readOutput = [&](auto&& arg) {
        if constexpr (std::is_pointer_v<std::decay_t<decltype(arg)>>) {
            if (status == OK) status = read(reply, arg);
        }
    };
    (readOutput(args), ...);
    return status == OK ? result : Status::fromStatusT(status);
}

template <typename P, typename V>
decltype(auto) pass(V& value) {
    if constexpr (Param<P>::kOut) {
        return &value;
    } else {
        return static_cast<const V&>(value);
    }
}

template <typename Self, typename I, typename... P, size_t... N>
status_t stubCall(Self* self, Status (I::*method)(P...), const Parcel& data, Parcel* reply,
                  std::index_sequence<N...>) {
    std::tuple<typename Param<P>::Value...> values;
    status_t status = OK;
    ((status = status == OK && !Param<P>::kOut ? read(data, &std::get<N>(values)) : status), ...);
    if (status != OK) return status;
    Status result = (self->*method)(pass<P>(std::get<N>(values))...);
    status = result.writeToParcel(reply);
    if (status != OK || !result.isOk()) return status;
    ((status = status == OK && Param<P>::kOut ? write(*reply, std::get<N>(values)) : status), ...);
    return status;
}

// Stub side: reads the inputs, calls the implementation, writes its status and output.
template <typename Self, typename I, typename... P>
status_t stubCall(Self* self, Status (I::*method)(P...), const Parcel& data, Parcel* reply) {
    return stubCall(self, method, data, reply, std::index_sequence_for<P...>{});
}

}  // namespace zep::zstreaming::wire

// Expands a parenthesised list: ZSTREAMING_LIST((a, b)) is a, b.
#define ZSTREAMING_LIST(...) ZSTREAMING_LIST_ __VA_ARGS__
#define ZSTREAMING_LIST_(...) __VA_ARGS__

// The interface I<NAME>, its proxy Bp<NAME> and its stub Bn<NAME>, from a table of rows
// X(code, name, parameters, arguments) in transaction-code order. The proxy hands a call the far
// side does not know to the interface's default implementation, when one is registered; the stub
// refuses a request whose interface token does not match with BAD_TYPE, and sends every code
// that is not its own to the base binder.
#define ZSTREAMING_INTERFACE(NAME, CALLS)                                                          \
    class I##NAME : public ::android::IInterface {                                                \
    public:                                                                                       \
        DECLARE_META_INTERFACE(NAME)                                                              \
        enum Call : uint32_t { CALLS(ZSTREAMING_CODE_) };                                         \
        CALLS(ZSTREAMING_PURE_)                                                                   \
    };                                                                                            \
    class Bp##NAME : public ::android::BpInterface<I##NAME> {                                     \
    public:                                                                                       \
        explicit Bp##NAME(const ::android::sp<::android::IBinder>& remote)                        \
            : ::android::BpInterface<I##NAME>(remote) {}                                          \
        CALLS(ZSTREAMING_PROXY_)                                                                  \
    };                                                                                            \
    class Bn##NAME : public ::android::BnInterface<I##NAME> {                                     \
    protected:                                                                                    \
        ::android::status_t onTransact(uint32_t code, const ::android::Parcel& data,              \
                                       ::android::Parcel* reply, uint32_t flags) override {       \
            switch (code) {                                                                       \
                CALLS(ZSTREAMING_STUB_)                                                           \
                default:                                                                          \
                    return ::android::BBinder::onTransact(code, data, reply, flags);              \
            }                                                                                     \
        }                                                                                         \
    };

#define ZSTREAMING_CODE_(code, name, params, args) TRANSACTION_##name = code,
#define ZSTREAMING_PURE_(code, name, params, args) virtual ::android::binder::Status name params = 0;
#define ZSTREAMING_PROXY_(code, name, params, args)                                            \
    ::android::binder::Status name params override {                                           \
        return ::zep::zstreaming::wire::proxyCall(                                              \
                [&]() -> std::optional<::android::binder::Status> {                             \
                    if (getDefaultImpl() == nullptr) return std::nullopt;                       \
                    return getDefaultImpl()->name(ZSTREAMING_LIST(args));                       \
                },                                                                              \
                remote(), descriptor, code, ZSTREAMING_LIST(args));                             \
    }
#define ZSTREAMING_STUB_(code, name, params, args)                                             \
    case code:                                                                                  \
        if (!data.enforceInterface(descriptor)) return ::android::BAD_TYPE;                     \
        return ::zep::zstreaming::wire::stubCall(this, &BaseInterface::name, data, reply);
