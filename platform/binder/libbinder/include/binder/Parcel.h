// The data of one transaction, libbinder side: values, strings, vectors, binders, descriptors,
// parcelables and interface tokens, in the wire format both front ends share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <binder/IBinder.h>
#include <binder/Parcelable.h>
#include <tvhost/binder/parcel_data.h>
#include <utils/Errors.h>
#include <utils/String16.h>
#include <utils/String8.h>

namespace android {

// Puts typed values into a transaction's data and takes them out again, by forwarding to one
// ParcelData that holds the bytes, the objects and the position. Single values go straight
// through; vectors are built from the single-value methods, whose member pointers are handed to
// writeEach and readEach. A reader has to make its calls in the order the writer made them, since
// a vector or nullable value brings only a count or a presence int32 in front. Reads are const and
// still move the position.
class IPCThreadState;

class Parcel {
  public:
    Parcel() = default;
    // A parcel cannot be copied, so it is passed by reference or pointer; appendFrom brings in a
    // range of another one.
    Parcel(const Parcel&) = delete;
    Parcel& operator=(const Parcel&) = delete;

    const uint8_t* data() const { return mData.data(); }
    size_t dataSize() const { return mData.dataSize(); }
    size_t dataAvail() const { return mData.dataAvail(); }
    size_t dataPosition() const { return mData.dataPosition(); }
    size_t dataCapacity() const { return mData.dataCapacity(); }
    status_t setDataSize(size_t size) { return mData.setDataSize(size); }
    // Const like the reads, so that a receiver can rewind a parcel it may not write to;
    // BBinder::transact does this with its data.
    void setDataPosition(size_t position) const { mData.setDataPosition(position); }
    // Accepts any request and reserves nothing, so dataCapacity need not reach the size asked for.
    status_t setDataCapacity(size_t) { return OK; }
    void freeData() { mData.freeData(); }
    // The other parcel is dereferenced at once and must not be null.
    status_t appendFrom(const Parcel* parcel, size_t start, size_t length) {
        return mData.appendFrom(parcel->mData, start, length);
    }
    bool hasFileDescriptors() const { return mData.hasFileDescriptors(); }
    size_t objectsCount() const { return mData.message().objects.size(); }

    status_t writeInterfaceToken(const String16& interface);
    status_t writeInterfaceToken(const char16_t* interface, size_t length);
    // The thread state is ignored in both forms: the answer depends on the parcel's token and the
    // given name alone.
    bool enforceInterface(const String16& interface, IPCThreadState* threadState = nullptr) const;
    bool enforceInterface(const char16_t* interface, size_t length,
                          IPCThreadState* threadState = nullptr) const;
    bool checkInterface(IBinder* binder) const;

    status_t write(const void* data, size_t length) { return mData.write(data, length); }
    void* writeInplace(size_t length) { return mData.writeInplace(length); }
    status_t writeInt32(int32_t value) { return mData.writeInt32(value); }
    status_t writeUint32(uint32_t value) { return mData.writeUint32(value); }
    status_t writeInt64(int64_t value) { return mData.writeInt64(value); }
    status_t writeUint64(uint64_t value) { return mData.writeUint64(value); }
    status_t writeFloat(float value) { return mData.writeFloat(value); }
    status_t writeDouble(double value) { return mData.writeDouble(value); }
    status_t writeBool(bool value) { return mData.writeBool(value); }
    // Widened to an int32, so u'A' (0x41) takes four bytes and not two; readChar narrows it again.
    status_t writeChar(char16_t value) { return mData.writeInt32(value); }
    // The sign is kept in the widening: -1 is passed on as the int32 -1, and readByte turns that
    // back into -1.
    status_t writeByte(int8_t value) { return mData.writeInt32(value); }
    status_t writeCString(const char* text);
    status_t writeString8(const String8& text) { return mData.writeString8(text.c_str(), text.size()); }
    // The size is counted in UTF-16 units, not in bytes or characters.
    status_t writeString16(const String16& text) { return mData.writeUtf16(text.c_str(), text.size()); }
    status_t writeString16(const std::optional<String16>& text);
    status_t writeString16(const char16_t* text, size_t length) { return mData.writeUtf16(text, length); }
    status_t writeUtf8AsUtf16(const std::string& text) {
        return mData.writeUtf8AsUtf16(text.data(), text.size());
    }
    status_t writeUtf8AsUtf16(const std::optional<std::string>& text);
    status_t writeByteArray(size_t length, const uint8_t* bytes);
    status_t writeStrongBinder(const sp<IBinder>& binder);
    // The same as writeStrongBinder, which already writes null as a null object. The two differ
    // only on the reading side, where readStrongBinder refuses null and readNullableStrongBinder
    // takes it.
    status_t writeNullableStrongBinder(const sp<IBinder>& binder) { return writeStrongBinder(binder); }
    // The descriptor is duplicated unless ownership is taken.
    status_t writeFileDescriptor(int fd, bool takeOwnership = false);
    status_t writeDupFileDescriptor(int fd) { return writeFileDescriptor(fd, false); }
    // A nullable descriptor as a ParcelFileDescriptor travels: presence, then the descriptor.
    status_t writeParcelFileDescriptor(int fd, bool takeOwnership = false);
    // Written with an int32 1 in front; a null one is an int32 0.
    status_t writeParcelable(const Parcelable& parcelable);
    template <typename T>
    status_t writeNullableParcelable(const std::optional<T>& parcelable) {
        if (!parcelable) return writeInt32(0);
        // writeParcelable puts the 1 in front itself; writing it here too would shift all that
        // follows by one int32.
        return writeParcelable(*parcelable);
    }
    status_t writeNoException();

    // Vectors: an int32 count (-1 for a null one) and the elements.
    status_t writeByteVector(const std::vector<int8_t>& values);
    status_t writeByteVector(const std::vector<uint8_t>& values);
    // This and the vector writers below only choose the method for one element; writeEach does the
    // counting, the loop and the stop on failure.
    status_t writeInt32Vector(const std::vector<int32_t>& values) { return writeEach(values, &Parcel::writeInt32); }
    status_t writeInt64Vector(const std::vector<int64_t>& values) { return writeEach(values, &Parcel::writeInt64); }
    status_t writeUint64Vector(const std::vector<uint64_t>& values) { return writeEach(values, &Parcel::writeUint64); }
    status_t writeFloatVector(const std::vector<float>& values) { return writeEach(values, &Parcel::writeFloat); }
    status_t writeDoubleVector(const std::vector<double>& values) { return writeEach(values, &Parcel::writeDouble); }
    status_t writeBoolVector(const std::vector<bool>& values) { return writeEach(values, &Parcel::writeBool); }
    status_t writeCharVector(const std::vector<char16_t>& values) { return writeEach(values, &Parcel::writeChar); }
    status_t writeString16Vector(const std::vector<String16>& values) {
        // writeString16 is overloaded, and writeEach takes the method as a plain template
        // parameter, so the cast has to say which overload is meant.
        return writeEach(values, static_cast<status_t (Parcel::*)(const String16&)>(&Parcel::writeString16));
    }
    status_t writeUtf8VectorAsUtf16Vector(const std::vector<std::string>& values) {
        return writeEach(values, static_cast<status_t (Parcel::*)(const std::string&)>(&Parcel::writeUtf8AsUtf16));
    }
    status_t writeStrongBinderVector(const std::vector<sp<IBinder>>& values) {
        return writeEach(values, &Parcel::writeStrongBinder);
    }
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Parcelable, T>>>
    status_t writeParcelableVector(const std::vector<T>& values) {
        // Each element gets its own presence int32: two elements travel as 2, 1, first, 1, second.
        return writeEach(values, &Parcel::writeParcelable);
    }
    template <typename T>
    status_t writeNullableVector(const std::optional<std::vector<T>>& values,
                                 status_t (Parcel::*write)(const std::vector<T>&)) {
        // The -1 keeps a missing vector apart from an empty one, for which writeEach puts a count
        // of 0. The second argument is the writer for the present case, such as
        // &Parcel::writeInt32Vector.
        if (!values) return writeInt32(-1);
        return (this->*write)(*values);
    }

    status_t read(void* out, size_t length) const { return mData.read(out, length); }
    const void* readInplace(size_t length) const { return mData.readInplace(length); }
    status_t readInt32(int32_t* out) const { return mData.readInt32(out); }
    status_t readUint32(uint32_t* out) const { return mData.readUint32(out); }
    status_t readInt64(int64_t* out) const { return mData.readInt64(out); }
    status_t readUint64(uint64_t* out) const { return mData.readUint64(out); }
    status_t readFloat(float* out) const { return mData.readFloat(out); }
    status_t readDouble(double* out) const { return mData.readDouble(out); }
    status_t readBool(bool* out) const { return mData.readBool(out); }
    status_t readChar(char16_t* out) const;
    status_t readByte(int8_t* out) const;
    // Value forms: 0 (or empty) when nothing can be read.
    int32_t readInt32() const { return readValue(&Parcel::readInt32); }
    uint32_t readUint32() const { return readValue(&Parcel::readUint32); }
    int64_t readInt64() const { return readValue(&Parcel::readInt64); }
    uint64_t readUint64() const { return readValue(&Parcel::readUint64); }
    float readFloat() const { return readValue(&Parcel::readFloat); }
    double readDouble() const { return readValue(&Parcel::readDouble); }
    bool readBool() const { return readValue(&Parcel::readBool); }
    char16_t readChar() const { return readValue(&Parcel::readChar); }
    int8_t readByte() const { return readValue(&Parcel::readByte); }
    const char* readCString() const;
    String8 readString8() const;
    status_t readString8(String8* out) const;
    String16 readString16() const;
    // UNEXPECTED_NULL when a null string is found.
    status_t readString16(String16* out) const;
    status_t readString16(std::optional<String16>* out) const;
    status_t readUtf8FromUtf16(std::string* out) const;
    status_t readUtf8FromUtf16(std::optional<std::string>* out) const;
    // Null binders come back as null.
    sp<IBinder> readStrongBinder() const;
    // UNEXPECTED_NULL for a null binder.
    status_t readStrongBinder(sp<IBinder>* out) const;
    status_t readNullableStrongBinder(sp<IBinder>* out) const;
    // The descriptor stays owned by the parcel; -1 when none is there.
    int readFileDescriptor() const;
    int readParcelFileDescriptor() const;
    status_t readParcelable(Parcelable* parcelable) const;
    // The counterpart of writeNullableParcelable. T needs a default constructor, because the
    // object is made first and then filled from the parcel.
    template <typename T>
    status_t readNullableParcelable(std::optional<T>* parcelable) const {
        int32_t present = 0;
        status_t status = readInt32(&present);
        if (status != OK) return status;
        // Only 0 means null; any other value is taken as present.
        if (present == 0) {
            parcelable->reset();
            return OK;
        }
        parcelable->emplace();
        // Goes to the object directly and not through readParcelable, which would read a second
        // presence int32. If this fails, the optional stays engaged with whatever was filled in so
        // far.
        return (*parcelable)->readFromParcel(this);
    }
    // The exception code of a status header (0 for none); the header is read past.
    int32_t readExceptionCode() const;

    // Vector readers refuse a count larger than the data left before they allocate.
    status_t readByteVector(std::vector<int8_t>* values) const;
    status_t readByteVector(std::vector<uint8_t>* values) const;
    status_t readInt32Vector(std::vector<int32_t>* values) const { return readEach(values, &Parcel::readInt32); }
    status_t readInt64Vector(std::vector<int64_t>* values) const { return readEach(values, &Parcel::readInt64); }
    status_t readUint64Vector(std::vector<uint64_t>* values) const { return readEach(values, &Parcel::readUint64); }
    status_t readFloatVector(std::vector<float>* values) const { return readEach(values, &Parcel::readFloat); }
    status_t readDoubleVector(std::vector<double>* values) const { return readEach(values, &Parcel::readDouble); }
    status_t readBoolVector(std::vector<bool>* values) const;
    status_t readCharVector(std::vector<char16_t>* values) const { return readEach(values, &Parcel::readChar); }
    status_t readString16Vector(std::vector<String16>* values) const {
        return readEach(values, static_cast<status_t (Parcel::*)(String16*) const>(&Parcel::readString16));
    }
    status_t readUtf8VectorFromUtf16Vector(std::vector<std::string>* values) const {
        return readEach(values, static_cast<status_t (Parcel::*)(std::string*) const>(&Parcel::readUtf8FromUtf16));
    }
    status_t readStrongBinderVector(std::vector<sp<IBinder>>* values) const {
        // This overload refuses null, so a single null element ends the read with UNEXPECTED_NULL,
        // although writeStrongBinderVector writes such elements without complaint.
        return readEach(values, static_cast<status_t (Parcel::*)(sp<IBinder>*) const>(&Parcel::readStrongBinder));
    }
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Parcelable, T>>>
    status_t readParcelableVector(std::vector<T>* values) const {
        return readEach(values, &Parcel::readParcelableElement<T>);
    }

    // The transport's view.
    tvhost::binder::ParcelData& parcelData() const { return mData; }

  private:
    template <typename T, typename Write>
    status_t writeEach(const std::vector<T>& values, Write write) {
        // The count is a signed int32 and negative counts mean null, so a larger size could not be
        // told from a null vector.
        if (values.size() > static_cast<size_t>(INT32_MAX)) return BAD_VALUE;
        status_t status = writeInt32(static_cast<int32_t>(values.size()));
        // Stops at the first element that fails. The count and the earlier elements stay in the
        // parcel, so after an error the parcel is not fit to send.
        for (size_t i = 0; status == OK && i < values.size(); ++i) {
            // For std::vector<bool> the index gives a bool by value, not a reference into the
            // vector; binding it to a const reference keeps that temporary alive for the call.
            const T& value = values[i];
            status = (this->*write)(value);
        }
        return status;
    }
    // Every element takes at least four bytes, which bounds a count before anything is allocated.
    template <typename T>
    status_t readEach(std::vector<T>* values, status_t (Parcel::*read)(T*) const) const {
        // Kept so that a null or refused count can be put back: the caller may then read the same
        // place in another way. Failures in the elements further down do not rewind.
        const size_t start = dataPosition();
        int32_t count = 0;
        status_t status = readInt32(&count);
        if (status != OK) return status;
        if (count < 0) {
            setDataPosition(start);
            return UNEXPECTED_NULL;
        }
        // With 12 bytes left no more than three elements can follow, so a count of 4 is refused
        // here and never reaches reserve.
        status = mData.checkCount(count, sizeof(int32_t));
        if (status != OK) {
            setDataPosition(start);
            return status;
        }
        // Cleared only once the count is accepted, so a null or refused vector leaves the caller's
        // old contents as they were.
        values->clear();
        values->reserve(static_cast<size_t>(count));
        for (int32_t i = 0; status == OK && i < count; ++i) {
            T value{};
            status = (this->*read)(&value);
            // Added before the status is looked at, so after a failure the last element is the one
            // that could not be read. Callers should use the vector only when the result is OK.
            values->push_back(std::move(value));
        }
        return status;
    }
    // Gives readParcelable the exact parameter type readEach asks for: a pointer to a method
    // taking Parcelable* does not convert to one taking T*.
    template <typename T>
    status_t readParcelableElement(T* value) const {
        return readParcelable(value);
    }
    // Drops the status, so a 0 that was sent and a failed read look alike; use the pointer forms
    // where that matters. The value is initialised first, which is what gives the 0 on failure.
    template <typename T>
    T readValue(status_t (Parcel::*read)(T*) const) const {
        T value{};
        (this->*read)(&value);
        return value;
    }

    // Mutable so that const reads can move the position, and so that the transport can reach the
    // message of a const parcel, as BpBinder::transact does.
    mutable tvhost::binder::ParcelData mData;
};

}  // namespace android
