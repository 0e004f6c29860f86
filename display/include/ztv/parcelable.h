// The shape shared by the seven parcelables: fields listed once, visited in declaration order by
// the size-prefixed body reader and writer of <ztv/wire.h>.
#pragma once

#include <ztv/wire.h>

// Turns one field list into a whole value class. The list is itself a macro that applies a given
// helper to each type and name, and each helper here serves one use of it. The parcel methods pass
// the object to readBody and writeBody, which come back through visitFields. The empty initialiser
// matters because readBody leaves fields missing from a shorter body untouched, so they are zero
// only in a fresh object.
#define ZTV_PARCELABLE_FIELD(type, name) type name = {};
#define ZTV_PARCELABLE_VISIT(type, name) visitor(name);
// Each entry adds one term after the leading true, as in true && red == other.red, so the name
// other must match the operator's parameter.
#define ZTV_PARCELABLE_EQUAL(type, name) &&name == other.name

// Inside a class: the fields, visitFields, readFromParcel/writeToParcel and equality.
#define ZTV_PARCELABLE(Name, FIELDS)                                                       \
public:                                                                                    \
    FIELDS(ZTV_PARCELABLE_FIELD)                                                           \
    template <typename Visitor>                                                            \
    void visitFields(Visitor&& visitor) {                                                  \
        FIELDS(ZTV_PARCELABLE_VISIT)                                                       \
    }                                                                                      \
    template <typename Visitor>                                                            \
    void visitFields(Visitor&& visitor) const {                                            \
        FIELDS(ZTV_PARCELABLE_VISIT)                                                       \
    }                                                                                      \
    binder_status_t readFromParcel(const AParcel* parcel) { return ::ztv::readBody(parcel, this); } \
    binder_status_t writeToParcel(AParcel* parcel) const { return ::ztv::writeBody(parcel, *this); } \
    bool operator==(const Name& other) const { return true FIELDS(ZTV_PARCELABLE_EQUAL); } \
    bool operator!=(const Name& other) const { return !(*this == other); }
