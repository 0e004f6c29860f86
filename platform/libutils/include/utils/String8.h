// String8: an 8-bit (UTF-8) string value.
#pragma once

#include <utils/Errors.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace android {

// Wraps a std::string of bytes as a value type that converts implicitly from and to const char*,
// so it can stand in for C strings in calls. Sizes and indices count bytes, not characters.
// Comparisons, accessors and += between two objects work straight on the wrapped string, and a
// hash specialization after the class matches its equality.
class String16;

class String8 {
public:
    String8() = default;
    // A null pointer gives an empty string, because std::string must not be built from null.
    String8(const char* s) : mString(s != nullptr ? s : "") {}  // NOLINT(google-explicit-constructor)
    // Null also forces the length to 0: for (nullptr, 5), copying 5 bytes from "" would read past
    // its terminator. Otherwise exactly `length` bytes are taken, NUL bytes included.
    String8(const char* s, size_t length) : mString(s != nullptr ? s : "", s != nullptr ? length : 0) {}
    explicit String8(std::string_view s) : mString(s) {}
    explicit String8(const String16& s);
    explicit String8(const char16_t* s);
    String8(const char16_t* s, size_t length);

    // As a static function it has no hidden `this`, so the format is argument 1 and its values
    // start at 2.
    static String8 format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static String8 formatV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

    const char* c_str() const { return mString.c_str(); }
    const char* string() const { return mString.c_str(); }
    size_t size() const { return mString.size(); }
    size_t length() const { return mString.size(); }
    size_t bytes() const { return mString.size(); }
    bool isEmpty() const { return mString.empty(); }
    bool empty() const { return mString.empty(); }
    operator const char*() const { return mString.c_str(); }  // NOLINT(google-explicit-constructor)
    explicit operator std::string_view() const { return mString; }
    const std::string& str() const { return mString; }

    void clear() { mString.clear(); }
    void setTo(const String8& other) { mString = other.mString; }
    status_t setTo(const char* other);
    status_t setTo(const char* other, size_t length);
    status_t append(const String8& other);
    status_t append(const char* other);
    status_t append(const char* other, size_t length);
    // The hidden `this` counts as argument 1 here, which moves the format to 2 and the values to
    // 3.
    status_t appendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    status_t appendFormatV(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));

    String8& operator+=(const String8& other) {
        mString += other.mString;
        return *this;
    }
    String8& operator+=(const char* other) {
        // The status from append() is dropped; callers that need it should call append()
        // themselves.
        append(other);
        return *this;
    }
    // The joined std::string reaches the string_view constructor, which keeps the full length even
    // with NUL bytes inside.
    String8 operator+(const String8& other) const { return String8(mString + other.mString); }

    // Byte index of the first occurrence at or after `start`, or -1.
    ssize_t find(const char* other, size_t start = 0) const;
    // A match at byte 0 counts as found, hence >= 0 and not > 0.
    bool contains(const char* other) const { return find(other) >= 0; }
    bool startsWith(const char* prefix) const;
    bool endsWith(const char* suffix) const;
    bool removeAll(const char* other);
    void toLower();
    void toUpper();

    int compare(const String8& other) const { return mString.compare(other.mString); }
    bool operator==(const String8& o) const { return mString == o.mString; }
    bool operator!=(const String8& o) const { return mString != o.mString; }
    bool operator<(const String8& o) const { return mString < o.mString; }
    bool operator<=(const String8& o) const { return mString <= o.mString; }
    bool operator>(const String8& o) const { return mString > o.mString; }
    bool operator>=(const String8& o) const { return mString >= o.mString; }
    // Null equals no string, not even an empty one. The null test must come first, since comparing
    // a std::string with null is undefined.
    bool operator==(const char* o) const { return o != nullptr && mString == o; }
    bool operator!=(const char* o) const { return !(*this == o); }

private:
    std::string mString;
};

inline std::ostream& operator<<(std::ostream& os, const String8& s) {
    return os << s.c_str();
}

}  // namespace android

template <>
struct std::hash<android::String8> {
    size_t operator()(const android::String8& s) const { return std::hash<std::string>()(s.str()); }
};
