// NDK parcels over the shared parcel format.
#include "ibinder_internal.h"

#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <tvhost/ipc/status.h>

using namespace tvhost;
using binder::ParcelData;

namespace {

// How arrays of a type travel: packed elements, or one int32 per element.
template <typename T>
struct ArrayForm {
    // Packed is the default: the array's memory is copied as one block after the count, so an
    // element takes sizeof(T) bytes on the wire.
    static constexpr bool kPerElementInt32 = false;
};
template <>
struct ArrayForm<char16_t> {
    // char16_t elements are widened one by one, so each takes four bytes on the wire instead of
    // two. writeArray and readArray both branch on this flag and must keep agreeing.
    static constexpr bool kPerElementInt32 = true;
};

// Scalars the target sends as an int32.
template <typename T>
binder_status_t writeScalar(ParcelData& data, T value) {
    // Types narrower than four bytes are widened by value, so a char16_t of 0xFFFF travels as
    // 65535. Wider types go out as their raw bytes.
    if constexpr (sizeof(T) < sizeof(int32_t)) {
        return data.writeInt32(static_cast<int32_t>(value));
    } else {
        return data.write(&value, sizeof value);
    }
}

template <typename T>
binder_status_t readScalar(ParcelData& data, T* value) {
    if constexpr (sizeof(T) < sizeof(int32_t)) {
        int32_t wide = 0;
        binder_status_t status = data.readInt32(&wide);
        // The cast keeps only the low bits: a wire value of 65601 (0x10041) read as char16_t gives
        // 0x0041. On failure *value is left untouched.
        if (status == STATUS_OK) *value = static_cast<T>(wide);
        return status;
    } else {
        return data.read(value, sizeof *value);
    }
}

template <typename T>
binder_status_t writeArray(ParcelData& data, const T* array, int32_t length) {
    // A null pointer or a negative length both become a count of -1, the wire form of a null
    // array. An empty array needs a non-null pointer and length 0.
    if (array == nullptr || length < 0) return data.writeInt32(-1);
    binder_status_t status = data.writeInt32(length);
    if (status != STATUS_OK) return status;
    // Three char16_t elements take 4 + 3 * 4 = 16 bytes including the count, while five packed
    // one-byte elements take 4 + 5, padded to 12.
    if constexpr (ArrayForm<T>::kPerElementInt32) {
        for (int32_t i = 0; status == STATUS_OK && i < length; ++i) status = writeScalar(data, array[i]);
        return status;
    } else {
        return data.write(array, sizeof(T) * static_cast<size_t>(length));
    }
}

// Reads an array's count and checks it against the data left before the allocator runs, so a
// count chosen by the sender cannot make this process allocate what the parcel cannot hold.
binder_status_t readCount(ParcelData& data, size_t elementSize, int32_t* length) {
    // Remembered so that a rejected count is put back: readInt32 has already moved past it by the
    // time checkCount can refuse it.
    const size_t start = data.dataPosition();
    binder_status_t status = data.readInt32(length);
    // With 40 bytes left and 8-byte elements at most 5 can follow, so a count of 1000 fails here.
    // A count of -1 stands for a null array and is left for the caller to handle.
    if (status == STATUS_OK) status = data.checkCount(*length, elementSize);
    if (status != STATUS_OK) data.setDataPosition(start);
    return status;
}

template <typename T, typename Allocator>
binder_status_t readArray(ParcelData& data, void* arrayData, Allocator allocator) {
    // The bound must use the size on the wire, not in memory. With 8 bytes left, a char16_t count
    // of 4 would pass at 2 bytes each although only 2 elements can follow.
    constexpr size_t kWireSize = ArrayForm<T>::kPerElementInt32 ? sizeof(int32_t) : sizeof(T);
    int32_t length = 0;
    binder_status_t status = readCount(data, kWireSize, &length);
    if (status != STATUS_OK) return status;
    T* buffer = nullptr;
    // The allocator is also called for -1 and 0, so that it can record a null or empty array.
    // Refusing -1 means the caller does not accept null, which is reported differently from a
    // failed allocation.
    if (!allocator(arrayData, length, &buffer)) {
        return length < 0 ? STATUS_UNEXPECTED_NULL : STATUS_NO_MEMORY;
    }
    // Null and empty arrays have no elements to read, so the allocator may leave the buffer null
    // for them.
    if (length <= 0) return STATUS_OK;
    if (buffer == nullptr) return STATUS_NO_MEMORY;
    if constexpr (ArrayForm<T>::kPerElementInt32) {
        for (int32_t i = 0; status == STATUS_OK && i < length; ++i) {
            // A failing element ends the loop, with the earlier ones already stored in the
            // caller's buffer.
            status = readScalar(data, &buffer[i]);
        }
        return status;
    } else {
        return data.read(buffer, sizeof(T) * static_cast<size_t>(length));
    }
}

// Hands a UTF-8 copy of a wire string to a caller's allocator (-1 for null).
template <typename Allocate>
binder_status_t readStringInto(ParcelData& data, Allocate allocate) {
    std::string text;
    bool isNull = false;
    // The text is converted into a temporary first, because its UTF-8 size has to be known before
    // the allocator can be asked for a buffer.
    binder_status_t status = data.readUtf8FromUtf16(&text, &isNull);
    if (status != STATUS_OK) return status;
    char* buffer = nullptr;
    if (isNull) return allocate(-1, &buffer) ? STATUS_OK : STATUS_UNEXPECTED_NULL;
    // The size plus the terminator must fit in an int32_t, so the longest accepted text is
    // 2147483646 bytes; one more would overflow the cast below.
    if (text.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return STATUS_NO_MEMORY;
    // The requested length counts the terminator: "abc" asks for 4 and an empty string for 1,
    // which keeps it distinct from null's -1.
    if (!allocate(static_cast<int32_t>(text.size() + 1), &buffer) || buffer == nullptr) {
        return STATUS_NO_MEMORY;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return STATUS_OK;
}

}  // namespace

void AParcel_delete(AParcel* parcel) {
    delete parcel;
}

AParcel* AParcel_create() {
    return new AParcel();
}

binder_status_t AParcel_setDataPosition(const AParcel* parcel, int32_t position) {
    if (position < 0) return STATUS_BAD_VALUE;
    // A position past the end is accepted: dataAvail() then gives 0 instead of wrapping around.
    parcel->data.setDataPosition(static_cast<size_t>(position));
    return STATUS_OK;
}

int32_t AParcel_getDataPosition(const AParcel* parcel) {
    return static_cast<int32_t>(parcel->data.dataPosition());
}

int32_t AParcel_getDataSize(const AParcel* parcel) {
    return static_cast<int32_t>(parcel->data.dataSize());
}

binder_status_t AParcel_reset(AParcel* parcel) {
    parcel->data.freeData();
    return STATUS_OK;
}

binder_status_t AParcel_appendFrom(const AParcel* from, AParcel* to, int32_t start, int32_t length) {
    // Checked before the casts, since a negative value would turn into a huge size_t.
    if (start < 0 || length < 0) return STATUS_BAD_VALUE;
    return to->data.appendFrom(from->data, static_cast<size_t>(start), static_cast<size_t>(length));
}

binder_status_t AParcel_writeStrongBinder(AParcel* parcel, AIBinder* binder) {
    // A null binder is still written as an object, so the reader finds a binder entry at this
    // position either way.
    return parcel->data.writeObject(binder == nullptr ? ipc::Object::null(0) : binder->toObject());
}

binder_status_t AParcel_readStrongBinder(const AParcel* parcel, AIBinder** binder) {
    const ipc::Object* object = nullptr;
    // False asks for a binder rather than a descriptor. The object stays in the parcel, and
    // fromObject gives the caller a strong reference of its own, or null.
    binder_status_t status = parcel->data.readObject(false, &object);
    if (status != STATUS_OK) return status;
    *binder = ndk::fromObject(*object);
    return STATUS_OK;
}

binder_status_t AParcel_writeParcelFileDescriptor(AParcel* parcel, int fd) {
    return parcel->data.writeParcelFileDescriptor(fd);
}

binder_status_t AParcel_readParcelFileDescriptor(const AParcel* parcel, int* fd) {
    // The parcel keeps owning this descriptor, so the caller receives a close-on-exec duplicate
    // that it must close itself.
    int held = -1;
    binder_status_t status = parcel->data.readParcelFileDescriptor(&held);
    if (status != STATUS_OK) return status;
    *fd = held < 0 ? -1 : fcntl(held, F_DUPFD_CLOEXEC, 0);
    // Tells a failed duplication from a null descriptor, as *fd is -1 in both cases: held 7 with a
    // failed fcntl gives STATUS_NO_MEMORY, held -1 gives STATUS_OK.
    return held >= 0 && *fd < 0 ? STATUS_NO_MEMORY : STATUS_OK;
}

binder_status_t AParcel_writeStatusHeader(AParcel* parcel, const AStatus* status) {
    if (status == nullptr) return STATUS_UNEXPECTED_NULL;
    return status->value.writeTo(parcel->data);
}

binder_status_t AParcel_readStatusHeader(const AParcel* parcel, AStatus** status) {
    auto* read = new AStatus();
    // The new status goes to the caller whatever the result, so it has to be deleted after a
    // failed read too.
    binder_status_t result = read->value.readFrom(parcel->data);
    *status = read;
    return result;
}

binder_status_t AParcel_writeString(AParcel* parcel, const char* string, int32_t length) {
    // Tested before the length, so a null string is written as -1 whatever length comes with it.
    if (string == nullptr) return parcel->data.writeInt32(-1);
    if (length < 0) return STATUS_BAD_VALUE;
    return parcel->data.writeUtf8AsUtf16(string, static_cast<size_t>(length));
}

binder_status_t AParcel_readString(const AParcel* parcel, void* stringData,
                                   AParcel_stringAllocator allocator) {
    // Binds the caller's stringData to the allocator, giving it the two-argument form that
    // readStringInto expects.
    return readStringInto(parcel->data, [&](int32_t length, char** buffer) {
        return allocator(stringData, length, buffer);
    });
}

binder_status_t AParcel_writeStringArray(AParcel* parcel, const void* arrayData, int32_t length,
                                         AParcel_stringArrayElementGetter getter) {
    if (arrayData == nullptr || length < 0) return parcel->data.writeInt32(-1);
    binder_status_t status = parcel->data.writeInt32(length);
    for (int32_t i = 0; status == STATUS_OK && i < length; ++i) {
        int32_t elementLength = 0;
        // The getter reports the element's length through elementLength; a null element becomes a
        // null string inside the array.
        const char* element = getter(arrayData, static_cast<size_t>(i), &elementLength);
        status = AParcel_writeString(parcel, element, elementLength);
    }
    return status;
}

binder_status_t AParcel_readStringArray(const AParcel* parcel, void* arrayData,
                                        AParcel_stringArrayAllocator allocator,
                                        AParcel_stringArrayElementAllocator elementAllocator) {
    int32_t length = 0;
    // Even a null string takes four bytes for its length, so that is the least an element can
    // occupy: a count of 3 needs 12 bytes left.
    binder_status_t status = readCount(parcel->data, sizeof(int32_t), &length);
    if (status != STATUS_OK) return status;
    // The outer allocator only prepares the array; each string gets its buffer from
    // elementAllocator in the loop. An accepted null array has length -1, so the loop does not
    // run.
    if (!allocator(arrayData, length)) return length < 0 ? STATUS_UNEXPECTED_NULL : STATUS_NO_MEMORY;
    for (int32_t i = 0; status == STATUS_OK && i < length; ++i) {
        status = readStringInto(parcel->data, [&](int32_t elementLength, char** buffer) {
            return elementAllocator(arrayData, static_cast<size_t>(i), elementLength, buffer);
        });
    }
    return status;
}

binder_status_t AParcel_writeParcelableArray(AParcel* parcel, const void* arrayData, int32_t length,
                                             AParcel_writeParcelableElement elementWriter) {
    if (arrayData == nullptr || length < 0) return parcel->data.writeInt32(-1);
    binder_status_t status = parcel->data.writeInt32(length);
    for (int32_t i = 0; status == STATUS_OK && i < length; ++i) {
        // The callback writes straight into this parcel, after the count and the earlier elements.
        // Its first error ends the loop and is returned.
        status = elementWriter(parcel, arrayData, static_cast<size_t>(i));
    }
    return status;
}

binder_status_t AParcel_readParcelableArray(const AParcel* parcel, void* arrayData,
                                            AParcel_parcelableArrayAllocator allocator,
                                            AParcel_readParcelableElement elementReader) {
    int32_t length = 0;
    // Each element is taken to occupy at least four bytes, so an element format that writes less
    // can have its count refused here.
    binder_status_t status = readCount(parcel->data, sizeof(int32_t), &length);
    if (status != STATUS_OK) return status;
    if (!allocator(arrayData, length)) return length < 0 ? STATUS_UNEXPECTED_NULL : STATUS_NO_MEMORY;
    for (int32_t i = 0; status == STATUS_OK && i < length; ++i) {
        // elementReader continues at the parcel's current position, so it must consume exactly
        // what the matching writer produced or the next elements are misread.
        status = elementReader(parcel, arrayData, static_cast<size_t>(i));
    }
    return status;
}

// Defines the four functions of one scalar type: write, read, and both for arrays. Name forms the
// function names, lower-case name picks the allocator type, and Type selects the template instance
// and thereby the wire form.
#define TVHOST_NDK_PARCEL_DEFINE(Name, name, Type)                                                \
    binder_status_t AParcel_write##Name(AParcel* parcel, Type value) {                            \
        return writeScalar(parcel->data, value);                                                  \
    }                                                                                             \
    binder_status_t AParcel_read##Name(const AParcel* parcel, Type* value) {                      \
        return readScalar(parcel->data, value);                                                   \
    }                                                                                             \
    binder_status_t AParcel_write##Name##Array(AParcel* parcel, const Type* arrayData,            \
                                               int32_t length) {                                  \
        return writeArray(parcel->data, arrayData, length);                                       \
    }                                                                                             \
    binder_status_t AParcel_read##Name##Array(const AParcel* parcel, void* arrayData,             \
                                              AParcel_##name##ArrayAllocator allocator) {         \
        return readArray<Type>(parcel->data, arrayData, allocator);                               \
    }
TVHOST_NDK_PARCEL_SCALARS(TVHOST_NDK_PARCEL_DEFINE)
#undef TVHOST_NDK_PARCEL_DEFINE

binder_status_t AParcel_writeBool(AParcel* parcel, bool value) {
    // Bool stays outside the macro because its arrays pass through getter and setter callbacks
    // instead of a plain element buffer.
    return parcel->data.writeBool(value);
}

binder_status_t AParcel_readBool(const AParcel* parcel, bool* value) {
    return parcel->data.readBool(value);
}

binder_status_t AParcel_writeBoolArray(AParcel* parcel, const void* arrayData, int32_t length,
                                       AParcel_boolArrayGetter getter) {
    if (arrayData == nullptr || length < 0) return parcel->data.writeInt32(-1);
    binder_status_t status = parcel->data.writeInt32(length);
    for (int32_t i = 0; status == STATUS_OK && i < length; ++i) {
        // Each bool takes a whole int32 of 0 or 1, which is why the reader checks its count
        // against four bytes per element.
        status = parcel->data.writeBool(getter(arrayData, static_cast<size_t>(i)));
    }
    return status;
}

binder_status_t AParcel_readBoolArray(const AParcel* parcel, void* arrayData,
                                      AParcel_boolArrayAllocator allocator,
                                      AParcel_boolArraySetter setter) {
    int32_t length = 0;
    binder_status_t status = readCount(parcel->data, sizeof(int32_t), &length);
    if (status != STATUS_OK) return status;
    if (!allocator(arrayData, length)) return length < 0 ? STATUS_UNEXPECTED_NULL : STATUS_NO_MEMORY;
    for (int32_t i = 0; status == STATUS_OK && i < length; ++i) {
        bool value = false;
        status = parcel->data.readBool(&value);
        // The setter runs only for a value that was really read, so a failed element leaves the
        // caller's entry as it was.
        if (status == STATUS_OK) setter(arrayData, static_cast<size_t>(i), value);
    }
    return status;
}
