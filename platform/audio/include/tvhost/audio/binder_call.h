// Marshalling of the audio server's binder calls, from the operations' C++ signatures alone:
// every operation returns a status_t, takes its inputs by value or const reference and its
// results as pointers. A client writes the interface token and the inputs, the server answers
// the status and, when it is OK, the results. Each value type has one Marshal rule; flat records
// cross as their bytes.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <binder/IBinder.h>
#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <media/AudioDeviceTypeAddr.h>
#include <media/AudioProductStrategy.h>
#include <utils/String16.h>
#include <utils/String8.h>

namespace tvhost::audio {

using ::android::OK;
using ::android::Parcel;
using ::android::status_t;

// Lower-case hex of a byte range, the form the server's call record keeps.
std::string hexBytes(const void* data, size_t size);

// Declared without a body, so an operation using a type that has no rule fails to compile instead
// of crossing wrongly. `Enable` lets a rule be chosen by a property of T, as the flat record and
// generic vector rules do.
template <typename T, typename Enable = void>
struct Marshal;

// Scalars, enums and flat records: their bytes.
template <typename T>
struct Marshal<T, std::enable_if_t<std::is_trivially_copyable_v<T>>> {
    // Writes a length and then the bytes, so the reader can check the size. Padding inside a
    // record is sent too. A record holding a pointer would also match this rule but would send a
    // bare address, so such a type needs a rule of its own.
    static status_t write(Parcel* parcel, const T& value) {
        return parcel->writeByteArray(sizeof(T), reinterpret_cast<const uint8_t*>(&value));
    }
    static status_t read(const Parcel& parcel, T* value) {
        std::vector<uint8_t> bytes;
        status_t status = parcel.readByteVector(&bytes);
        if (status != OK) return status;
        // A record of another size, for instance from a peer built with other array limits, is
        // refused before `value` is touched.
        if (bytes.size() != sizeof(T)) return ::android::BAD_VALUE;
        std::memcpy(static_cast<void*>(value), bytes.data(), sizeof(T));
        return OK;
    }
    static std::string describe(const T& value) {
        // bool is tested before the integral branch, which it would also match; std::to_string
        // would then print 1 instead of true.
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_floating_point_v<T>) {
            // %g gives six significant digits, so 0.1234567 is recorded as 0.123457; its longest
            // output fits easily in 32 bytes.
            char text[32];
            snprintf(text, sizeof text, "%g", static_cast<double>(value));
            return text;
        } else if constexpr (std::is_enum_v<T>) {
            // The cast is needed for scoped enums, which do not convert by themselves, and it
            // keeps the sign: AUDIO_STREAM_DEFAULT is recorded as -1.
            return std::to_string(static_cast<long long>(value));
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(value);
        } else {
            return hexBytes(&value, sizeof(T));
        }
    }
};

template <>
struct Marshal<::android::String8> {
    static status_t write(Parcel* parcel, const ::android::String8& value) {
        return parcel->writeString8(value);
    }
    static status_t read(const Parcel& parcel, ::android::String8* value) {
        return parcel.readString8(value);
    }
    // The quotes mark where the text starts and ends, since the inputs of a call are joined with
    // spaces and a string may be empty or contain spaces.
    static std::string describe(const ::android::String8& value) {
        return "\"" + value.str() + "\"";
    }
};

// Bytes cross as one block with a single length. Sent one by one under the scalar rule, each would
// carry a length of its own.
template <>
struct Marshal<std::vector<uint8_t>> {
    static status_t write(Parcel* parcel, const std::vector<uint8_t>& value) {
        return parcel->writeByteVector(value);
    }
    static status_t read(const Parcel& parcel, std::vector<uint8_t>* value) {
        return parcel.readByteVector(value);
    }
    static std::string describe(const std::vector<uint8_t>& value) {
        return hexBytes(value.data(), value.size());
    }
};

template <>
struct Marshal<::android::sp<::android::IBinder>> {
    static status_t write(Parcel* parcel, const ::android::sp<::android::IBinder>& value) {
        return parcel->writeStrongBinder(value);
    }
    // A null binder is a valid value here; the non-nullable read would turn it into an error.
    static status_t read(const Parcel& parcel, ::android::sp<::android::IBinder>* value) {
        return parcel.readNullableStrongBinder(value);
    }
    // Records just whether a binder was given, because an address would differ from run to run.
    static std::string describe(const ::android::sp<::android::IBinder>& value) {
        return value != nullptr ? "binder" : "null";
    }
};

template <>
struct Marshal<::android::AudioDeviceTypeAddr> {
    static status_t write(Parcel* parcel, const ::android::AudioDeviceTypeAddr& value) {
        status_t status = parcel->writeUint32(value.mType);
        return status == OK ? parcel->writeString8(::android::String8(value.mAddress.c_str())) : status;
    }
    // The type is stored before the address is read, so after a failure `value` may hold a new
    // type with its old address. Use it only when the status is OK.
    static status_t read(const Parcel& parcel, ::android::AudioDeviceTypeAddr* value) {
        ::android::String8 address;
        status_t status = parcel.readUint32(&value->mType);
        if (status == OK) status = parcel.readString8(&address);
        if (status == OK) value->mAddress = address.str();
        return status;
    }
    // The speaker (0x2) without an address is recorded as 0x2@"". The longest type, 0xffffffff,
    // takes 11 bytes with its terminator and fits the buffer.
    static std::string describe(const ::android::AudioDeviceTypeAddr& value) {
        char type[16];
        snprintf(type, sizeof type, "%#x", value.mType);
        return std::string(type) + "@\"" + value.mAddress + "\"";
    }
};

// A count followed by the elements, each under its own rule, so vectors of vectors work as well.
// An empty vector is just the count 0.
template <typename T>
struct Marshal<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static status_t write(Parcel* parcel, const std::vector<T>& value) {
        status_t status = parcel->writeInt32(static_cast<int32_t>(value.size()));
        for (size_t i = 0; status == OK && i < value.size(); ++i) {
            status = Marshal<T>::write(parcel, value[i]);
        }
        return status;
    }
    static status_t read(const Parcel& parcel, std::vector<T>* value) {
        int32_t count = 0;
        status_t status = parcel.readInt32(&count);
        if (status != OK) return status;
        // Every element takes at least one word: a count beyond that is a lie.
        if (count < 0 || static_cast<size_t>(count) > parcel.dataAvail() / sizeof(int32_t)) {
            // With 40 bytes left at most 40 / 4 = 10 elements are accepted, so a count of 11 ends
            // here. Checking before the assignment keeps a bad count from causing a huge
            // allocation.
            return ::android::BAD_VALUE;
        }
        // The elements are created first and then filled in place, so T needs a default
        // constructor. If one fails to read, the loop stops, and the elements after it keep their
        // default value.
        value->assign(static_cast<size_t>(count), T{});
        for (size_t i = 0; status == OK && i < value->size(); ++i) {
            status = Marshal<T>::read(parcel, &(*value)[i]);
        }
        return status;
    }
    // Two elements 1 and 2 give [1 2]; an empty vector gives [].
    static std::string describe(const std::vector<T>& value) {
        std::string text = "[";
        for (size_t i = 0; i < value.size(); ++i) {
            text += (i > 0 ? " " : "") + Marshal<T>::describe(value[i]);
        }
        return text + "]";
    }
};

// Must stay below the generic vector rule, since its methods are not templates and need the rule
// for a vector of attributes right here.
template <>
struct Marshal<::android::AudioProductStrategy> {
    static status_t write(Parcel* parcel, const ::android::AudioProductStrategy& value) {
        status_t status = parcel->writeString8(::android::String8(value.getName().c_str()));
        if (status == OK) status = parcel->writeInt32(value.getId());
        if (status == OK) {
            status = Marshal<std::vector<::android::AudioAttributes>>::write(parcel,
                                                                            value.getAudioAttributes());
        }
        return status;
    }
    // Reads name, id and attributes in the order `write` puts them. The strategy is built from
    // locals once the three parts have been read, so a failure leaves `value` as it was.
    static status_t read(const Parcel& parcel, ::android::AudioProductStrategy* value) {
        ::android::String8 name;
        int32_t id = 0;
        std::vector<::android::AudioAttributes> attributes;
        status_t status = parcel.readString8(&name);
        if (status == OK) status = parcel.readInt32(&id);
        if (status == OK) status = Marshal<std::vector<::android::AudioAttributes>>::read(parcel, &attributes);
        if (status == OK) *value = ::android::AudioProductStrategy(name.str(), attributes, id);
        return status;
    }
    // A strategy named "media" with id 5 is recorded as media#5; its attributes are left out.
    static std::string describe(const ::android::AudioProductStrategy& value) {
        return value.getName() + "#" + std::to_string(value.getId());
    }
};

// The plain type to keep for a parameter: both `const String8&` and `String8*` give String8. One
// pointer level is removed, after the reference and before the const of what it points to.
template <typename P>
using Stored = std::remove_cv_t<std::remove_reference_t<std::remove_pointer_t<std::decay_t<P>>>>;

// The pointer alone marks a parameter as a result, and client and server both rely on this. An
// input declared as a pointer would therefore not be sent.
template <typename P>
inline constexpr bool kIsResult = std::is_pointer_v<std::decay_t<P>>;

// Client side: one two-way (or oneway) call. Results are read only when the status is OK.
template <typename... Args>
status_t callRemote(::android::IBinder* remote, const ::android::String16& descriptor,
                    uint32_t code, uint32_t flags, const Args&... args) {
    // Without a remote there is nothing to call, so the caller gets the same error as for a server
    // that has died.
    if (remote == nullptr) return ::android::DEAD_OBJECT;
    Parcel data;
    Parcel reply;
    // The token goes first because the stub checks it before it reads the inputs.
    status_t status = data.writeInterfaceToken(descriptor);
    // The fold below applies this to the arguments from left to right, the order in which the
    // server reads them. After the first failed write the remaining inputs are skipped and nothing
    // is sent.
    auto writeInput = [&](const auto& arg) {
        using P = std::decay_t<decltype(arg)>;
        if constexpr (!kIsResult<P>) {
            if (status == OK) status = Marshal<P>::write(&data, arg);
        }
    };
    (writeInput(args), ...);
    if (status != OK) return status;
    status = remote->transact(code, data, &reply, flags);
    // A oneway call ends here: the server writes no reply, so OK means that the call was handed
    // over, not that the operation succeeded.
    if (status != OK || (flags & ::android::IBinder::FLAG_ONEWAY) != 0) return status;
    // `status` tells whether the transaction worked, `answer` what the operation returned. A
    // failed operation normally arrives as an OK transaction whose first word is the error, with
    // no results after it.
    int32_t answer = 0;
    status = reply.readInt32(&answer);
    if (status != OK) return status;
    if (answer != OK) return answer;
    auto readResult = [&](const auto& arg) {
        using P = std::decay_t<decltype(arg)>;
        if constexpr (kIsResult<P>) {
            if (status == OK && arg != nullptr) status = Marshal<Stored<P>>::read(reply, arg);
        }
    };
    (readResult(args), ...);
    return status;
}

// What a server learns of each call before it runs: a non-OK answer is sent instead of running
// the operation (a scripted failure).
class CallObserver {
  public:
    virtual ~CallObserver() = default;
    // `inputs` holds the described input values separated by single spaces, without the results.
    // It is called after the inputs were decoded, so a call that cannot be decoded does not reach
    // it.
    virtual status_t onCall(const char* operation, const std::string& inputs) = 0;
};

namespace detail {

// Turns a stored value into the argument the method expects: the address of the slot for a result,
// a const reference for an input. decltype(auto) keeps that reference; plain auto would copy the
// input.
template <typename P>
decltype(auto) pass(Stored<P>& value) {
    if constexpr (kIsResult<P>) {
        return &value;
    } else {
        return static_cast<const Stored<P>&>(value);
    }
}

template <typename C, typename... P, size_t... I>
status_t serve(C* impl, status_t (C::*method)(P...), const char* name, const Parcel& data,
               Parcel* reply, CallObserver* observer, std::index_sequence<I...>) {
    // One slot per parameter, inputs and results alike. The tuple value-initializes them, so a
    // numeric result the operation leaves unset goes back as 0 and not as stray memory. Each
    // stored type needs a default constructor.
    std::tuple<Stored<P>...> values;
    status_t status = OK;
    std::string inputs;
    // The position arrives as the type of `index`, because std::get and the parameter lookup need
    // a compile-time constant and a plain function argument is not one.
    auto readInput = [&](auto index) {
        constexpr size_t i = decltype(index)::value;
        using Param = std::tuple_element_t<i, std::tuple<P...>>;
        if constexpr (!kIsResult<Param>) {
            if (status != OK) return;
            status = Marshal<Stored<Param>>::read(data, &std::get<i>(values));
            if (status == OK) {
                // The separator goes between inputs only: the inputs 3 and true give "3 true",
                // with no leading space.
                if (!inputs.empty()) inputs += " ";
                inputs += Marshal<Stored<Param>>::describe(std::get<i>(values));
            }
        }
    };
    (readInput(std::integral_constant<size_t, I>{}), ...);
    // Any decoding failure becomes BAD_VALUE as the status of the transaction, before the observer
    // or the operation has run and with nothing written to the reply.
    if (status != OK) return ::android::BAD_VALUE;
    status_t answer = observer != nullptr ? observer->onCall(name, inputs) : OK;
    if (answer == OK) answer = (impl->*method)(pass<P>(std::get<I>(values))...);
    if (reply == nullptr) return OK;  // oneway
    status = reply->writeInt32(answer);
    // Returns the status of writing the reply, not the operation's error, which is already in the
    // reply. The results are left out because the client stops reading at a non-OK answer.
    if (answer != OK) return status;
    auto writeResult = [&](auto index) {
        constexpr size_t i = decltype(index)::value;
        using Param = std::tuple_element_t<i, std::tuple<P...>>;
        if constexpr (kIsResult<Param>) {
            // Results follow the answer in parameter order, the order in which callRemote reads
            // them.
            if (status == OK) status = Marshal<Stored<Param>>::write(reply, std::get<i>(values));
        }
    };
    (writeResult(std::integral_constant<size_t, I>{}), ...);
    return status;
}

}  // namespace detail

// Server side: reads the inputs, runs the operation on `impl` and writes the answer.
template <typename C, typename... P>
status_t serveCall(C* impl, status_t (C::*method)(P...), const char* name, const Parcel& data,
                   Parcel* reply, CallObserver* observer) {
    // Numbers the parameters so that `serve` can pair each with its slot: three parameters give
    // the indices 0, 1, 2.
    return detail::serve(impl, method, name, data, reply, observer, std::index_sequence_for<P...>{});
}

}  // namespace tvhost::audio

// The operation tables list rows X(name, (parameters), (arguments)); these expand them.
#define TVHOST_AUDIO_UNPAREN(...) __VA_ARGS__
// Codes count up from TRANSACTION_BEFORE_FIRST, so the first row gets FIRST_CALL_TRANSACTION and
// the third gets that plus 2. The row order is thus part of the protocol: inserting or moving a
// row changes the codes after it, and client and server must be built from the same table.
#define TVHOST_AUDIO_CODE(name, params, args) TRANSACTION_##name,
// `params` brings its own parentheses, which also keep the commas inside it from splitting the
// macro's arguments.
#define TVHOST_AUDIO_PURE(name, params, args) virtual ::android::status_t name params = 0;
#define TVHOST_AUDIO_OVERRIDE(name, params, args) ::android::status_t name params override;
// `args` has to name the parameters in the order of `params`: the client writes in the order of
// `args`, while the stub reads in the order of the method's signature.
#define TVHOST_AUDIO_PROXY_METHOD(name, params, args)                                   \
    ::android::status_t name params override {                                          \
        return ::tvhost::audio::callRemote(remote(), descriptor, TRANSACTION_##name,     \
                                           kFlags, TVHOST_AUDIO_UNPAREN args);          \
    }

// The proxy class of interface I##NAME, whose calls carry FLAGS.
#define TVHOST_AUDIO_PROXY(NAME, TABLE, FLAGS)                                          \
    class Bp##NAME : public ::android::BpInterface<I##NAME> {                          \
      public:                                                                           \
        explicit Bp##NAME(const ::android::sp<::android::IBinder>& remote)              \
            : ::android::BpInterface<I##NAME>(remote) {}                                \
        TABLE(TVHOST_AUDIO_PROXY_METHOD)                                                \
                                                                                        \
      private:                                                                          \
        static constexpr uint32_t kFlags = FLAGS;                                       \
    };

// The token check comes before decoding, so a call meant for another interface is refused with
// BAD_TYPE and its inputs are not interpreted. It also moves past the token, leaving `data` at the
// first input. The method pointer refers to a virtual method, so the call reaches the
// implementation's override. Taking that pointer needs an unambiguous name, so operations in a
// table cannot be overloaded.
#define TVHOST_AUDIO_STUB_CASE(name, params, args)                                      \
    case TRANSACTION_##name:                                                            \
        if (!data.enforceInterface(descriptor)) return ::android::BAD_TYPE;             \
        return ::tvhost::audio::serveCall<BaseInterface>(this, &BaseInterface::name, #name, \
                                                         data, reply, observer);

// The stub's dispatch of interface I##NAME; its call observer sees every call first.
#define TVHOST_AUDIO_STUB(NAME, TABLE)                                                  \
    ::android::status_t Bn##NAME::onTransact(uint32_t code, const ::android::Parcel& data, \
                                             ::android::Parcel* reply, uint32_t flags) { \
        ::tvhost::audio::CallObserver* observer = mObserver;                            \
        switch (code) {                                                                 \
            TABLE(TVHOST_AUDIO_STUB_CASE)                                               \
            default:                                                                    \
                (void)observer;                                                         \
                return ::android::BBinder::onTransact(code, data, reply, flags);        \
        }                                                                               \
    }

// Interface I##NAME with one pure method per row of TABLE, its proxy Bp##NAME (calls carry FLAGS)
// and its stub Bn##NAME, whose call observer (when set) sees every call before it runs.
#define TVHOST_AUDIO_INTERFACE(NAME, TABLE, FLAGS)                                      \
    class I##NAME : public ::android::IInterface {                                      \
      public:                                                                           \
        DECLARE_META_INTERFACE(NAME)                                                    \
        enum : uint32_t {                                                               \
            TRANSACTION_BEFORE_FIRST = ::android::IBinder::FIRST_CALL_TRANSACTION - 1,  \
            TABLE(TVHOST_AUDIO_CODE)                                                    \
        };                                                                              \
        TABLE(TVHOST_AUDIO_PURE)                                                        \
    };                                                                                  \
    TVHOST_AUDIO_PROXY(NAME, TABLE, FLAGS)                                              \
    class Bn##NAME : public ::android::BnInterface<I##NAME> {                          \
      public:                                                                           \
        void setCallObserver(::tvhost::audio::CallObserver* observer) { mObserver = observer; } \
                                                                                        \
      protected:                                                                        \
        ::android::status_t onTransact(uint32_t code, const ::android::Parcel& data,    \
                                       ::android::Parcel* reply, uint32_t flags) override; \
                                                                                        \
      private:                                                                          \
        ::tvhost::audio::CallObserver* mObserver = nullptr;                             \
    };
