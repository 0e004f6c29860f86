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
#include <hidl_package/wire.h>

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

// The forms every package shares; the enums are this package's.
using ::hidl_package::wire::Flat;
using ::hidl_package::wire::Memory;
using ::hidl_package::wire::Scalar;
using ::hidl_package::wire::String;
using ::hidl_package::wire::StringVector;
using ::hidl_package::wire::Vector;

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
