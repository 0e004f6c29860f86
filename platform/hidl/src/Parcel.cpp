// The hwbinder parcel: scalar words, the buffer tree with its checks and pointer fix-ups, native
// handles, binder objects, and the byte image the transport sends.
#define LOG_TAG "hwbinder"

#include <hwbinder/Parcel.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include <unistd.h>

#include <hwbinder/IBinder.h>
#include <log/log.h>

// Records and scalars are copied with memcpy in host byte order and never swapped, so both ends
// must agree on it.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "words travel little-endian");

namespace android {
namespace hardware {

namespace {

// Object records inside the word stream. Their kinds are unlikely words so a reader that is out
// of step sees a mismatch rather than a plausible object.
constexpr uint32_t kKindBuffer = 0x68627566;  // "fubh"
constexpr uint32_t kKindBinder = 0x68626e64;  // "dnbh"
constexpr uint32_t kKindFds = 0x68666473;     // "sdfh"

// Flag bits of BufferRecord::flags. They combine freely: an embedded null buffer carries 1 | 2 =
// 3. A new flag also has to be added to the mask in unflatten(), which refuses unknown bits.
constexpr uint32_t kBufferHasParent = 1u << 0;
constexpr uint32_t kBufferNull = 1u << 1;
// Index that marks a null binder. It takes no slot in mBinders, so the reader must test for it
// before the range check.
constexpr uint32_t kNullBinder = 0xffffffffu;

// Largest single buffer or whole image accepted; the transport's own limit is lower.
constexpr uint64_t kMaxImage = 64u << 20;

// Copied to and from the word stream as raw bytes, so field order and sizes are the wire format.
// The two 32-bit fields in front keep the 64-bit ones aligned without hidden padding: 4 + 4 + 4 *
// 8 = 40 bytes.
struct BufferRecord {
    uint32_t kind;
    uint32_t flags;
    uint64_t index;
    uint64_t length;
    uint64_t parent;
    uint64_t parentOffset;
};

struct BinderRecord {
    uint32_t kind;
    uint32_t index;
};

// Follows the buffer record of a non-null native handle. `buffer` is the index of that handle's
// bytes, and `firstFd` with `count` selects its run in the parcel's descriptor list.
struct FdRecord {
    uint32_t kind;
    uint32_t count;
    uint64_t buffer;
    uint64_t firstFd;
};

struct ImageHeader {
    uint32_t dataSize;
    uint32_t objectCount;
    uint32_t blobSize;
    uint32_t reserved;
};

// Rounds up to a multiple of 4 by adding 3 and clearing the low two bits: 5 becomes 8, while 8
// stays 8.
constexpr size_t pad4(size_t n) {
    return (n + 3) & ~size_t(3);
}
constexpr size_t pad8(size_t n) {
    return (n + 7) & ~size_t(7);
}

// Yields 0 when fewer than four bytes remain. No record kind is 0, so recordSize() turns that into
// "no object".
uint32_t kindAt(const std::vector<uint8_t>& data, size_t position) {
    uint32_t kind = 0;
    if (position + sizeof(kind) <= data.size()) memcpy(&kind, data.data() + position, sizeof(kind));
    return kind;
}

size_t recordSize(uint32_t kind) {
    switch (kind) {
        case kKindBuffer: return sizeof(BufferRecord);
        case kKindBinder: return sizeof(BinderRecord);
        case kKindFds: return sizeof(FdRecord);
        default: return 0;
    }
}

}  // namespace

// One entry per buffer record, in record order, so the position in mBuffers is the handle that
// writers and readers pass around. `data` stays valid when the vector grows, because moving `copy`
// moves the pointer and not the heap block.
struct Parcel::Buffer {
    const uint8_t* data;  // inside `copy` (written) or inside mReceived (received)
    uint64_t length;
    bool null;
    bool hasParent;
    uint64_t parent;
    uint64_t parentOffset;
    std::unique_ptr<uint64_t[]> copy;  // 8-byte aligned, like the receiver's buffer area
};

struct Parcel::Storage {
    std::vector<uint64_t> blob;  // 8-byte aligned buffer area
};

Parcel::Parcel() = default;

Parcel::~Parcel() {
    closeOwnedFds();
}

// Only a parcel filled by unflatten() owns its descriptors. A written parcel merely lists the
// numbers of the caller's handles, and closing those would pull them away from their owner.
void Parcel::closeOwnedFds() {
    if (mOwnsFds) {
        for (int fd : mFds) {
            if (fd >= 0) close(fd);
        }
    }
    mFds.clear();
    mOwnsFds = false;
}

// Returns the parcel to its empty state. Pointers handed out by earlier reads, such as strings,
// buffers and native handles, point into the storage released here and end with it.
void Parcel::freeData() {
    closeOwnedFds();
    mData.clear();
    mDataPos = 0;
    mObjects.clear();
    mNextObject = 0;
    mBuffers.clear();
    mBinders.clear();
    mReceived.reset();
}

const uint8_t* Parcel::data() const {
    return mData.data();
}
size_t Parcel::dataSize() const {
    return mData.size();
}
size_t Parcel::dataAvail() const {
    return mDataPos < mData.size() ? mData.size() - mDataPos : 0;
}
size_t Parcel::dataPosition() const {
    return mDataPos;
}
// A position past the end is clamped to the end. Resetting mNextObject to 0 is enough after a
// jump, since readObject() searches for the right entry when its guess does not match.
void Parcel::setDataPosition(size_t position) const {
    mDataPos = std::min(position, mData.size());
    mNextObject = 0;
}

// The position and the object index are saved as a pair; restoring just one would leave them out
// of step.
Parcel::ReadMark Parcel::readMark() const {
    return ReadMark{mDataPos, mNextObject};
}

// A refused read leaves the position where it was, so the right read can follow.
status_t Parcel::rewind(const ReadMark& mark, status_t err) const {
    mDataPos = mark.position;
    mNextObject = mark.object;
    return err;
}

// Loads plain words without any object table. Scalars and strings can then be read, but
// readObject() finds nothing, even where the bytes resemble a record.
status_t Parcel::setData(const uint8_t* buffer, size_t length) {
    if (buffer == nullptr && length > 0) return BAD_VALUE;
    freeData();
    if (length > 0) mData.assign(buffer, buffer + length);
    return OK;
}

size_t Parcel::bufferCount() const {
    return mBuffers.size();
}
size_t Parcel::binderCount() const {
    return mBinders.size();
}
size_t Parcel::fdCount() const {
    return mFds.size();
}

// ---- scalars ----

uint8_t* Parcel::writeInPlace(size_t length) {
    size_t padded = pad4(length);
    if (mDataPos + padded > kMaxImage) return nullptr;
    if (mDataPos + padded > mData.size()) mData.resize(mDataPos + padded);
    uint8_t* at = mData.data() + mDataPos;
    memset(at + length, 0, padded - length);
    mDataPos += padded;
    return at;
}

const uint8_t* Parcel::readInPlace(size_t length) const {
    // The padding of a block at the very end may be missing (raw payloads); the block itself may not.
    size_t avail = dataAvail();
    if (length > avail) return nullptr;
    const uint8_t* at = mData.data() + mDataPos;
    mDataPos += std::min(pad4(length), avail);
    return at;
}

// Goes through memcpy because the byte vector promises no alignment for T. An 8-byte value may
// start at an offset such as 4, as blocks are padded to 4 bytes only.
template <typename T>
status_t Parcel::writeAligned(T value) {
    uint8_t* at = writeInPlace(sizeof(T));
    if (at == nullptr) return NO_MEMORY;
    memcpy(at, &value, sizeof(T));
    return OK;
}

template <typename T>
status_t Parcel::readAligned(T* out) const {
    const uint8_t* at = readInPlace(sizeof(T));
    if (at == nullptr) return NOT_ENOUGH_DATA;
    memcpy(out, at, sizeof(T));
    return OK;
}

status_t Parcel::write(const void* data, size_t length) {
    if (data == nullptr && length > 0) return BAD_VALUE;
    uint8_t* at = writeInPlace(length);
    if (at == nullptr) return NO_MEMORY;
    if (length > 0) memcpy(at, data, length);
    return OK;
}

// Narrow values are widened to a whole word, as the reader of the other side expects.
status_t Parcel::writeInt8(int8_t value) { return writeAligned<int32_t>(value); }
status_t Parcel::writeUint8(uint8_t value) { return writeAligned<uint32_t>(value); }
status_t Parcel::writeInt16(int16_t value) { return writeAligned<int32_t>(value); }
status_t Parcel::writeUint16(uint16_t value) { return writeAligned<uint32_t>(value); }
status_t Parcel::writeInt32(int32_t value) { return writeAligned(value); }
status_t Parcel::writeUint32(uint32_t value) { return writeAligned(value); }
status_t Parcel::writeInt64(int64_t value) { return writeAligned(value); }
status_t Parcel::writeUint64(uint64_t value) { return writeAligned(value); }
status_t Parcel::writeFloat(float value) { return writeAligned(value); }
status_t Parcel::writeDouble(double value) { return writeAligned(value); }
status_t Parcel::writeBool(bool value) { return writeAligned<int32_t>(value ? 1 : 0); }

status_t Parcel::read(void* out, size_t length) const {
    if (out == nullptr && length > 0) return BAD_VALUE;
    const uint8_t* at = readInPlace(length);
    if (at == nullptr) return NOT_ENOUGH_DATA;
    if (length > 0) memcpy(out, at, length);
    return OK;
}

namespace {
// Reads a whole word and keeps its low part.
template <typename Wide, typename Narrow, typename Read>
status_t readNarrowed(Read&& read, Narrow* out) {
    Wide wide = 0;
    status_t err = read(&wide);
    if (err == OK) *out = static_cast<Narrow>(wide);
    return err;
}
}  // namespace

// Sign survives the round trip: -1 is written as the word 0xffffffff, read back as int32_t -1 and
// narrowed to -1. `out` is untouched when the word cannot be read.
status_t Parcel::readInt8(int8_t* out) const {
    return readNarrowed<int32_t>([this](int32_t* w) { return readAligned(w); }, out);
}
status_t Parcel::readUint8(uint8_t* out) const {
    return readNarrowed<uint32_t>([this](uint32_t* w) { return readAligned(w); }, out);
}
status_t Parcel::readInt16(int16_t* out) const {
    return readNarrowed<int32_t>([this](int32_t* w) { return readAligned(w); }, out);
}
status_t Parcel::readUint16(uint16_t* out) const {
    return readNarrowed<uint32_t>([this](uint32_t* w) { return readAligned(w); }, out);
}
status_t Parcel::readInt32(int32_t* out) const { return readAligned(out); }
status_t Parcel::readUint32(uint32_t* out) const { return readAligned(out); }
status_t Parcel::readInt64(int64_t* out) const { return readAligned(out); }
status_t Parcel::readUint64(uint64_t* out) const { return readAligned(out); }
status_t Parcel::readFloat(float* out) const { return readAligned(out); }
status_t Parcel::readDouble(double* out) const { return readAligned(out); }
status_t Parcel::readBool(bool* out) const {
    int32_t word = 0;
    status_t err = readAligned(&word);
    if (err == OK) *out = word != 0;
    return err;
}

// The value-returning readers answer 0 or false on failure, which looks the same as a written 0 or
// false. Callers that must tell them apart need the status form.
int32_t Parcel::readInt32() const {
    int32_t value = 0;
    return readInt32(&value) == OK ? value : 0;
}
uint32_t Parcel::readUint32() const {
    uint32_t value = 0;
    return readUint32(&value) == OK ? value : 0;
}
bool Parcel::readBool() const {
    bool value = false;
    return readBool(&value) == OK && value;
}

// Layout is a length word without the terminator, then the text with it, padded to 4. "abcd" takes
// 4 + pad4(5) = 12 bytes.
status_t Parcel::writeCString(const char* text) {
    if (text == nullptr) return BAD_VALUE;
    size_t length = strlen(text);
    if (length > UINT32_MAX - 1) return BAD_VALUE;
    status_t err = writeUint32(static_cast<uint32_t>(length));
    if (err != OK) return err;
    return write(text, length + 1);
}

const char* Parcel::readCString() const {
    const ReadMark mark = readMark();
    uint32_t length = 0;
    if (readUint32(&length) != OK) return nullptr;
    const char* text = reinterpret_cast<const char*>(readInPlace(size_t(length) + 1));
    // The terminator is tested before strlen runs, so strlen cannot go past the block. The strlen
    // comparison then refuses text with a NUL inside, which would look shorter to the caller than
    // its length word says.
    if (text == nullptr || text[length] != '\0' || strlen(text) != length) {
        rewind(mark, BAD_VALUE);
        return nullptr;
    }
    return text;
}

status_t Parcel::writeInterfaceToken(const char* interface) {
    return writeCString(interface);
}

// Consumes the token, so it has to be called before the arguments are read, in the order they were
// written. A missing token counts as a mismatch.
bool Parcel::enforceInterface(const char* interface) const {
    const char* token = readCString();
    return token != nullptr && interface != nullptr && strcmp(token, interface) == 0;
}

// ---- objects ----

status_t Parcel::writeObject(const void* record, size_t length) {
    size_t position = mDataPos;
    if (!mObjects.empty() && position <= mObjects.back()) return INVALID_OPERATION;
    uint8_t* at = writeInPlace(length);
    if (at == nullptr) return NO_MEMORY;
    memcpy(at, record, length);
    mObjects.push_back(position);
    return OK;
}

// The record at the read position when it is an object of the kind asked for; the position moves
// past it. Words that were not written as an object are never taken for one.
const uint8_t* Parcel::readObject(uint32_t kind, size_t length) const {
    // Sequential reads hit mNextObject directly. After a jump the search looks for an object that
    // starts exactly at the read position; with objects at 0 and 44 and a position of 40,
    // lower_bound lands on 44 and the read is refused.
    if (mNextObject >= mObjects.size() || mObjects[mNextObject] != mDataPos) {
        auto it = std::lower_bound(mObjects.begin(), mObjects.end(), mDataPos);
        if (it == mObjects.end() || *it != mDataPos) return nullptr;
        mNextObject = static_cast<size_t>(it - mObjects.begin());
    }
    if (kindAt(mData, mDataPos) != kind || length > dataAvail()) return nullptr;
    const uint8_t* at = mData.data() + mDataPos;
    mDataPos += length;
    ++mNextObject;
    return at;
}

status_t Parcel::addBuffer(const void* buffer, size_t length, bool embedded, size_t parentHandle,
                           size_t parentOffset, size_t* handle) {
    // All argument checks come before writeObject(), so a refused call leaves neither a record nor
    // a buffer behind.
    if (length > kMaxImage || (buffer == nullptr && length > 0)) return BAD_VALUE;
    if (embedded) {
        // The child's address goes into a 64-bit slot that must lie inside the parent.
        if (parentHandle >= mBuffers.size()) return BAD_VALUE;
        const Buffer& parent = mBuffers[parentHandle];
        // The offset is compared with the length first, so the subtraction cannot wrap. In a
        // 16-byte parent, offset 8 leaves exactly 8 bytes and passes; offset 12 leaves 4 and is
        // refused. A null parent has no bytes to hold a slot.
        if (parent.null || parentOffset > parent.length || parent.length - parentOffset < 8) {
            return BAD_VALUE;
        }
    }
    // The index is the place the buffer will take in mBuffers. Nothing may be added to that list
    // between this line and the push_back below, or record and entry would no longer match.
    BufferRecord record{kKindBuffer, 0, mBuffers.size(), length, 0, 0};
    if (buffer == nullptr) record.flags |= kBufferNull;
    if (embedded) {
        record.flags |= kBufferHasParent;
        record.parent = parentHandle;
        record.parentOffset = parentOffset;
    }
    status_t err = writeObject(&record, sizeof(record));
    if (err != OK) return err;
    // Copied now, so the caller's value may go before the parcel is sent.
    std::unique_ptr<uint64_t[]> copy;
    if (buffer != nullptr) {
        // At least one word is allocated, so an empty but non-null buffer keeps a non-null address
        // and is not mistaken for a null one. A length of 10 is padded to 16 and takes 2 words.
        copy.reset(new uint64_t[std::max<size_t>(1, pad8(length) / 8)]);
        if (length > 0) memcpy(copy.get(), buffer, length);
    }
    const auto* data = reinterpret_cast<const uint8_t*>(copy.get());
    mBuffers.push_back(Buffer{data, length, buffer == nullptr, embedded, parentHandle, parentOffset,
                              std::move(copy)});
    if (handle != nullptr) *handle = mBuffers.size() - 1;
    return OK;
}

status_t Parcel::writeBuffer(const void* buffer, size_t length, size_t* handle) {
    return addBuffer(buffer, length, false, 0, 0, handle);
}

status_t Parcel::writeEmbeddedBuffer(const void* buffer, size_t length, size_t* handle,
                                     size_t parentHandle, size_t parentOffset) {
    return addBuffer(buffer, length, true, parentHandle, parentOffset, handle);
}

// Common path of all buffer reads. The record only gives an index; length, parent and null state
// come from mBuffers, where addBuffer() or unflatten() has already checked them. With anySize the
// caller takes on the length check, as readNativeHandle() does. `out` and `handle` are set only on
// success.
status_t Parcel::readBufferRecord(size_t size, bool anySize, bool nullable, bool embedded,
                                  size_t parentHandle, size_t parentOffset, size_t* handle,
                                  const void** out) const {
    const ReadMark mark = readMark();
    auto refuse = [&](status_t err) { return rewind(mark, err); };
    const uint8_t* at = readObject(kKindBuffer, sizeof(BufferRecord));
    if (at == nullptr) return refuse(BAD_VALUE);
    BufferRecord record;
    memcpy(&record, at, sizeof(record));
    if (record.index >= mBuffers.size()) return refuse(BAD_VALUE);
    const Buffer& buffer = mBuffers[record.index];
    if (buffer.hasParent != embedded) return refuse(BAD_VALUE);
    // The reader must name the same parent and slot as the writer. This also bounds the slot
    // access below, since parentHandle now equals an index and offset checked when the entry was
    // made.
    if (embedded && (buffer.parent != parentHandle || buffer.parentOffset != parentOffset)) {
        return refuse(BAD_VALUE);
    }
    if (buffer.null) {
        // A null child stands only for an empty range; anything else would leave the reader a
        // header that claims elements at a null address.
        if (!nullable) return refuse(UNEXPECTED_NULL);
        if (!anySize && size != 0) return refuse(BAD_VALUE);
    } else if (!anySize && buffer.length != size) {
        return refuse(BAD_VALUE);
    }
    if (embedded) {
        // Point the parent's slot at the child inside this parcel.
        const Buffer& parent = mBuffers[parentHandle];
        uint64_t address = reinterpret_cast<uintptr_t>(buffer.data);
        uint8_t* slot = const_cast<uint8_t*>(parent.data) + parentOffset;
        // For a null child the address is 0. The comparison avoids a store when the slot already
        // holds the right value, as it can after unflatten() or an earlier read.
        if (memcmp(slot, &address, sizeof(address)) != 0) memcpy(slot, &address, sizeof(address));
    }
    if (handle != nullptr) *handle = record.index;
    *out = buffer.data;
    return OK;
}

status_t Parcel::readBuffer(size_t size, size_t* handle, const void** out) const {
    return readBufferRecord(size, false, false, false, 0, 0, handle, out);
}

// `size` still matters for a null buffer: it is accepted only when the caller expects 0 bytes.
status_t Parcel::readNullableBuffer(size_t size, size_t* handle, const void** out) const {
    return readBufferRecord(size, false, true, false, 0, 0, handle, out);
}

status_t Parcel::readEmbeddedBuffer(size_t size, size_t* handle, size_t parentHandle,
                                    size_t parentOffset, const void** out) const {
    return readBufferRecord(size, false, false, true, parentHandle, parentOffset, handle, out);
}

status_t Parcel::readNullableEmbeddedBuffer(size_t size, size_t* handle, size_t parentHandle,
                                            size_t parentOffset, const void** out) const {
    return readBufferRecord(size, false, true, true, parentHandle, parentOffset, handle, out);
}

// ---- native handles ----

namespace {
// Header plus one int per descriptor and per plain integer. With 4-byte ints, 1 descriptor and 2
// integers give 12 + 4 * 3 = 24 bytes. Both counts must be range-checked first, as a negative one
// would turn into a huge size_t.
size_t nativeHandleSize(const native_handle_t* handle) {
    return sizeof(native_handle_t) + sizeof(int) * (size_t(handle->numFds) + handle->numInts);
}
}  // namespace

// The run starts at the current end of mFds: a first handle with 2 descriptors gets firstFd 0, the
// next one gets 2. The numbers are stored without duplication, so the handle's owner must keep
// them open until the parcel has been sent.
status_t Parcel::writeFds(const native_handle_t* handle, size_t bufferHandle) {
    FdRecord record{kKindFds, static_cast<uint32_t>(handle->numFds), bufferHandle, mFds.size()};
    if (mOwnsFds) return INVALID_OPERATION;  // a received parcel is not written to
    status_t err = writeObject(&record, sizeof(record));
    if (err != OK) return err;
    for (int i = 0; i < handle->numFds; ++i) mFds.push_back(handle->data[i]);
    return OK;
}

status_t Parcel::writeNativeHandle(const native_handle_t* handle, bool embedded,
                                   size_t parentHandle, size_t parentOffset) {
    if (handle != nullptr && (handle->numFds < 0 || handle->numInts < 0 ||
                              handle->numFds > NATIVE_HANDLE_MAX_FDS ||
                              handle->numInts > NATIVE_HANDLE_MAX_INTS)) {
        return BAD_VALUE;
    }
    size_t bufferHandle = 0;
    status_t err = addBuffer(handle, handle ? nativeHandleSize(handle) : 0, embedded,
                             parentHandle, parentOffset, &bufferHandle);
    // A null handle is complete with its null buffer record. readNativeHandle() likewise stops
    // there and expects no descriptor record.
    if (err != OK || handle == nullptr) return err;
    return writeFds(handle, bufferHandle);
}

status_t Parcel::writeNativeHandleNoDup(const native_handle_t* handle) {
    return writeNativeHandle(handle, false, 0, 0);
}

status_t Parcel::writeEmbeddedNativeHandle(const native_handle_t* handle, size_t parentHandle,
                                           size_t parentOffset) {
    return writeNativeHandle(handle, true, parentHandle, parentOffset);
}

// Reads the handle's bytes and then its descriptor record, and undoes both if either is wrong. The
// result points into the parcel, which also keeps any descriptors it owns, so a caller that needs
// the handle for longer must clone it.
status_t Parcel::readNativeHandle(bool embedded, size_t parentHandle, size_t parentOffset,
                                  const native_handle_t** out) const {
    const ReadMark mark = readMark();
    auto refuse = [&](status_t err) { return rewind(mark, err); };
    size_t bufferHandle = 0;
    const void* bytes = nullptr;
    status_t err = readBufferRecord(0, true, true, embedded, parentHandle, parentOffset,
                                    &bufferHandle, &bytes);
    if (err != OK) return refuse(err);
    if (bytes == nullptr) {
        *out = nullptr;
        return OK;
    }
    const Buffer& buffer = mBuffers[bufferHandle];
    native_handle_t header;
    if (buffer.length < sizeof(header)) return refuse(BAD_VALUE);
    memcpy(&header, bytes, sizeof(header));
    // The exact length match guarantees that data[] really holds numFds + numInts entries before
    // the loop below writes into it.
    if (header.version != int(sizeof(native_handle_t)) || header.numFds < 0 ||
        header.numInts < 0 || header.numFds > NATIVE_HANDLE_MAX_FDS ||
        header.numInts > NATIVE_HANDLE_MAX_INTS ||
        buffer.length != nativeHandleSize(&header)) {
        return refuse(BAD_VALUE);
    }
    const uint8_t* at = readObject(kKindFds, sizeof(FdRecord));
    if (at == nullptr) return refuse(BAD_VALUE);
    FdRecord record;
    memcpy(&record, at, sizeof(record));
    // The record must belong to this very buffer and agree with the count in its header. firstFd
    // is tested alone first, so that the subtraction after it cannot wrap.
    if (record.buffer != bufferHandle || record.count != uint32_t(header.numFds) ||
        record.firstFd > mFds.size() || mFds.size() - record.firstFd < record.count) {
        return refuse(BAD_VALUE);
    }
    // The handle names the descriptors this process holds for it, not the sender's numbers.
    auto* handle = reinterpret_cast<native_handle_t*>(const_cast<void*>(bytes));
    for (uint32_t i = 0; i < record.count; ++i) {
        int fd = mFds[record.firstFd + i];
        if (handle->data[i] != fd) handle->data[i] = fd;
    }
    *out = handle;
    return OK;
}

status_t Parcel::readNullableNativeHandleNoDup(const native_handle_t** handle) const {
    return readNativeHandle(false, 0, 0, handle);
}

status_t Parcel::readNativeHandleNoDup(const native_handle_t** handle) const {
    status_t err = readNativeHandle(false, 0, 0, handle);
    // The status is tested first because `*handle` is not assigned when the read fails.
    return err == OK && *handle == nullptr ? UNEXPECTED_NULL : err;
}

status_t Parcel::readNullableEmbeddedNativeHandle(size_t parentHandle, size_t parentOffset,
                                                  const native_handle_t** handle) const {
    return readNativeHandle(true, parentHandle, parentOffset, handle);
}

status_t Parcel::readEmbeddedNativeHandle(size_t parentHandle, size_t parentOffset,
                                          const native_handle_t** handle) const {
    status_t err = readNativeHandle(true, parentHandle, parentOffset, handle);
    return err == OK && *handle == nullptr ? UNEXPECTED_NULL : err;
}

// ---- binders ----

status_t Parcel::writeStrongBinder(const sp<IBinder>& binder) {
    BinderRecord record{kKindBinder, kNullBinder};
    if (binder != nullptr) record.index = static_cast<uint32_t>(mBinders.size());
    status_t err = writeObject(&record, sizeof(record));
    if (err != OK) return err;
    if (binder != nullptr) mBinders.push_back(binder);
    return OK;
}

status_t Parcel::readNullableStrongBinder(sp<IBinder>* out) const {
    const ReadMark mark = readMark();
    const uint8_t* at = readObject(kKindBinder, sizeof(BinderRecord));
    // No rewind is needed here, as readObject() has not moved the position when it returns null.
    if (at == nullptr) return BAD_TYPE;
    BinderRecord record;
    memcpy(&record, at, sizeof(record));
    if (record.index == kNullBinder) {
        *out = nullptr;
        return OK;
    }
    if (record.index >= mBinders.size()) return rewind(mark, BAD_VALUE);
    *out = mBinders[record.index];
    return OK;
}

status_t Parcel::readStrongBinder(sp<IBinder>* out) const {
    status_t err = readNullableStrongBinder(out);
    return err == OK && *out == nullptr ? UNEXPECTED_NULL : err;
}

// Null stands for a failed read as well as for a null binder.
sp<IBinder> Parcel::readStrongBinder() const {
    sp<IBinder> binder;
    readNullableStrongBinder(&binder);
    return binder;
}

// ---- the image the transport carries ----
//
// header | words | object positions (uint64 each) | buffer area (each buffer 8-byte aligned)

status_t Parcel::flatten(ParcelWire* out) const {
    size_t blobSize = 0;
    for (const Buffer& buffer : mBuffers) blobSize += pad8(buffer.length);
    size_t total = sizeof(ImageHeader) + pad8(mData.size()) + mObjects.size() * sizeof(uint64_t) +
                   blobSize;
    // This limit also makes the 32-bit casts in the header lossless.
    if (total > kMaxImage) return FAILED_TRANSACTION;
    out->bytes.assign(total, 0);
    uint8_t* at = out->bytes.data();
    ImageHeader header{static_cast<uint32_t>(mData.size()), static_cast<uint32_t>(mObjects.size()),
                       static_cast<uint32_t>(blobSize), 0};
    memcpy(at, &header, sizeof(header));
    at += sizeof(header);
    if (!mData.empty()) memcpy(at, mData.data(), mData.size());
    at += pad8(mData.size());
    for (size_t position : mObjects) {
        uint64_t word = position;
        memcpy(at, &word, sizeof(word));
        at += sizeof(word);
    }
    for (const Buffer& buffer : mBuffers) {
        if (buffer.length > 0) memcpy(at, buffer.data, buffer.length);
        at += pad8(buffer.length);
    }
    out->fds = mFds;
    out->binders = mBinders;
    return OK;
}

// Rebuilds the parcel from an image and checks each record before using it, so the read methods
// can rely on the tables. Any mismatch empties the parcel; a partly loaded one is never left
// behind.
status_t Parcel::unflatten(ParcelWire&& in) {
    freeData();
    // The descriptors are taken over before the first check, so that refuse() closes them through
    // freeData() on every failure.
    mFds = std::move(in.fds);
    mOwnsFds = true;
    auto refuse = [this]() {
        freeData();
        return BAD_VALUE;
    };
    const std::vector<uint8_t>& bytes = in.bytes;
    ImageHeader header;
    if (bytes.size() < sizeof(header)) return refuse();
    memcpy(&header, bytes.data(), sizeof(header));
    uint64_t expected = sizeof(header) + pad8(header.dataSize) +
                        uint64_t(header.objectCount) * sizeof(uint64_t) + header.blobSize;
    // The sections must fill the image exactly, with no bytes short or left over. A blob size
    // divisible by 8 lets it be held as whole uint64_t words.
    if (expected != bytes.size() || header.dataSize % 4 != 0 || header.blobSize % 8 != 0) {
        return refuse();
    }
    const uint8_t* at = bytes.data() + sizeof(header);
    mData.assign(at, at + header.dataSize);
    at += pad8(header.dataSize);

    auto storage = std::make_unique<Storage>();
    storage->blob.assign(header.blobSize / 8, 0);
    const uint8_t* blobIn = bytes.data() + bytes.size() - header.blobSize;
    if (header.blobSize > 0) memcpy(storage->blob.data(), blobIn, header.blobSize);
    // Buffers will point into this block. Moving `storage` to mReceived at the end hands over the
    // block without relocating it, so those pointers stay valid.
    auto* blob = reinterpret_cast<uint8_t*>(storage->blob.data());
    size_t blobUsed = 0;
    size_t fdsClaimed = 0;
    size_t end = 0;  // end of the previous record: records may not overlap
    mBinders = std::move(in.binders);

    for (uint32_t i = 0; i < header.objectCount; ++i) {
        uint64_t position;
        memcpy(&position, at + i * sizeof(uint64_t), sizeof(position));
        // Positions must ascend without overlap, which also gives readObject() its sorted list.
        // Gaps are allowed, because scalars lie between the records.
        if (position % 4 != 0 || position < end || position >= mData.size()) return refuse();
        uint32_t kind = kindAt(mData, position);
        size_t size = recordSize(kind);
        if (size == 0 || mData.size() - position < size) return refuse();
        end = position + size;
        const uint8_t* record = mData.data() + position;
        if (kind == kKindBuffer) {
            BufferRecord b;
            memcpy(&b, record, sizeof(b));
            bool null = b.flags & kBufferNull;
            bool hasParent = b.flags & kBufferHasParent;
            // The plain length is tested before the padded one, as pad8() wraps near the top of
            // the range: a length of 2^64 - 1 would pad to 0 and pass the second test alone.
            // Demanding the next free index keeps records and mBuffers in step.
            if ((b.flags & ~(kBufferNull | kBufferHasParent)) != 0 || b.index != mBuffers.size() ||
                (null && b.length != 0) || b.length > header.blobSize - blobUsed ||
                pad8(b.length) > header.blobSize - blobUsed) {
                return refuse();
            }
            if (hasParent) {
                // The current buffer is not in mBuffers yet, so a parent has to come earlier in
                // the stream. That rules out a buffer being its own parent, and cycles.
                if (b.parent >= mBuffers.size()) return refuse();
                const Buffer& parent = mBuffers[b.parent];
                if (parent.null || b.parentOffset > parent.length ||
                    parent.length - b.parentOffset < 8) {
                    return refuse();
                }
            }
            const uint8_t* data = null ? nullptr : blob + blobUsed;
            blobUsed += pad8(b.length);
            mBuffers.push_back(
                    Buffer{data, b.length, null, hasParent, b.parent, b.parentOffset, nullptr});
            if (hasParent) {
                // Fix up the parent's slot now, so no sender address is ever left in it.
                uint64_t address = reinterpret_cast<uintptr_t>(data);
                // memcpy is used because parentOffset need not be a multiple of 8. A null child
                // puts 0 in the slot.
                memcpy(const_cast<uint8_t*>(mBuffers[b.parent].data) + b.parentOffset, &address,
                       sizeof(address));
            }
        } else if (kind == kKindBinder) {
            BinderRecord b;
            memcpy(&b, record, sizeof(b));
            if (b.index != kNullBinder && b.index >= mBinders.size()) return refuse();
        } else {
            FdRecord f;
            memcpy(&f, record, sizeof(f));
            // Runs must follow one another without gaps or sharing. With counts 2 and 1, firstFd
            // has to be 0 and then 2, leaving fdsClaimed at 3. Whether the count suits the handle
            // is checked later, in readNativeHandle().
            if (f.buffer >= mBuffers.size() || f.firstFd != fdsClaimed ||
                f.count > mFds.size() - fdsClaimed) {
                return refuse();
            }
            fdsClaimed += f.count;
        }
        mObjects.push_back(position);
    }
    // Every blob byte and every descriptor must be claimed by a record. A leftover descriptor
    // would be one that no reader could ever reach.
    if (blobUsed != header.blobSize || fdsClaimed != mFds.size()) return refuse();
    mReceived = std::move(storage);
    mDataPos = 0;
    mNextObject = 0;
    return OK;
}

}  // namespace hardware
}  // namespace android
