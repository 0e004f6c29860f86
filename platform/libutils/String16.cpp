// String16 construction from UTF-8 and the few searches its users need.
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/Unicode.h>

#include "StringEdit.h"

#include <cstring>

namespace android {

// Holds UTF-16 text in a std::u16string and converts at the edges: UTF-8 input goes through
// utf8ToUtf16, and streaming goes back out through String8. The constructors turn a null pointer
// into an empty string, whereas setTo and append hand raw pointers to string_edit, which refuses
// null. Searches count UTF-16 units, so a character above U+FFFF takes two positions.
String16::String16(const char* utf8)
    : mString(utf8 != nullptr ? utf8ToUtf16(utf8, strlen(utf8)) : std::u16string()) {}
String16::String16(const char* utf8, size_t length)
    : mString(utf8 != nullptr ? utf8ToUtf16(utf8, length) : std::u16string()) {}
String16::String16(const String8& utf8) : mString(utf8ToUtf16(utf8.c_str(), utf8.size())) {}
String16::String16(const char16_t* s) : mString(s != nullptr ? s : u"") {}
String16::String16(const char16_t* s, size_t length)
    : mString(s != nullptr ? std::u16string(s, length) : std::u16string()) {}

status_t String16::setTo(const String16& other) {
    mString = other.mString;
    return OK;
}

status_t String16::setTo(const char16_t* other) {
    return string_edit::assign(&mString, other, string_edit::length(other));
}

status_t String16::setTo(const char16_t* other, size_t length) {
    return string_edit::assign(&mString, other, length);
}

status_t String16::append(const String16& other) {
    mString += other.mString;
    return OK;
}

status_t String16::append(const char16_t* other, size_t length) {
    return string_edit::append(&mString, other, length);
}

bool String16::startsWith(const String16& prefix) const {
    // If this string is shorter than the prefix, compare sees only the units that exist and gives
    // a nonzero result, so no length check is needed.
    return mString.compare(0, prefix.size(), prefix.mString) == 0;
}

bool String16::startsWith(const char16_t* prefix) const {
    return prefix != nullptr && startsWith(String16(prefix));
}

bool String16::contains(const char16_t* other) const {
    return other != nullptr && mString.find(other) != std::u16string::npos;
}

ssize_t String16::findFirst(char16_t c, size_t start) const {
    // A start past the end is allowed: find then gives npos, which becomes -1.
    size_t pos = mString.find(c, start);
    return pos == std::u16string::npos ? -1 : static_cast<ssize_t>(pos);
}

std::ostream& operator<<(std::ostream& os, const String16& s) {
    return os << String8(s).c_str();
}

}  // namespace android
