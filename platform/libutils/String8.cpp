// String8 operations that need more than the inline std::string forms.
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/Unicode.h>

#include "StringEdit.h"

#include <cctype>
#include <cstdio>

namespace android {

// Keeps bytes in a std::string and builds them from UTF-16, raw characters or printf-style
// formats. Raw assignment and appending go through string_edit, while the formatting calls all end
// in appendFormatV, which extends the existing text. Positions and lengths are in bytes, not
// characters.
String8::String8(const String16& s) : mString(utf16ToUtf8(s.c_str(), s.size())) {}
String8::String8(const char16_t* s) : String8(s, s != nullptr ? strlen16(s) : 0) {}
String8::String8(const char16_t* s, size_t length)
    : mString(s != nullptr ? utf16ToUtf8(s, length) : std::string()) {}

String8 String8::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    String8 result = formatV(fmt, args);
    va_end(args);
    return result;
}

String8 String8::formatV(const char* fmt, va_list args) {
    String8 result;
    // The status is dropped here, so a format that cannot be measured yields an empty string.
    result.appendFormatV(fmt, args);
    return result;
}

status_t String8::setTo(const char* other) {
    return string_edit::assign(&mString, other, string_edit::length(other));
}

status_t String8::setTo(const char* other, size_t length) {
    return string_edit::assign(&mString, other, length);
}

status_t String8::append(const String8& other) {
    mString += other.mString;
    return OK;
}

status_t String8::append(const char* other) {
    return string_edit::append(&mString, other, string_edit::length(other));
}

status_t String8::append(const char* other, size_t length) {
    return string_edit::append(&mString, other, length);
}

status_t String8::appendFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    status_t rc = appendFormatV(fmt, args);
    va_end(args);
    return rc;
}

status_t String8::appendFormatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // This pass only measures, and it uses a copy because vsnprintf consumes its va_list and args
    // is needed again below.
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return UNKNOWN_ERROR;
    const size_t old = mString.size();
    // The extra byte is room for the terminator vsnprintf writes, trimmed off afterwards. With 3
    // old bytes and n = 5, the size goes to 9, then to 8.
    mString.resize(old + static_cast<size_t>(n) + 1);
    vsnprintf(&mString[old], static_cast<size_t>(n) + 1, fmt, args);
    mString.resize(old + static_cast<size_t>(n));
    return OK;
}

ssize_t String8::find(const char* other, size_t start) const {
    if (other == nullptr || start > mString.size()) return -1;
    size_t pos = mString.find(other, start);
    return pos == std::string::npos ? -1 : static_cast<ssize_t>(pos);
}

bool String8::startsWith(const char* prefix) const {
    return prefix != nullptr && mString.compare(0, strlen(prefix), prefix) == 0;
}

bool String8::endsWith(const char* suffix) const {
    if (suffix == nullptr) return false;
    const size_t n = strlen(suffix);
    // The length test must come first, or size() - n would wrap around for a suffix longer than
    // the string.
    return n <= mString.size() && mString.compare(mString.size() - n, n, suffix) == 0;
}

bool String8::removeAll(const char* other) {
    // An empty pattern matches at 0 and erases nothing, so the loop below would never end.
    if (other == nullptr || other[0] == '\0') return true;
    const size_t n = strlen(other);
    // Each search restarts at the beginning, so matches formed by an erase go too: removing "ab"
    // from "aabb" leaves "ab", then nothing.
    size_t pos;
    while ((pos = mString.find(other)) != std::string::npos) mString.erase(pos, n);
    return true;
}

void String8::toLower() {
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, which bytes from 0x80 up can be where char is signed.
    for (char& c : mString) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
}

void String8::toUpper() {
    for (char& c : mString) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
}

}  // namespace android
