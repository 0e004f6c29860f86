// libbinder parcels over the shared parcel format.
#include <binder/Parcel.h>

#include <cstring>

#include <fcntl.h>

#include <binder/IPCThreadState.h>
#include <tvhost/binder/status_value.h>
#include <tvhost/ipc/status.h>

#include "binder_internal.h"

namespace android {

using tvhost::ipc::Object;

// Fits libbinder's own types to the shared parcel format: String16 and String8 to standard
// strings, binders and descriptors to transport objects. The null forms put a -1 or 0 where the
// length or presence would stand, and the matching readers look for it. Readers that convert a
// value do so only after an OK status, so a failed read leaves the caller's value as it was. The
// forms that return a value are built on those with an out pointer and drop the status.
status_t Parcel::writeInterfaceToken(const String16& interface) {
    return mData.writeInterfaceToken(interface.str());
}

status_t Parcel::writeInterfaceToken(const char16_t* interface, size_t length) {
    return mData.writeInterfaceToken(std::u16string(interface, length));
}

bool Parcel::enforceInterface(const String16& interface, IPCThreadState*) const {
    return mData.enforceInterface(interface.str());
}

bool Parcel::enforceInterface(const char16_t* interface, size_t length, IPCThreadState*) const {
    return mData.enforceInterface(std::u16string(interface, length));
}

bool Parcel::checkInterface(IBinder* binder) const {
    // For a proxy whose descriptor is not yet known, this makes a call to the remote side.
    return binder != nullptr && enforceInterface(binder->getInterfaceDescriptor());
}

status_t Parcel::writeCString(const char* text) {
    // The terminator is written too, so "abc" takes four bytes of text; readCString finds the end
    // by it.
    return write(text, strlen(text) + 1);
}

status_t Parcel::writeString16(const std::optional<String16>& text) {
    // A length of -1 marks null, which an empty string with its length of 0 is not.
    if (!text) return writeInt32(-1);
    return writeString16(*text);
}

status_t Parcel::writeUtf8AsUtf16(const std::optional<std::string>& text) {
    if (!text) return writeInt32(-1);
    return writeUtf8AsUtf16(*text);
}

status_t Parcel::writeByteArray(size_t length, const uint8_t* bytes) {
    // Checked before the cast, as a larger length would turn negative and could pass for a null
    // array.
    if (length > static_cast<size_t>(INT32_MAX)) return BAD_VALUE;
    // Null bytes write a null array, whatever the length says.
    return mData.writeByteArray(bytes, bytes == nullptr ? -1 : static_cast<int32_t>(length));
}

status_t Parcel::writeByteVector(const std::vector<int8_t>& values) {
    return writeByteArray(values.size(), reinterpret_cast<const uint8_t*>(values.data()));
}

status_t Parcel::writeByteVector(const std::vector<uint8_t>& values) {
    return writeByteArray(values.size(), values.data());
}

status_t Parcel::writeStrongBinder(const sp<IBinder>& binder) {
    return mData.writeObject(internal::toObject(binder));
}

status_t Parcel::writeFileDescriptor(int fd, bool takeOwnership) {
    // The duplicate is close-on-exec, so a program started meanwhile does not inherit it. A
    // descriptor that is handed over goes in as it is.
    int owned = takeOwnership ? fd : fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (owned < 0) return -errno;
    // From here UniqueFd owns the descriptor, and the caller must not close one it gave away.
    return mData.writeObject(Object::ofFd(0, tvhost::ipc::UniqueFd(owned)));
}

status_t Parcel::writeParcelFileDescriptor(int fd, bool takeOwnership) {
    status_t status = mData.writeParcelFileDescriptor(fd);
    // Closed even if the write failed, so a caller that gave the descriptor away never has to
    // clean up after an error.
    if (takeOwnership && fd >= 0) close(fd);
    return status;
}

status_t Parcel::writeParcelable(const Parcelable& parcelable) {
    status_t status = writeInt32(1);
    return status == OK ? parcelable.writeToParcel(this) : status;
}

status_t Parcel::writeNoException() {
    // A lone 0 is the whole header of a successful call, the same value as Status::EX_NONE; the
    // results follow it.
    return writeInt32(0);
}

status_t Parcel::readChar(char16_t* out) const {
    int32_t value = 0;
    status_t status = readInt32(&value);
    // Keeps the low 16 bits: 0x10041 becomes 0x0041.
    if (status == OK) *out = static_cast<char16_t>(value);
    return status;
}

status_t Parcel::readByte(int8_t* out) const {
    int32_t value = 0;
    status_t status = readInt32(&value);
    // Keeps the low 8 bits as a signed value: 200 becomes -56.
    if (status == OK) *out = static_cast<int8_t>(value);
    return status;
}

const char* Parcel::readCString() const {
    const size_t avail = dataAvail();
    // At or past the end there is no string, and no pointer to make into it.
    if (avail == 0) return nullptr;
    const char* start = reinterpret_cast<const char*>(data() + dataPosition());
    // The search ends with the data, so text without a terminator gives null and leaves the
    // position where it was.
    const void* end = memchr(start, 0, avail);
    if (end == nullptr) return nullptr;
    // Called only to move the position past the text and its terminator: for "abc" the difference
    // is 3, so 4 bytes are read.
    readInplace(static_cast<const char*>(end) - start + 1);
    // Points into the parcel's own buffer, so it is good only while the parcel exists and its data
    // is unchanged.
    return start;
}

String8 Parcel::readString8() const {
    String8 out;
    readString8(&out);
    return out;
}

status_t Parcel::readString8(String8* out) const {
    std::string text;
    status_t status = mData.readString8(&text);
    if (status == OK) *out = String8(text.data(), text.size());
    return status;
}

String16 Parcel::readString16() const {
    String16 out;
    readString16(&out);
    return out;
}

status_t Parcel::readString16(String16* out) const {
    std::u16string text;
    status_t status = mData.readUtf16(&text);
    if (status == OK) *out = String16(std::move(text));
    return status;
}

status_t Parcel::readString16(std::optional<String16>* out) const {
    std::u16string text;
    bool isNull = false;
    // Passing the flag makes a null string an accepted result, where the plain String16 form fails
    // on it.
    status_t status = mData.readUtf16(&text, &isNull);
    if (status != OK) return status;
    if (isNull) {
        out->reset();
    } else {
        out->emplace(std::move(text));
    }
    return OK;
}

status_t Parcel::readUtf8FromUtf16(std::string* out) const {
    return mData.readUtf8FromUtf16(out);
}

status_t Parcel::readUtf8FromUtf16(std::optional<std::string>* out) const {
    std::string text;
    bool isNull = false;
    status_t status = mData.readUtf8FromUtf16(&text, &isNull);
    if (status != OK) return status;
    if (isNull) {
        out->reset();
    } else {
        *out = std::move(text);
    }
    return OK;
}

sp<IBinder> Parcel::readStrongBinder() const {
    sp<IBinder> binder;
    readNullableStrongBinder(&binder);
    return binder;
}

status_t Parcel::readStrongBinder(sp<IBinder>* out) const {
    status_t status = readNullableStrongBinder(out);
    // The status is tested first, since after a failure the output was not set. A null binder has
    // been read past by the time it is refused.
    return status == OK && *out == nullptr ? UNEXPECTED_NULL : status;
}

status_t Parcel::readNullableStrongBinder(sp<IBinder>* out) const {
    // Points to an object the parcel keeps; fromObject makes a binder from it, and nothing is
    // taken out of the parcel.
    const Object* object = nullptr;
    status_t status = mData.readObject(false, &object);
    if (status == OK) *out = internal::fromObject(*object);
    return status;
}

int Parcel::readFileDescriptor() const {
    const Object* object = nullptr;
    // The descriptor is lent, not released: a caller that needs it for longer than the parcel has
    // to duplicate it.
    return mData.readObject(true, &object) == OK ? object->fd.get() : -1;
}

int Parcel::readParcelFileDescriptor() const {
    int fd = -1;
    return mData.readParcelFileDescriptor(&fd) == OK ? fd : -1;
}

status_t Parcel::readParcelable(Parcelable* parcelable) const {
    int32_t present = 0;
    status_t status = readInt32(&present);
    if (status != OK) return status;
    // The presence int32 is already consumed here, so a caller that accepts null should use
    // readNullableParcelable and not retry.
    if (present == 0) return UNEXPECTED_NULL;
    return parcelable->readFromParcel(this);
}

// Parses the full status but keeps only its code. Where the message or a service's own error
// matters, Status::readFromParcel is the one to use.
int32_t Parcel::readExceptionCode() const {
    tvhost::binder::StatusValue status;
    status.readFrom(mData);
    return status.exception;
}

status_t Parcel::readByteVector(std::vector<int8_t>* values) const {
    std::string bytes;
    status_t status = mData.readByteArray(&bytes);
    // The bytes arrive as chars and are converted one by one: the byte 0xFF becomes -1 here and
    // 255 in the unsigned form below.
    if (status == OK) values->assign(bytes.begin(), bytes.end());
    return status;
}

status_t Parcel::readByteVector(std::vector<uint8_t>* values) const {
    std::string bytes;
    status_t status = mData.readByteArray(&bytes);
    if (status == OK) values->assign(bytes.begin(), bytes.end());
    return status;
}

status_t Parcel::readBoolVector(std::vector<bool>* values) const {
    std::vector<int32_t> wide;
    status_t status = readInt32Vector(&wide);
    // Read as int32 values first; the assignment turns 0 into false and anything else, such as 2,
    // into true. On failure the caller's vector is untouched, unlike with readEach used directly.
    if (status == OK) values->assign(wide.begin(), wide.end());
    return status;
}

}  // namespace android
