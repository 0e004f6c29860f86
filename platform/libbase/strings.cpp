// String helpers.
#include <android-base/stringprintf.h>
#include <android-base/strings.h>

#include <cctype>
#include <cstdio>

namespace android::base {

// Small helpers on strings, with the printf family at the end: StringPrintf and StringAppendF only
// collect their arguments, and StringAppendV measures, grows the target and formats.
std::vector<std::string> Split(const std::string& s, const std::string& delimiters) {
    std::vector<std::string> result;
    size_t base = 0;
    size_t found;
    while ((found = s.find_first_of(delimiters, base)) != std::string::npos) {
        result.push_back(s.substr(base, found - base));
        base = found + 1;
    }
    // The rest after the last delimiter is added even when empty, so "" gives one field and "a,"
    // gives two.
    result.push_back(s.substr(base));
    return result;
}

std::string Trim(std::string_view s) {
    size_t start = 0;
    size_t end = s.size();
    while (start < end && isspace(static_cast<unsigned char>(s[start]))) ++start;
    while (end > start && isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return std::string(s.substr(start, end - start));
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr stops at the end of `s`, so a shorter `s` simply compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

bool StartsWith(std::string_view s, char prefix) {
    return !s.empty() && s.front() == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap for a longer suffix and substr
    // would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool EndsWith(std::string_view s, char suffix) {
    return !s.empty() && s.back() == suffix;
}

bool EqualsIgnoreCase(std::string_view lhs, std::string_view rhs) {
    if (lhs.size() != rhs.size()) return false;
    for (size_t i = 0; i < lhs.size(); ++i) {
        // The casts matter: tolower is undefined for negative char values other than EOF.
        if (tolower(static_cast<unsigned char>(lhs[i])) != tolower(static_cast<unsigned char>(rhs[i]))) {
            return false;
        }
    }
    return true;
}

void StringAppendV(std::string* dst, const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    // Measuring uses up the copy, which leaves `ap` intact for the real formatting.
    const int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return;
    const size_t old = dst->size();
    // One byte extra for the NUL that vsnprintf writes; the last resize drops it again.
    dst->resize(old + static_cast<size_t>(n) + 1);
    vsnprintf(&(*dst)[old], static_cast<size_t>(n) + 1, fmt, ap);
    dst->resize(old + static_cast<size_t>(n));
}

void StringAppendF(std::string* dst, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    StringAppendV(dst, fmt, ap);
    va_end(ap);
}

std::string StringPrintf(const char* fmt, ...) {
    std::string result;
    va_list ap;
    va_start(ap, fmt);
    StringAppendV(&result, fmt, ap);
    va_end(ap);
    return result;
}

}  // namespace android::base
