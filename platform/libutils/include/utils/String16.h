// String16: a UTF-16 string value, built from and convertible to UTF-8.
#pragma once

#include <utils/Errors.h>

#include <functional>
#include <ostream>
#include <string>

namespace android {

// Wraps a std::u16string as a value type, so each object owns its text and copies are independent.
// Constructors accept UTF-8 or UTF-16 input; accessors, comparisons and += work directly on the
// wrapped string, while setTo() and append() report a status_t. A hash specialization after the
// class lets the type serve as a key in unordered containers.
class String8;

class String16 {
public:
    String16() = default;
    explicit String16(const char* utf8);
    String16(const char* utf8, size_t length);
    explicit String16(const String8& utf8);
    explicit String16(const char16_t* s);
    String16(const char16_t* s, size_t length);
    // Taken by value and moved, so a caller that passes a temporary hands over its buffer without
    // a second copy.
    explicit String16(std::u16string s) : mString(std::move(s)) {}

    // Points into this object's own buffer, so it must not be used after the string is changed or
    // destroyed.
    const char16_t* c_str() const { return mString.c_str(); }
    const char16_t* string() const { return mString.c_str(); }
    // Length in UTF-16 code units.
    size_t size() const { return mString.size(); }
    size_t length() const { return mString.size(); }
    bool isEmpty() const { return mString.empty(); }
    bool empty() const { return mString.empty(); }
    operator const char16_t*() const { return mString.c_str(); }  // NOLINT
    const std::u16string& str() const { return mString; }

    status_t setTo(const String16& other);
    status_t setTo(const char16_t* other);
    status_t setTo(const char16_t* other, size_t length);
    status_t append(const String16& other);
    status_t append(const char16_t* other, size_t length);
    String16& operator+=(const String16& other) {
        mString += other.mString;
        return *this;
    }

    bool startsWith(const String16& prefix) const;
    bool startsWith(const char16_t* prefix) const;
    bool contains(const char16_t* other) const;
    // Index of the first occurrence of `c` at or after `start`, or -1.
    ssize_t findFirst(char16_t c, size_t start = 0) const;

    // Orders by code unit, not by code point or locale: the surrogate pair D83D DE00 sorts before
    // the single unit FF5E.
    int compare(const String16& other) const { return mString.compare(other.mString); }
    bool operator==(const String16& o) const { return mString == o.mString; }
    bool operator!=(const String16& o) const { return mString != o.mString; }
    bool operator<(const String16& o) const { return mString < o.mString; }
    bool operator<=(const String16& o) const { return mString <= o.mString; }
    bool operator>(const String16& o) const { return mString > o.mString; }
    bool operator>=(const String16& o) const { return mString >= o.mString; }

private:
    std::u16string mString;
};

// Prints the UTF-8 form.
std::ostream& operator<<(std::ostream& os, const String16& s);

}  // namespace android

template <>
struct std::hash<android::String16> {
    size_t operator()(const android::String16& s) const {
        // Hashes the same contents that operator== compares, so equal strings give equal hashes.
        return std::hash<std::u16string>()(s.str());
    }
};
