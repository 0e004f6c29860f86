// How each atom crosses a hwbinder parcel. One Wire per atom, used for
// arguments (proxy writes, stub reads) and results (stub writes, proxy reads) alike:
//   Param   the C++ parameter type (scalars by value, the rest by read-only reference)
//   Held    what a reader leaves behind (a value, or a pointer into the parcel, used in place)
//   write(parcel, value), read(parcel, &held), get(held) -> Param
// Scalars use the typed writer of their width; package enums travel as uint32 except the input
// source, which travels as int32; structs and fixed arrays are one buffer of their exact size;
// strings and vectors are a 16-byte header buffer with their data as a child at offset 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include <hidl/HidlSupport.h>
#include <hidl/HidlTransportSupport.h>
#include <hwbinder/Parcel.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/atoms.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

using ::android::status_t;
using ::android::hardware::hidl_array;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Parcel;

template <class Atom>
struct Wire;

template <class Atom>
using ParamOf = typename Wire<Atom>::Param;

namespace wire {

template <class T, status_t (Parcel::*Write)(T), status_t (Parcel::*Read)(T*) const>
struct Scalar {
    using Param = T;
    using Held = T;
    static status_t write(Parcel* parcel, T value) { return (parcel->*Write)(value); }
    static status_t read(const Parcel& parcel, Held* out) { return (parcel.*Read)(out); }
    static T get(const Held& held) { return held; }
};

// An enum by the scalar of its carrier type.
template <class E, class Carrier>
struct EnumAs {
    using Param = E;
    using Held = E;
    using Carried = Wire<Carrier>;
    static status_t write(Parcel* parcel, E value) {
        return Carried::write(parcel, static_cast<typename Carried::Param>(value));
    }
    static status_t read(const Parcel& parcel, Held* out) {
        typename Carried::Held carried{};
        const status_t err = Carried::read(parcel, &carried);
        if (err == ::android::OK) *out = static_cast<E>(carried);
        return err;
    }
    static E get(const Held& held) { return held; }
};

// A flat object (struct or fixed array): one buffer of exactly its size, read in place.
template <class T>
struct Flat {
    using Param = const T&;
    using Held = const T*;
    static status_t write(Parcel* parcel, const T& value) {
        size_t handle;
        return parcel->writeBuffer(&value, sizeof(T), &handle);
    }
    static status_t read(const Parcel& parcel, Held* out) {
        size_t handle;
        return parcel.readBuffer(sizeof(T), &handle, reinterpret_cast<const void**>(out));
    }
    static const T& get(Held held) { return *held; }
};

inline status_t writeHeader(Parcel* parcel, const void* header, size_t size, size_t* handle) {
    return parcel->writeBuffer(header, size, handle);
}

template <class T>
inline status_t readHeader(const Parcel& parcel, size_t size, size_t* handle, const T** out) {
    return parcel.readBuffer(size, handle, reinterpret_cast<const void**>(out));
}

// A header with a child buffer: string, vector, memory.
struct String {
    using Param = const hidl_string&;
    using Held = const hidl_string*;
    static status_t write(Parcel* parcel, const hidl_string& value) {
        size_t handle;
        status_t err = writeHeader(parcel, &value, sizeof(hidl_string), &handle);
        if (err != ::android::OK) return err;
        return ::android::hardware::writeEmbeddedToParcel(value, parcel, handle, 0);
    }
    static status_t read(const Parcel& parcel, Held* out) {
        size_t handle;
        status_t err = readHeader(parcel, sizeof(hidl_string), &handle, out);
        if (err != ::android::OK) return err;
        return ::android::hardware::readEmbeddedFromParcel(**out, parcel, handle, 0);
    }
    static const hidl_string& get(Held held) { return *held; }
};

template <class T>
struct Vector {
    using Param = const hidl_vec<T>&;
    using Held = const hidl_vec<T>*;
    static status_t write(Parcel* parcel, const hidl_vec<T>& value, size_t* childHandle) {
        size_t handle;
        status_t err = writeHeader(parcel, &value, sizeof(hidl_vec<T>), &handle);
        if (err != ::android::OK) return err;
        return parcel->writeEmbeddedBuffer(value.data(), value.size() * sizeof(T), childHandle,
                                           handle, hidl_vec<T>::kOffsetOfBuffer);
    }
    static status_t read(const Parcel& parcel, Held* out, size_t* childHandle) {
        size_t handle;
        status_t err = readHeader(parcel, sizeof(hidl_vec<T>), &handle, out);
        if (err != ::android::OK) return err;
        const void* data = nullptr;
        return parcel.readNullableEmbeddedBuffer((*out)->size() * sizeof(T), childHandle, handle,
                                                 hidl_vec<T>::kOffsetOfBuffer, &data);
    }
    static status_t write(Parcel* parcel, const hidl_vec<T>& value) {
        size_t childHandle;
        return write(parcel, value, &childHandle);
    }
    static status_t read(const Parcel& parcel, Held* out) {
        size_t childHandle;
        return read(parcel, out, &childHandle);
    }
    static const hidl_vec<T>& get(Held held) { return *held; }
};

// A vector of strings: the vector of 16-byte headers, then each string's characters as a child
// of the element storage at 16 x i. The first failing element stops it.
struct StringVector {
    using Strings = Vector<hidl_string>;
    using Param = const hidl_vec<hidl_string>&;
    using Held = const hidl_vec<hidl_string>*;
    static status_t write(Parcel* parcel, const hidl_vec<hidl_string>& value) {
        size_t storage;
        status_t err = Strings::write(parcel, value, &storage);
        for (size_t i = 0; err == ::android::OK && i < value.size(); ++i) {
            err = ::android::hardware::writeEmbeddedToParcel(value[i], parcel, storage,
                                                             i * sizeof(hidl_string));
        }
        return err;
    }
    static status_t read(const Parcel& parcel, Held* out) {
        size_t storage;
        status_t err = Strings::read(parcel, out, &storage);
        for (size_t i = 0; err == ::android::OK && i < (*out)->size(); ++i) {
            err = ::android::hardware::readEmbeddedFromParcel((**out)[i], parcel, storage,
                                                              i * sizeof(hidl_string));
        }
        return err;
    }
    static const hidl_vec<hidl_string>& get(Held held) { return *held; }
};

struct Memory {
    using Param = const hidl_memory&;
    using Held = const hidl_memory*;
    static status_t write(Parcel* parcel, const hidl_memory& value) {
        size_t handle;
        status_t err = writeHeader(parcel, &value, sizeof(hidl_memory), &handle);
        if (err != ::android::OK) return err;
        return ::android::hardware::writeEmbeddedToParcel(value, parcel, handle, 0);
    }
    static status_t read(const Parcel& parcel, Held* out) {
        size_t handle;
        status_t err = readHeader(parcel, sizeof(hidl_memory), &handle, out);
        if (err != ::android::OK) return err;
        return ::android::hardware::readEmbeddedFromParcel(**out, parcel, handle, 0);
    }
    static const hidl_memory& get(Held held) { return *held; }
};

}  // namespace wire

template <>
struct Wire<I32> : wire::Scalar<int32_t, &Parcel::writeInt32, &Parcel::readInt32> {};
template <>
struct Wire<U32> : wire::Scalar<uint32_t, &Parcel::writeUint32, &Parcel::readUint32> {};
template <>
struct Wire<U16> : wire::Scalar<uint16_t, &Parcel::writeUint16, &Parcel::readUint16> {};
template <>
struct Wire<U8> : wire::Scalar<uint8_t, &Parcel::writeUint8, &Parcel::readUint8> {};
template <>
struct Wire<U64> : wire::Scalar<uint64_t, &Parcel::writeUint64, &Parcel::readUint64> {};
template <>
struct Wire<Bool> : wire::Scalar<bool, &Parcel::writeBool, &Parcel::readBool> {};
template <>
struct Wire<Source> : wire::EnumAs<tv_source_input_t_hidl, I32> {};
template <>
struct Wire<Res> : wire::EnumAs<Result_hidl, U32> {};
template <class E>
struct Wire<Enum<E>> : wire::EnumAs<E, U32> {};
template <class S>
struct Wire<Struct<S>> : wire::Flat<S> {};
template <>
struct Wire<ArrU8x2048> : wire::Flat<hidl_array<uint8_t, 2048>> {};
template <>
struct Wire<ArrU16x256> : wire::Flat<hidl_array<uint16_t, 256>> {};
template <>
struct Wire<Str> : wire::String {};
template <>
struct Wire<VecU8> : wire::Vector<uint8_t> {};
template <>
struct Wire<VecU16> : wire::Vector<uint16_t> {};
template <>
struct Wire<VecU32> : wire::Vector<uint32_t> {};
template <>
struct Wire<VecI32> : wire::Vector<int32_t> {};
template <>
struct Wire<VecStr> : wire::StringVector {};
template <>
struct Wire<Mem> : wire::Memory {};
// Wire<Callback> and Wire<AudioCallback> follow their interface classes (interface_wire.h).

static_assert(sizeof(hidl_array<uint8_t, 2048>) == 2048, "gray levels cross as 2048 bytes");
static_assert(sizeof(hidl_array<uint16_t, 256>) == 512, "a gamma table crosses as 512 bytes");

// A whole argument or result list: written in order, stopping at the first error; read into a
// tuple of Held values, stopping at the first error; then handed to a callable.
template <class L>
struct Values;
template <class... A>
struct Values<List<A...>> {
    using Held = std::tuple<typename Wire<A>::Held...>;

    static status_t write(Parcel* parcel, ParamOf<A>... values) {
        (void)parcel;  // unused by empty lists
        status_t err = ::android::OK;
        (void)(((err = Wire<A>::write(parcel, values)) == ::android::OK) && ...);
        return err;
    }

    static status_t read(const Parcel& parcel, Held* held) {
        return readEach(parcel, held, std::index_sequence_for<A...>{});
    }

    template <class F>
    static decltype(auto) apply(F&& f, const Held& held) {
        return applyEach(std::forward<F>(f), held, std::index_sequence_for<A...>{});
    }

private:
    template <size_t... I>
    static status_t readEach(const Parcel& parcel, Held* held, std::index_sequence<I...>) {
        (void)parcel;  // unused by empty lists
        (void)held;
        status_t err = ::android::OK;
        (void)(((err = Wire<A>::read(parcel, &std::get<I>(*held))) == ::android::OK) && ...);
        return err;
    }
    template <class F, size_t... I>
    static decltype(auto) applyEach(F&& f, const Held& held, std::index_sequence<I...>) {
        (void)held;  // unused by empty lists
        return std::forward<F>(f)(Wire<A>::get(std::get<I>(held))...);
    }
};

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
