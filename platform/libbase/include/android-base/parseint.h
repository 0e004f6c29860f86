// Strict integer parsing: the whole string must be a number in range. On failure errno is
// EINVAL (not a number) or ERANGE (out of range).
#pragma once

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace android::base {

// Turns text into an integer of the caller's type in one pass: pick the base from the prefix, let
// the C library convert at 64-bit width, then refuse leftovers and values outside the bounds. The
// std::string overloads pass their buffer to the pointer ones, which hold the logic. `out` is
// written on success and keeps its old value on failure; a null `out` just validates.
template <typename T>
bool ParseUint(const char* s, T* out, T max = std::numeric_limits<T>::max()) {
    static_assert(std::is_unsigned_v<T>, "ParseUint is for unsigned types");
    while (*s == ' ' || *s == '\t') ++s;
    // strtoull would accept a minus sign and wrap the value, so "-1" is refused before it gets
    // there.
    if (*s == '-') {
        errno = EINVAL;
        return false;
    }
    // Base 10 is forced without 0x, so "010" gives 10 and is not read as octal.
    const int base = (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) ? 16 : 10;
    errno = 0;
    char* end = nullptr;
    const unsigned long long result = strtoull(s, &end, base);
    if (errno != 0) return false;
    if (end == s || *end != '\0') {
        errno = EINVAL;
        return false;
    }
    if (result > max) {
        errno = ERANGE;
        return false;
    }
    if (out != nullptr) *out = static_cast<T>(result);
    return true;
}

template <typename T>
bool ParseUint(const std::string& s, T* out, T max = std::numeric_limits<T>::max()) {
    return ParseUint(s.c_str(), out, max);
}

template <typename T>
bool ParseInt(const char* s, T* out, T min = std::numeric_limits<T>::min(),
              T max = std::numeric_limits<T>::max()) {
    static_assert(std::is_signed_v<T>, "ParseInt is for signed types");
    while (*s == ' ' || *s == '\t') ++s;
    const char* digits = (*s == '-' || *s == '+') ? s + 1 : s;
    // The prefix is looked for after the sign, so "-0x10" is read in base 16 and gives -16.
    const int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
    errno = 0;
    char* end = nullptr;
    const long long result = strtoll(s, &end, base);
    if (errno != 0) return false;
    if (end == s || *end != '\0') {
        errno = EINVAL;
        return false;
    }
    if (result < min || result > max) {
        errno = ERANGE;
        return false;
    }
    if (out != nullptr) *out = static_cast<T>(result);
    return true;
}

template <typename T>
bool ParseInt(const std::string& s, T* out, T min = std::numeric_limits<T>::min(),
              T max = std::numeric_limits<T>::max()) {
    return ParseInt(s.c_str(), out, min, max);
}

}  // namespace android::base
