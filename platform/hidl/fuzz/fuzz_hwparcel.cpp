// Fuzz target for the hwbinder parcel and its buffer tree: an image as it arrives from a peer
// (with descriptors and binders beside it) is taken in, then read by a script of reads: scalars,
// C strings, buffers and their children by handle and offset, native handles, binders, and the
// HIDL strings and vectors that live in the tree. The image is taken in whole or refused; every
// read either hands out memory inside the parcel or refuses.
//   byte 0: descriptors (0-7) and binders (0-3, bits 4-5); byte 1: script length; then the
//   script, one read a byte followed by its argument byte; the rest is the image
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlSupport.h>
#include <hwbinder/Binder.h>
#include <hwbinder/Parcel.h>
#include <tvhost/fuzz.h>

using android::sp;
using android::hardware::BHwBinder;
using android::hardware::hidl_string;
using android::hardware::hidl_vec;
using android::hardware::IBinder;
using android::hardware::Parcel;
using android::hardware::ParcelWire;

namespace {

void touch(const void* data, size_t size) {
    volatile uint8_t sum = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) sum = sum + bytes[i];
}

// What the script read so far: the handle of the last buffer, which later reads take as parent.
struct Reading {
    const Parcel& parcel;
    size_t handle = 0;
    const void* buffer = nullptr;
    size_t size = 0;
};

void keep(Reading& r, android::status_t err, size_t handle, const void* buffer, size_t size) {
    if (err != android::OK || buffer == nullptr) return;
    touch(buffer, size);
    r.handle = handle;
    r.buffer = buffer;
    r.size = size;
}

// A child of the last buffer: its size in the argument's high nibble (in 16s), its slot in the low.
using ReadChild = android::status_t (Parcel::*)(size_t, size_t*, size_t, size_t, const void**) const;
void readChild(Reading& r, uint8_t arg, ReadChild read) {
    size_t handle = 0;
    const void* out = nullptr;
    const size_t size = arg & 0xf0;
    keep(r, (r.parcel.*read)(size, &handle, r.handle, (arg & 0x0f) * 8, &out), handle, out, size);
}

const std::vector<std::function<void(Reading&, uint8_t)>> kReads = {
    [](Reading& r, uint8_t) { r.parcel.readInt32(); },
    [](Reading& r, uint8_t) {
        int64_t value;
        r.parcel.readInt64(&value);
    },
    [](Reading& r, uint8_t) {
        int8_t value;
        r.parcel.readInt8(&value);
    },
    [](Reading& r, uint8_t) { r.parcel.readBool(); },
    [](Reading& r, uint8_t) {
        if (const char* text = r.parcel.readCString()) touch(text, strlen(text) + 1);
    },
    [](Reading& r, uint8_t) { r.parcel.enforceInterface("tvhost.fuzz@1.0::IFuzz"); },
    [](Reading& r, uint8_t size) {
        size_t handle = 0;
        const void* out = nullptr;
        keep(r, r.parcel.readBuffer(size, &handle, &out), handle, out, size);
    },
    [](Reading& r, uint8_t size) {
        size_t handle = 0;
        const void* out = nullptr;
        keep(r, r.parcel.readNullableBuffer(size, &handle, &out), handle, out, size);
    },
    [](Reading& r, uint8_t arg) { readChild(r, arg, &Parcel::readEmbeddedBuffer); },
    [](Reading& r, uint8_t arg) { readChild(r, arg, &Parcel::readNullableEmbeddedBuffer); },
    [](Reading& r, uint8_t) {
        const native_handle_t* handle = nullptr;
        if (r.parcel.readNullableNativeHandleNoDup(&handle) == android::OK && handle != nullptr) {
            touch(handle, sizeof(*handle) + sizeof(int) * (handle->numFds + handle->numInts));
        }
    },
    [](Reading& r, uint8_t arg) {
        const native_handle_t* handle = nullptr;
        if (r.parcel.readNullableEmbeddedNativeHandle(r.handle, (arg & 0x0f) * 8, &handle) ==
                    android::OK &&
            handle != nullptr) {
            touch(handle, sizeof(*handle) + sizeof(int) * (handle->numFds + handle->numInts));
        }
    },
    [](Reading& r, uint8_t) {
        sp<IBinder> binder;
        r.parcel.readNullableStrongBinder(&binder);
    },
    [](Reading& r, uint8_t) {
        const hidl_string* text = nullptr;
        if (readFromParcel(&text, r.parcel) == android::OK) touch(text->c_str(), text->size() + 1);
    },
    [](Reading& r, uint8_t) {
        const hidl_vec<uint8_t>* bytes = nullptr;
        if (readFromParcel(&bytes, r.parcel) == android::OK) touch(bytes->data(), bytes->size());
    },
    [](Reading& r, uint8_t) {
        const hidl_vec<hidl_string>* strings = nullptr;
        if (readFromParcel(&strings, r.parcel) == android::OK) {
            for (const hidl_string& s : *strings) touch(s.c_str(), s.size() + 1);
        }
    },
    [](Reading& r, uint8_t arg) {
        // A string header inside the last buffer, its characters the child at that offset.
        size_t offset = (arg & 0x0f) * 8;
        if (r.buffer == nullptr || r.size < sizeof(hidl_string) || offset > r.size - sizeof(hidl_string)) {
            return;
        }
        const auto* text = reinterpret_cast<const hidl_string*>(static_cast<const uint8_t*>(r.buffer) + offset);
        if (readEmbeddedFromParcel(*text, r.parcel, r.handle, offset) == android::OK) {
            touch(text->c_str(), text->size() + 1);
        }
    },
    [](Reading& r, uint8_t arg) { r.parcel.setDataPosition(size_t(arg) * 4); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int fds = data[0] & 7;
    const int binders = (data[0] >> 4) & 3;
    const size_t scriptLength = std::min<size_t>(data[1], size - 2);
    const uint8_t* script = data + 2;
    ParcelWire wire;
    wire.bytes.assign(script + scriptLength, data + size);
    for (int i = 0; i < fds; ++i) wire.fds.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    for (int i = 0; i < binders; ++i) wire.binders.push_back(new BHwBinder());

    tvhost::fuzz::AllocationLimit limit(size);
    Parcel parcel;  // owns the descriptors from here on, whether it takes the image or not
    if (parcel.unflatten(std::move(wire)) != android::OK) return 0;
    Reading reading{parcel};
    for (size_t i = 0; i + 1 < scriptLength; i += 2) {
        kReads[script[i] % kReads.size()](reading, script[i + 1]);
    }
    return 0;
}
