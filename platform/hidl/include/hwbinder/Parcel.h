// The hwbinder parcel: 4-byte little-endian scalar words, plus a tree of buffers (a header and the
// child buffers its pointers refer to), binder objects and file descriptors.
//
// A writer's buffers are copied into the parcel as they are written. A reader gets every
// buffer inside the parcel's own memory, checked against the size it expects, with the pointer
// slot of each child's parent fixed up to point at the child, so a hidl_vec or hidl_string header
// read from the parcel is used in place. A child must lie wholly inside its parent's pointer slot
// range, so a peer cannot make the reader touch memory outside the parcel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cutils/native_handle.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {
namespace hardware {

class IBinder;

// A parcel as the transport carries it: one byte image, the descriptors it refers to (borrowed
// from the parcel) and its binder objects (turned into node references by the transport).
struct ParcelWire {
    std::vector<uint8_t> bytes;
    std::vector<int> fds;
    std::vector<sp<IBinder>> binders;
};

class Parcel {
public:
    Parcel();
    ~Parcel();
    Parcel(const Parcel&) = delete;
    Parcel& operator=(const Parcel&) = delete;

    // Raw access: the scalar words as written, without any header.
    const uint8_t* data() const;
    size_t dataSize() const;
    size_t dataAvail() const;
    size_t dataPosition() const;
    void setDataPosition(size_t position) const;
    // Replaces the content by plain words (no buffers, binders or descriptors).
    status_t setData(const uint8_t* buffer, size_t length);
    void freeData();

    status_t writeInterfaceToken(const char* interface);
    bool enforceInterface(const char* interface) const;

    // Raw bytes, padded to a whole word.
    status_t write(const void* data, size_t length);
    status_t writeInt8(int8_t value);
    status_t writeUint8(uint8_t value);
    status_t writeInt16(int16_t value);
    status_t writeUint16(uint16_t value);
    status_t writeInt32(int32_t value);
    status_t writeUint32(uint32_t value);
    status_t writeInt64(int64_t value);
    status_t writeUint64(uint64_t value);
    status_t writeFloat(float value);
    status_t writeDouble(double value);
    status_t writeBool(bool value);
    // A length word, then the characters and a NUL, padded.
    status_t writeCString(const char* text);

    // Copies `length` bytes when that many are left; otherwise copies nothing.
    status_t read(void* out, size_t length) const;
    status_t readInt8(int8_t* out) const;
    status_t readUint8(uint8_t* out) const;
    status_t readInt16(int16_t* out) const;
    status_t readUint16(uint16_t* out) const;
    status_t readInt32(int32_t* out) const;
    status_t readUint32(uint32_t* out) const;
    status_t readInt64(int64_t* out) const;
    status_t readUint64(uint64_t* out) const;
    status_t readFloat(float* out) const;
    status_t readDouble(double* out) const;
    status_t readBool(bool* out) const;
    // Value forms: 0 or false past the end.
    int32_t readInt32() const;
    uint32_t readUint32() const;
    bool readBool() const;
    // Null when no terminated text of the stated length is there.
    const char* readCString() const;

    // The buffer tree. Handles number the buffers of a parcel from 0 in writing order.
    status_t writeBuffer(const void* buffer, size_t length, size_t* handle);
    status_t writeEmbeddedBuffer(const void* buffer, size_t length, size_t* handle,
                                 size_t parentHandle, size_t parentOffset);

    // Each reader refuses a buffer of another size (BAD_VALUE), a top-level buffer where a child
    // is expected and the other way round, and a child of another parent or offset.
    status_t readBuffer(size_t size, size_t* handle, const void** out) const;
    status_t readNullableBuffer(size_t size, size_t* handle, const void** out) const;
    status_t readEmbeddedBuffer(size_t size, size_t* handle, size_t parentHandle,
                                size_t parentOffset, const void** out) const;
    // Accepts a null child (written from a null address) of an empty range: *out becomes null.
    status_t readNullableEmbeddedBuffer(size_t size, size_t* handle, size_t parentHandle,
                                        size_t parentOffset, const void** out) const;

    // Native handles: the handle's bytes as a buffer, then its descriptors. "NoDup": the parcel
    // borrows the writer's descriptors, and the reader's handle refers to the parcel's own.
    status_t writeNativeHandleNoDup(const native_handle_t* handle);
    status_t writeEmbeddedNativeHandle(const native_handle_t* handle, size_t parentHandle,
                                       size_t parentOffset);
    status_t readNullableNativeHandleNoDup(const native_handle_t** handle) const;
    status_t readNativeHandleNoDup(const native_handle_t** handle) const;
    status_t readNullableEmbeddedNativeHandle(size_t parentHandle, size_t parentOffset,
                                              const native_handle_t** handle) const;
    status_t readEmbeddedNativeHandle(size_t parentHandle, size_t parentOffset,
                                      const native_handle_t** handle) const;

    // Binder objects; null is allowed.
    status_t writeStrongBinder(const sp<IBinder>& binder);
    status_t readNullableStrongBinder(sp<IBinder>* out) const;
    // Refuses a null binder with UNEXPECTED_NULL.
    status_t readStrongBinder(sp<IBinder>* out) const;
    sp<IBinder> readStrongBinder() const;

    // Transport side: the image to send, and a received image taken over (descriptors included:
    // the parcel closes them). A malformed image is refused with BAD_VALUE and leaves the parcel
    // empty, its descriptors closed.
    status_t flatten(ParcelWire* out) const;
    status_t unflatten(ParcelWire&& in);

    size_t bufferCount() const;
    size_t binderCount() const;
    size_t fdCount() const;

private:
    struct Buffer;
    struct Storage;
    struct ReadMark {
        size_t position;
        size_t object;
    };

    ReadMark readMark() const;
    status_t rewind(const ReadMark& mark, status_t err) const;

    template <typename T>
    status_t writeAligned(T value);
    template <typename T>
    status_t readAligned(T* out) const;
    uint8_t* writeInPlace(size_t length);
    const uint8_t* readInPlace(size_t length) const;
    status_t writeObject(const void* record, size_t length);
    const uint8_t* readObject(uint32_t kind, size_t length) const;
    status_t addBuffer(const void* buffer, size_t length, bool embedded, size_t parentHandle,
                       size_t parentOffset, size_t* handle);
    status_t readBufferRecord(size_t size, bool anySize, bool nullable, bool embedded,
                              size_t parentHandle, size_t parentOffset, size_t* handle,
                              const void** out) const;
    status_t writeFds(const native_handle_t* handle, size_t bufferHandle);
    status_t writeNativeHandle(const native_handle_t* handle, bool embedded, size_t parentHandle,
                               size_t parentOffset);
    status_t readNativeHandle(bool embedded, size_t parentHandle, size_t parentOffset,
                              const native_handle_t** handle) const;
    void closeOwnedFds();

    std::vector<uint8_t> mData;
    mutable size_t mDataPos = 0;
    std::vector<size_t> mObjects;  // positions of object records in mData, ascending
    mutable size_t mNextObject = 0;
    std::vector<Buffer> mBuffers;
    std::vector<int> mFds;
    bool mOwnsFds = false;
    std::vector<sp<IBinder>> mBinders;
    std::unique_ptr<Storage> mReceived;  // the buffers of a received parcel
};

}  // namespace hardware
}  // namespace android
