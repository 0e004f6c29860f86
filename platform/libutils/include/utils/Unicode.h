// UTF-8 <-> UTF-16 conversion used by String8 and String16. Invalid input becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>

namespace android {

std::u16string utf8ToUtf16(const char* utf8, size_t length);
std::string utf16ToUtf8(const char16_t* utf16, size_t length);

// Length of a NUL-terminated UTF-16 string.
size_t strlen16(const char16_t* s);

}  // namespace android
