// Assignment and appending from raw characters, shared by String8 and String16: a null source
// is refused with BAD_VALUE and leaves the string as it was.
#pragma once

#include <utils/Errors.h>

#include <string>

namespace android::string_edit {

template <class Char>
status_t assign(std::basic_string<Char>* s, const Char* chars, size_t length) {
    if (chars == nullptr) return BAD_VALUE;
    s->assign(chars, length);
    return OK;
}

template <class Char>
status_t append(std::basic_string<Char>* s, const Char* chars, size_t length) {
    if (chars == nullptr) return BAD_VALUE;
    s->append(chars, length);
    return OK;
}

template <class Char>
size_t length(const Char* chars) {
    return chars != nullptr ? std::char_traits<Char>::length(chars) : 0;
}

}  // namespace android::string_edit
