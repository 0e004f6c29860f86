// The parcel wire format shared by the libbinder and NDK front ends: little-endian values padded
// to four bytes, UTF-16 strings with a length and a terminator, binder and descriptor placeholders
// whose objects ride in the transport's object table, interface tokens and status headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <tvhost/ipc/message.h>

namespace tvhost::binder {

// Status header exception codes, as on the target.
enum Exception : int32_t {
    kExNone = 0,
    kExSecurity = -1,
    kExBadParcelable = -2,
    kExIllegalArgument = -3,
    kExNullPointer = -4,
    kExIllegalState = -5,
    kExNetworkMainThread = -6,
    kExUnsupportedOperation = -7,
    kExServiceSpecific = -8,
    kExParcelable = -9,
    kExHasReplyHeader = -128,
    kExTransactionFailed = -129,
};

// What a status header carries.
struct StatusHeader {
    int32_t exception = kExNone;
    int32_t errorCode = 0;  // the service's own code, or the transport status
    std::u16string message;
};

class ParcelData {
  public:
    ParcelData() = default;
    ParcelData(const ParcelData&) = delete;
    ParcelData& operator=(const ParcelData&) = delete;

    const uint8_t* data() const { return mMessage.data.data(); }
    size_t dataSize() const { return mMessage.data.size(); }
    size_t dataAvail() const { return mPosition < dataSize() ? dataSize() - mPosition : 0; }
    size_t dataPosition() const { return mPosition; }
    size_t dataCapacity() const { return mMessage.data.capacity(); }
    // Positions past the end are clamped; reads there fail.
    void setDataPosition(size_t position) { mPosition = position; }
    int32_t setDataSize(size_t size);
    void freeData();

    // The transport's view: payload and objects.
    ipc::Message& message() { return mMessage; }
    const ipc::Message& message() const { return mMessage; }
    // Replaces the content by a message that arrived; the position goes back to the start.
    void adopt(ipc::Message&& message);
    // Hands the content to the transport, leaving the parcel empty.
    ipc::Message release();

    int32_t write(const void* bytes, size_t length);  // padded to four bytes
    void* writeInplace(size_t length);
    int32_t writeInt32(int32_t value) { return writeValue(value); }
    int32_t writeUint32(uint32_t value) { return writeValue(value); }
    int32_t writeInt64(int64_t value) { return writeValue(value); }
    int32_t writeUint64(uint64_t value) { return writeValue(value); }
    int32_t writeFloat(float value) { return writeValue(value); }
    int32_t writeDouble(double value) { return writeValue(value); }
    int32_t writeBool(bool value) { return writeInt32(value ? 1 : 0); }
    // A null string is a length of -1.
    int32_t writeUtf16(const char16_t* text, size_t length);
    int32_t writeUtf8AsUtf16(const char* text, size_t length);
    int32_t writeString8(const char* text, size_t length);
    int32_t writeByteArray(const void* bytes, int32_t length);  // -1 with null bytes: null array
    // A binder (null allowed) or a descriptor: a placeholder here, the object in the table.
    int32_t writeObject(ipc::Object object);
    int32_t writeInterfaceToken(const std::u16string& descriptor);
    // A nullable descriptor: an int32 presence marker, then the descriptor (duplicated here).
    int32_t writeParcelFileDescriptor(int fd);
    // Appends `length` bytes of `from` from `start`, with the objects in them (descriptors
    // duplicated).
    int32_t appendFrom(const ParcelData& from, size_t start, size_t length);
    int32_t writeStatusHeader(const StatusHeader& status);

    // Readers fail with kNotEnoughData past the end and leave the position where it was.
    const void* readInplace(size_t length);
    int32_t read(void* out, size_t length);
    int32_t readInt32(int32_t* out) { return readValue(out); }
    int32_t readUint32(uint32_t* out) { return readValue(out); }
    int32_t readInt64(int64_t* out) { return readValue(out); }
    int32_t readUint64(uint64_t* out) { return readValue(out); }
    int32_t readFloat(float* out) { return readValue(out); }
    int32_t readDouble(double* out) { return readValue(out); }
    int32_t readBool(bool* out);
    // `isNull` (optional) tells a null string from an empty one.
    int32_t readUtf16(std::u16string* out, bool* isNull = nullptr);
    int32_t readUtf8FromUtf16(std::string* out, bool* isNull = nullptr);
    int32_t readString8(std::string* out);
    int32_t readByteArray(std::string* out, bool* isNull = nullptr);
    // The object whose placeholder is at the position: a binder (Null, Local or Remote) when
    // `wantFd` is false, a descriptor otherwise. kBadType when something else is there.
    int32_t readObject(bool wantFd, const ipc::Object** out);
    // -1 for a null one; the descriptor stays owned by the parcel.
    int32_t readParcelFileDescriptor(int* fd);
    // Reads a token and compares its descriptor.
    bool enforceInterface(const std::u16string& descriptor);
    int32_t readStatusHeader(StatusHeader* out);

    // A count read from the parcel, checked against the bytes left: each element takes at least
    // `minElementSize` bytes, so a larger count cannot be genuine. -1 is a null array.
    int32_t checkCount(int32_t count, size_t minElementSize) const;

    bool hasFileDescriptors() const;

  private:
    template <typename T>
    int32_t writeValue(T value) {
        return write(&value, sizeof value);
    }
    template <typename T>
    int32_t readValue(T* out) {
        return read(out, sizeof *out);
    }

    ipc::Message mMessage;
    size_t mPosition = 0;
};

// UTF-8 <-> UTF-16 conversion for the front ends' string types.
std::u16string utf8ToUtf16(const char* text, size_t length);
std::string utf16ToUtf8(const char16_t* text, size_t length);

}  // namespace tvhost::binder
