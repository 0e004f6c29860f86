// NDK parcels: the data of one transaction, with allocator-style array and string access.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/cdefs.h>

#include <android/binder_status.h>

__BEGIN_DECLS

struct AIBinder;
typedef struct AIBinder AIBinder;
struct AParcel;
typedef struct AParcel AParcel;

void AParcel_delete(AParcel* parcel);
AParcel* AParcel_create(void);
binder_status_t AParcel_setDataPosition(const AParcel* parcel, int32_t position);
int32_t AParcel_getDataPosition(const AParcel* parcel);
int32_t AParcel_getDataSize(const AParcel* parcel);
binder_status_t AParcel_reset(AParcel* parcel);
// Appends `length` bytes of `from` starting at `start` (objects included).
binder_status_t AParcel_appendFrom(const AParcel* from, AParcel* to, int32_t start, int32_t length);

binder_status_t AParcel_writeStrongBinder(AParcel* parcel, AIBinder* binder);
// Null binders are allowed; the caller owns one reference of the result.
binder_status_t AParcel_readStrongBinder(const AParcel* parcel, AIBinder** binder);
// -1 writes a null descriptor; the descriptor is duplicated.
binder_status_t AParcel_writeParcelFileDescriptor(AParcel* parcel, int fd);
// The caller owns the descriptor read (a duplicate); -1 for a null one.
binder_status_t AParcel_readParcelFileDescriptor(const AParcel* parcel, int* fd);
binder_status_t AParcel_writeStatusHeader(AParcel* parcel, const AStatus* status);
binder_status_t AParcel_readStatusHeader(const AParcel* parcel, AStatus** status);

// Strings are UTF-8 here and UTF-16 on the wire. length -1 (with null) writes a null string.
binder_status_t AParcel_writeString(AParcel* parcel, const char* string, int32_t length);
// Called with the length including the terminator, or -1 for a null string.
typedef bool (*AParcel_stringAllocator)(void* stringData, int32_t length, char** buffer);
binder_status_t AParcel_readString(const AParcel* parcel, void* stringData,
                                   AParcel_stringAllocator allocator);

typedef const char* (*AParcel_stringArrayElementGetter)(const void* arrayData, size_t index,
                                                        int32_t* outLength);
binder_status_t AParcel_writeStringArray(AParcel* parcel, const void* arrayData, int32_t length,
                                         AParcel_stringArrayElementGetter getter);
typedef bool (*AParcel_stringArrayAllocator)(void* arrayData, int32_t length);
typedef bool (*AParcel_stringArrayElementAllocator)(void* arrayData, size_t index, int32_t length,
                                                    char** buffer);
binder_status_t AParcel_readStringArray(const AParcel* parcel, void* arrayData,
                                        AParcel_stringArrayAllocator allocator,
                                        AParcel_stringArrayElementAllocator elementAllocator);

typedef binder_status_t (*AParcel_writeParcelableElement)(AParcel* parcel, const void* arrayData,
                                                          size_t index);
binder_status_t AParcel_writeParcelableArray(AParcel* parcel, const void* arrayData, int32_t length,
                                             AParcel_writeParcelableElement elementWriter);
typedef bool (*AParcel_parcelableArrayAllocator)(void* arrayData, int32_t length);
typedef binder_status_t (*AParcel_readParcelableElement)(const AParcel* parcel, void* arrayData,
                                                         size_t index);
binder_status_t AParcel_readParcelableArray(const AParcel* parcel, void* arrayData,
                                            AParcel_parcelableArrayAllocator allocator,
                                            AParcel_readParcelableElement elementReader);

// Scalars and arrays of scalars, one set per type.
#define TVHOST_NDK_PARCEL_SCALARS(X) \
    X(Int32, int32, int32_t)         \
    X(Uint32, uint32, uint32_t)      \
    X(Int64, int64, int64_t)         \
    X(Uint64, uint64, uint64_t)      \
    X(Float, float, float)           \
    X(Double, double, double)        \
    X(Char, char, char16_t)          \
    X(Byte, byte, int8_t)

#define TVHOST_NDK_PARCEL_DECLARE(Name, name, Type)                                                 \
    binder_status_t AParcel_write##Name(AParcel* parcel, Type value);                           \
    binder_status_t AParcel_read##Name(const AParcel* parcel, Type* value);                     \
    binder_status_t AParcel_write##Name##Array(AParcel* parcel, const Type* arrayData,          \
                                               int32_t length);                                 \
    /* Called with the element count (-1 for a null array); gives the buffer to fill. */        \
    typedef bool (*AParcel_##name##ArrayAllocator)(void* arrayData, int32_t length,             \
                                                   Type** outBuffer);                           \
    binder_status_t AParcel_read##Name##Array(const AParcel* parcel, void* arrayData,           \
                                              AParcel_##name##ArrayAllocator allocator);
TVHOST_NDK_PARCEL_SCALARS(TVHOST_NDK_PARCEL_DECLARE)
#undef TVHOST_NDK_PARCEL_DECLARE

binder_status_t AParcel_writeBool(AParcel* parcel, bool value);
binder_status_t AParcel_readBool(const AParcel* parcel, bool* value);
typedef bool (*AParcel_boolArrayGetter)(const void* arrayData, size_t index);
binder_status_t AParcel_writeBoolArray(AParcel* parcel, const void* arrayData, int32_t length,
                                       AParcel_boolArrayGetter getter);
typedef bool (*AParcel_boolArrayAllocator)(void* arrayData, int32_t length);
typedef void (*AParcel_boolArraySetter)(void* arrayData, size_t index, bool value);
binder_status_t AParcel_readBoolArray(const AParcel* parcel, void* arrayData,
                                      AParcel_boolArrayAllocator allocator,
                                      AParcel_boolArraySetter setter);

__END_DECLS
