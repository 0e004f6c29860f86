// ndk:: helpers over the C parcel API: std::string, std::vector and std::optional forms of the
// scalar, string, binder, descriptor and parcelable readers and writers.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <android/binder_auto_utils.h>
#include <android/binder_parcel.h>

namespace ndk {

// Binders.
inline binder_status_t AParcel_writeRequiredStrongBinder(AParcel* parcel, const SpAIBinder& binder) {
    // The required form refuses null before touching the parcel, so a missing binder is reported
    // to the sender and not left for the reader to find.
    if (binder.get() == nullptr) return STATUS_UNEXPECTED_NULL;
    return ::AParcel_writeStrongBinder(parcel, binder.get());
}
// Reads into a local first, so the caller's binder changes only once a non-null object has
// arrived. A null on the wire is a successful C read, hence the second check.
inline binder_status_t AParcel_readRequiredStrongBinder(const AParcel* parcel, SpAIBinder* binder) {
    AIBinder* read = nullptr;
    binder_status_t status = ::AParcel_readStrongBinder(parcel, &read);
    if (status != STATUS_OK) return status;
    if (read == nullptr) return STATUS_UNEXPECTED_NULL;
    // set() takes over the strong reference the C read returned, so no incStrong or decStrong
    // belongs here.
    binder->set(read);
    return STATUS_OK;
}
// Null goes onto the wire as it is, so the peer must read with the nullable form; the required one
// would fail on it.
inline binder_status_t AParcel_writeNullableStrongBinder(AParcel* parcel, const SpAIBinder& binder) {
    return ::AParcel_writeStrongBinder(parcel, binder.get());
}
inline binder_status_t AParcel_readNullableStrongBinder(const AParcel* parcel, SpAIBinder* binder) {
    AIBinder* read = nullptr;
    binder_status_t status = ::AParcel_readStrongBinder(parcel, &read);
    // After a failed read the caller's binder keeps its old value; a successful read of null
    // replaces it with null.
    if (status == STATUS_OK) binder->set(read);
    return status;
}

// Descriptors.
inline binder_status_t AParcel_writeRequiredParcelFileDescriptor(AParcel* parcel,
                                                                 const ScopedFileDescriptor& fd) {
    // A descriptor holder with a negative number counts as empty; 0 is a valid descriptor and
    // passes.
    if (fd.get() < 0) return STATUS_UNEXPECTED_NULL;
    return ::AParcel_writeParcelFileDescriptor(parcel, fd.get());
}
inline binder_status_t AParcel_readRequiredParcelFileDescriptor(const AParcel* parcel,
                                                                ScopedFileDescriptor* fd) {
    // Starts at -1, because 0 is a real descriptor and could not stand for "nothing read".
    int read = -1;
    binder_status_t status = ::AParcel_readParcelFileDescriptor(parcel, &read);
    if (status != STATUS_OK) return status;
    if (read < 0) return STATUS_UNEXPECTED_NULL;
    fd->set(read);
    return STATUS_OK;
}

// Strings: UTF-8 here, UTF-16 on the wire.
inline bool AParcel_stdStringAllocator(void* stringData, int32_t length, char** buffer) {
    // The length includes the terminating NUL: "abc" arrives as 4 and the string is sized to 3,
    // the NUL landing on the terminator std::string keeps itself. An empty string arrives as 1. A
    // negative length means null, which this form refuses by returning false.
    if (length <= 0) return false;
    auto* s = static_cast<std::string*>(stringData);
    s->resize(static_cast<size_t>(length) - 1);
    *buffer = &(*s)[0];
    return true;
}
inline bool AParcel_nullableStdStringAllocator(void* stringData, int32_t length, char** buffer) {
    auto* s = static_cast<std::optional<std::string>*>(stringData);
    // Null is a valid value here, so it clears the optional and returns true; false would make the
    // whole read fail.
    if (length < 0) {
        *s = std::nullopt;
        *buffer = nullptr;
        return true;
    }
    // As in the plain form, one less than the length is kept: a length of 6 makes five characters.
    s->emplace(static_cast<size_t>(length) - 1, '\0');
    *buffer = &(**s)[0];
    return true;
}
inline binder_status_t AParcel_writeString(AParcel* parcel, const std::string& str) {
    // The length written is in bytes without the terminator, unlike the one the allocators
    // receive: "abc" goes out as 3 and is read back as 4.
    return ::AParcel_writeString(parcel, str.c_str(), static_cast<int32_t>(str.size()));
}
inline binder_status_t AParcel_readString(const AParcel* parcel, std::string* str) {
    return ::AParcel_readString(parcel, static_cast<void*>(str), AParcel_stdStringAllocator);
}
inline binder_status_t AParcel_writeString(AParcel* parcel, const std::optional<std::string>& str) {
    // A null pointer with length -1 marks a null string, which keeps an empty optional distinct
    // from "".
    if (!str) return ::AParcel_writeString(parcel, nullptr, -1);
    return AParcel_writeString(parcel, *str);
}
inline binder_status_t AParcel_readString(const AParcel* parcel, std::optional<std::string>* str) {
    return ::AParcel_readString(parcel, static_cast<void*>(str), AParcel_nullableStdStringAllocator);
}

// Declared ahead of impl because the element callbacks there call these by unqualified name.
// Without the declarations, lookup for a parcelable from another namespace would not find them.
template <typename P>
binder_status_t AParcel_writeParcelable(AParcel* parcel, const P& p);
template <typename P>
binder_status_t AParcel_readParcelable(const AParcel* parcel, P* p);

namespace impl {

// The array pointer is the vector's own address, as passed by AParcel_writeVector, so the cast
// must name exactly that vector type. The returned characters are borrowed from the element and
// stay valid while the vector is unchanged.
inline const char* stringElementGetter(const void* arrayData, size_t index, int32_t* outLength) {
    const auto& s = (*static_cast<const std::vector<std::string>*>(arrayData))[index];
    *outLength = static_cast<int32_t>(s.size());
    return s.c_str();
}
// Sizes the outer vector before the elements are read, since stringElementAllocator indexes into
// it without growing it.
inline bool stringArrayAllocator(void* arrayData, int32_t length) {
    if (length < 0) return false;
    static_cast<std::vector<std::string>*>(arrayData)->resize(static_cast<size_t>(length));
    return true;
}
// Hands the element to the plain string allocator, so a null element inside the array fails the
// read.
inline bool stringElementAllocator(void* arrayData, size_t index, int32_t length, char** buffer) {
    return AParcel_stdStringAllocator(&(*static_cast<std::vector<std::string>*>(arrayData))[index],
                                      length, buffer);
}

// The C reader fills the vector's storage directly through outBuffer, so the vector must really be
// resized; reserving capacity would leave its size at 0.
template <typename T>
bool vectorAllocator(void* vectorData, int32_t length, T** outBuffer) {
    if (length < 0) return false;
    auto* v = static_cast<std::vector<T>*>(vectorData);
    v->resize(static_cast<size_t>(length));
    *outBuffer = v->data();
    return true;
}
template <typename T>
bool nullableVectorAllocator(void* vectorData, int32_t length, T** outBuffer) {
    auto* v = static_cast<std::optional<std::vector<T>>*>(vectorData);
    if (length < 0) {
        *v = std::nullopt;
        *outBuffer = nullptr;
        return true;
    }
    // Builds a fresh vector in place of any old one: a length of 3 gives three zeroed elements for
    // the reader to overwrite.
    v->emplace(static_cast<size_t>(length));
    *outBuffer = (*v)->data();
    return true;
}

// std::vector<bool> may pack its elements into bits and offers no bool array to point at, so bools
// go through the parcel one at a time by index.
inline bool boolGetter(const void* vectorData, size_t index) {
    return (*static_cast<const std::vector<bool>*>(vectorData))[index];
}
// Must run before boolSetter, which writes by index and does not grow the vector.
inline bool boolAllocator(void* vectorData, int32_t length) {
    if (length < 0) return false;
    static_cast<std::vector<bool>*>(vectorData)->resize(static_cast<size_t>(length));
    return true;
}
inline void boolSetter(void* vectorData, size_t index, bool value) {
    (*static_cast<std::vector<bool>*>(vectorData))[index] = value;
}

// Runs once per element; P must be the element type of the vector whose address was passed in.
template <typename P>
binder_status_t parcelableWriter(AParcel* parcel, const void* vectorData, size_t index) {
    return AParcel_writeParcelable(parcel, (*static_cast<const std::vector<P>*>(vectorData))[index]);
}
// Resizing default-constructs the elements, so P needs a default constructor; parcelableReader
// then fills each one in place.
template <typename P>
bool parcelableAllocator(void* vectorData, int32_t length) {
    if (length < 0) return false;
    static_cast<std::vector<P>*>(vectorData)->resize(static_cast<size_t>(length));
    return true;
}
// Each element carries its own presence marker, so a null element ends the read with
// STATUS_UNEXPECTED_NULL.
template <typename P>
binder_status_t parcelableReader(const AParcel* parcel, void* vectorData, size_t index) {
    return AParcel_readParcelable(parcel, &(*static_cast<std::vector<P>*>(vectorData))[index]);
}

}  // namespace impl

// Vectors of scalars, one overload set per type.
#define TVHOST_NDK_VECTOR_HELPERS(Name, name, Type)                                               \
    inline binder_status_t AParcel_writeVector(AParcel* parcel, const std::vector<Type>& vec) {   \
        return ::AParcel_write##Name##Array(parcel, vec.data(), static_cast<int32_t>(vec.size())); \
    }                                                                                              \
    inline binder_status_t AParcel_readVector(const AParcel* parcel, std::vector<Type>* vec) {    \
        return ::AParcel_read##Name##Array(parcel, static_cast<void*>(vec),                       \
                                           impl::vectorAllocator<Type>);                          \
    }                                                                                              \
    inline binder_status_t AParcel_writeVector(AParcel* parcel,                                   \
                                               const std::optional<std::vector<Type>>& vec) {     \
        if (!vec) return ::AParcel_write##Name##Array(parcel, nullptr, -1);                       \
        return AParcel_writeVector(parcel, *vec);                                                 \
    }                                                                                              \
    inline binder_status_t AParcel_readVector(const AParcel* parcel,                              \
                                              std::optional<std::vector<Type>>* vec) {            \
        return ::AParcel_read##Name##Array(parcel, static_cast<void*>(vec),                       \
                                           impl::nullableVectorAllocator<Type>);                  \
    }
// Each list entry yields four overloads: plain and optional, write and read. A null vector is
// written as length -1 and an empty one as 0, so the two stay distinct. std::vector<bool> has no
// data() and gets its own pair below.
TVHOST_NDK_PARCEL_SCALARS(TVHOST_NDK_VECTOR_HELPERS)
#undef TVHOST_NDK_VECTOR_HELPERS

inline binder_status_t AParcel_writeVector(AParcel* parcel, const std::vector<bool>& vec) {
    // Passes the address of the vector object itself, which boolGetter casts back.
    return ::AParcel_writeBoolArray(parcel, static_cast<const void*>(&vec),
                                    static_cast<int32_t>(vec.size()), impl::boolGetter);
}
inline binder_status_t AParcel_readVector(const AParcel* parcel, std::vector<bool>* vec) {
    return ::AParcel_readBoolArray(parcel, static_cast<void*>(vec), impl::boolAllocator,
                                   impl::boolSetter);
}

inline binder_status_t AParcel_writeVector(AParcel* parcel, const std::vector<std::string>& vec) {
    // Here too the callback gets the vector object, because the strings do not lie in one flat
    // buffer.
    return ::AParcel_writeStringArray(parcel, static_cast<const void*>(&vec),
                                      static_cast<int32_t>(vec.size()), impl::stringElementGetter);
}
inline binder_status_t AParcel_readVector(const AParcel* parcel, std::vector<std::string>* vec) {
    return ::AParcel_readStringArray(parcel, static_cast<void*>(vec), impl::stringArrayAllocator,
                                     impl::stringElementAllocator);
}

// Parcelables: classes with writeToParcel(AParcel*) and readFromParcel(const AParcel*), preceded
// on the wire by an int32 presence marker (1; 0 for a null one).
template <typename P>
binder_status_t AParcel_writeParcelable(AParcel* parcel, const P& p) {
    // The marker must come before the body, as the reader decides from it whether a body follows;
    // if it cannot be written, the body is skipped.
    binder_status_t status = ::AParcel_writeInt32(parcel, 1);
    return status == STATUS_OK ? p.writeToParcel(parcel) : status;
}
template <typename P>
binder_status_t AParcel_readParcelable(const AParcel* parcel, P* p) {
    int32_t present = 0;
    binder_status_t status = ::AParcel_readInt32(parcel, &present);
    if (status != STATUS_OK) return status;
    // Any non-zero marker counts as present.
    if (present == 0) return STATUS_UNEXPECTED_NULL;
    return p->readFromParcel(parcel);
}
template <typename P>
binder_status_t AParcel_writeNullableParcelable(AParcel* parcel, const std::optional<P>& p) {
    // A null value is the marker 0 alone, with no body behind it.
    if (!p) return ::AParcel_writeInt32(parcel, 0);
    return AParcel_writeParcelable(parcel, *p);
}
// Reads the marker itself instead of calling AParcel_readParcelable, which treats 0 as an error.
// If the marker cannot be read, the optional is left as it was.
template <typename P>
binder_status_t AParcel_readNullableParcelable(const AParcel* parcel, std::optional<P>* p) {
    int32_t present = 0;
    binder_status_t status = ::AParcel_readInt32(parcel, &present);
    if (status != STATUS_OK) return status;
    if (present == 0) {
        *p = std::nullopt;
        return STATUS_OK;
    }
    *p = P{};
    // When this fails the optional still holds a value, perhaps half read, so callers must go by
    // the status and not by has_value().
    return (*p)->readFromParcel(parcel);
}
// The unnamed template parameter drops this overload for types without a writeToParcel member. Its
// expression is only type-checked and not run, so the nullptr is harmless.
template <typename P, typename = decltype(std::declval<const P&>().writeToParcel(nullptr))>
binder_status_t AParcel_writeVector(AParcel* parcel, const std::vector<P>& vec) {
    return ::AParcel_writeParcelableArray(parcel, static_cast<const void*>(&vec),
                                          static_cast<int32_t>(vec.size()),
                                          impl::parcelableWriter<P>);
}
// The filter looks at writeToParcel only, yet P also needs readFromParcel and a default
// constructor.
template <typename P, typename = decltype(std::declval<const P&>().writeToParcel(nullptr))>
binder_status_t AParcel_readVector(const AParcel* parcel, std::vector<P>* vec) {
    return ::AParcel_readParcelableArray(parcel, static_cast<void*>(vec),
                                         impl::parcelableAllocator<P>, impl::parcelableReader<P>);
}

// Reads an element count and sizes the vector; a count beyond the data left is refused before
// anything is allocated.
template <typename T>
binder_status_t AParcel_resizeVector(const AParcel* parcel, std::vector<T>* vec) {
    int32_t size = 0;
    binder_status_t status = ::AParcel_readInt32(parcel, &size);
    if (status != STATUS_OK) return status;
    if (size < 0) return STATUS_UNEXPECTED_NULL;
    // The position already lies past the count. With 40 bytes of data and the position at 12, 28
    // are left: a count of 28 passes and 29 is refused.
    if (size > ::AParcel_getDataSize(parcel) - ::AParcel_getDataPosition(parcel)) {
        return STATUS_BAD_VALUE;
    }
    // Only sizes the vector; the caller still has to read the elements.
    vec->resize(static_cast<size_t>(size));
    return STATUS_OK;
}

}  // namespace ndk
