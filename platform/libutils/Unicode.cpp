// UTF-8 <-> UTF-16 conversion. Malformed sequences (overlong forms, surrogates encoded in UTF-8,
// lone surrogates in UTF-16, truncated sequences) each become one U+FFFD.
#include <utils/Unicode.h>

#include <cstdint>

namespace android {

namespace {

// Converts between UTF-8 and UTF-16 one code point at a time, replacing malformed input instead of
// failing. Lengths are explicit, so embedded zeros are converted like other characters.
constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one code point starting at s[*i] and advances *i past it.
char32_t decodeUtf8(const unsigned char* s, size_t length, size_t* i) {
    const unsigned char lead = s[*i];
    size_t extra;
    char32_t cp;
    char32_t minimum;
    if (lead < 0x80) {
        ++*i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++*i;
        return kReplacement;
    }
    size_t j = *i + 1;
    for (size_t k = 0; k < extra; ++k, ++j) {
        // The offending byte is not consumed, so decoding resumes on it: C3 41 gives U+FFFD and
        // then "A".
        if (j >= length || (s[j] & 0xC0) != 0x80) {
            *i = j;
            return kReplacement;
        }
        cp = (cp << 6) | (s[j] & 0x3F);
    }
    *i = j;
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form must
    // reach.
    if (cp < minimum || cp > 0x10FFFF || isSurrogate(cp)) return kReplacement;
    return cp;
}

// Callers pass no surrogates and nothing above 0x10FFFF, so four bytes are enough. U+00E9, for
// example, becomes C3 A9.
void appendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string utf8ToUtf16(const char* utf8, size_t length) {
    std::u16string out;
    // Enough for the whole result, since no UTF-8 sequence yields more units than it has bytes.
    out.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    while (i < length) {
        char32_t cp = decodeUtf8(s, length, &i);
        if (cp >= 0x10000) {
            // Surrogates carry the 20 bits left after this subtraction: U+1F600 leaves 0xF600,
            // giving D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* utf16, size_t length) {
    std::string out;
    // Only a starting size: a single unit can need three bytes, so the string may still grow.
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t cp = utf16[i];
        // The bounds test precedes the read of the next unit, so a high surrogate at the end
        // counts as lone.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            // Steps over the low half, which would otherwise be read again as a lone surrogate.
            ++i;
        } else if (isSurrogate(cp)) {
            cp = kReplacement;
        }
        appendUtf8(&out, cp);
    }
    return out;
}

// The pointer must not be null; the String8 constructor checks before calling.
size_t strlen16(const char16_t* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

}  // namespace android
