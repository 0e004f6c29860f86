// How values cross a hwbinder parcel, by wire form, for any package. Each form has
//   Param   the C++ parameter type (scalars by value, the rest by read-only reference)
//   Held    what a reader leaves behind (a value, or a pointer into the parcel, used in place)
//   write(parcel, value), read(parcel, &held), get(held) -> Param
// Structs and fixed arrays are one buffer of their exact size; strings, vectors and memory are a
// header buffer with their data as children at offset 0; a native handle is written without
// duplicating its descriptors, null allowed.
#pragma once

#include <cstddef>
#include <cstdint>

#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlSupport.h>
#include <hwbinder/Parcel.h>

namespace hidl_package {
namespace wire {

using ::android::status_t;
using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Parcel;

template <class T, status_t (Parcel::*Write)(T), status_t (Parcel::*Read)(T*) const>
struct Scalar {
    using Param = T;
    using Held = T;
    static status_t write(Parcel* parcel, T value) { return (parcel->*Write)(value); }
    static status_t read(const Parcel& parcel, Held* out) { return (parcel.*Read)(out); }
    static T get(const Held& held) { return held; }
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

template <class T>
inline status_t readHeader(const Parcel& parcel, size_t* handle, const T** out) {
    return parcel.readBuffer(sizeof(T), handle, reinterpret_cast<const void**>(out));
}

// A header whose embedded parts the runtime writes and reads as children of its buffer, from
// offset 0: a string's characters; a memory's handle and name.
template <class T>
struct WithChildren {
    using Param = const T&;
    using Held = const T*;
    static status_t write(Parcel* parcel, const T& value) {
        size_t handle;
        status_t err = parcel->writeBuffer(&value, sizeof(T), &handle);
        if (err != ::android::OK) return err;
        return ::android::hardware::writeEmbeddedToParcel(value, parcel, handle, 0);
    }
    static status_t read(const Parcel& parcel, Held* out) {
        size_t handle;
        status_t err = readHeader(parcel, &handle, out);
        if (err != ::android::OK) return err;
        return ::android::hardware::readEmbeddedFromParcel(**out, parcel, handle, 0);
    }
    static const T& get(Held held) { return *held; }
};

using String = WithChildren<hidl_string>;
// Shared memory: the 40-byte header, its handle and name as children.
using Memory = WithChildren<hidl_memory>;

// The elements are a child of count x element size; a reader accepts a null child.
template <class T>
struct Vector {
    using Param = const hidl_vec<T>&;
    using Held = const hidl_vec<T>*;
    static status_t write(Parcel* parcel, const hidl_vec<T>& value, size_t* childHandle) {
        size_t handle;
        status_t err = parcel->writeBuffer(&value, sizeof(hidl_vec<T>), &handle);
        if (err != ::android::OK) return err;
        return parcel->writeEmbeddedBuffer(value.data(), value.size() * sizeof(T), childHandle,
                                           handle, hidl_vec<T>::kOffsetOfBuffer);
    }
    static status_t read(const Parcel& parcel, Held* out, size_t* childHandle) {
        size_t handle;
        status_t err = readHeader(parcel, &handle, out);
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

// A top-level native handle: its descriptors are the writer's (borrowed until sent) and, on
// the reading side, the parcel's own. Null travels as an empty buffer.
struct NativeHandle {
    using Param = const hidl_handle&;
    using Held = hidl_handle;
    static status_t write(Parcel* parcel, const hidl_handle& value) {
        return parcel->writeNativeHandleNoDup(value.getNativeHandle());
    }
    static status_t read(const Parcel& parcel, Held* out) {
        const native_handle_t* handle = nullptr;
        status_t err = parcel.readNullableNativeHandleNoDup(&handle);
        if (err == ::android::OK) *out = handle;  // borrowed from the parcel
        return err;
    }
    static const hidl_handle& get(const Held& held) { return held; }
};

}  // namespace wire
}  // namespace hidl_package
