// Reads values back from the journal's text form (sim_values.h), so that a scripted reply is
// written the way the journal shows an answer: numbers, true/false, "quoted" strings (with the
// escapes backslash-quote, backslash-backslash, backslash-n and backslash-t), [a b c] vectors,
// structs and fixed arrays as hex bytes (fewer bytes than the size leave the rest zero), the
// results separated by commas: 0, [1 2 3], 200
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

#include "sim_values.h"

namespace tvhal_sim {

// A read position in a reply text; the first error is kept.
class TextCursor {
public:
    explicit TextCursor(const std::string& text) : mText(text) {}

    void skipSpaces() {
        while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt]))) ++mAt;
    }
    bool atEnd() {
        skipSpaces();
        return mAt == mText.size();
    }
    // Leading white space is consumed even when the character does not match, so callers can try
    // one separator after another.
    bool take(char c) {
        skipSpaces();
        if (mAt < mText.size() && mText[mAt] == c) {
            ++mAt;
            return true;
        }
        return false;
    }
    char peek() {
        skipSpaces();
        return mAt < mText.size() ? mText[mAt] : '\0';
    }
    // A run of characters up to a separator: white space, ',', ']'.
    std::string word() {
        skipSpaces();
        // The result is empty when a separator or the end comes next; parseNumber reports that as
        // an error, while parseHex takes it as zero bytes.
        const size_t start = mAt;
        while (mAt < mText.size() && !std::isspace(static_cast<unsigned char>(mText[mAt])) &&
               mText[mAt] != ',' && mText[mAt] != ']') {
            ++mAt;
        }
        return mText.substr(start, mAt - start);
    }
    // White space is skipped only before the opening quote; inside, it belongs to the string. A
    // backslash before anything other than n or t yields that character itself, which covers the
    // escaped quote and backslash. On failure *out may hold part of the text.
    bool quoted(std::string* out) {
        if (!take('"')) return fail("a \"quoted\" string expected");
        out->clear();
        while (mAt < mText.size()) {
            char c = mText[mAt++];
            if (c == '"') return true;
            if (c == '\\' && mAt < mText.size()) {
                c = mText[mAt++];
                if (c == 'n') c = '\n';
                if (c == 't') c = '\t';
            }
            *out += c;
        }
        return fail("unterminated string");
    }
    // Returns false so that a parser can report and leave in one statement. The offset is where
    // reading stopped, not where the bad word began: "12x" read as a number from the start reports
    // offset 3.
    bool fail(const std::string& what) {
        if (mError.empty()) mError = what + " at offset " + std::to_string(mAt);
        return false;
    }
    const std::string& error() const { return mError; }

private:
    // Only a reference is kept, so the text has to outlive the cursor.
    const std::string& mText;
    size_t mAt = 0;
    std::string mError;
};

// T sets the accepted range: 3000000000 is refused for int32_t, whose maximum is 2147483647, but
// fits uint32_t. Base 0 also allows 0x hex and octal. *out is written only on success.
template <class T>
bool parseNumber(TextCursor& in, T* out) {
    const std::string text = in.word();
    if (text.empty()) return in.fail("a number expected");
    if constexpr (std::is_same<T, bool>::value) {
        if (text == "true" || text == "1") return *out = true, true;
        if (text == "false" || text == "0") return *out = false, true;
        return in.fail("true or false expected, not " + text);
    } else {
        // The conversion functions set errno on overflow but do not reset it, so an older error
        // would otherwise refuse a good number. For 64-bit types errno is the only sign of
        // overflow, as the range comparison cannot fail there.
        errno = 0;
        char* end = nullptr;
        if constexpr (std::is_signed<T>::value) {
            const long long value = std::strtoll(text.c_str(), &end, 0);
            if (*end != '\0' || errno != 0 || value < std::numeric_limits<T>::min() ||
                value > std::numeric_limits<T>::max()) {
                return in.fail("not a " + std::to_string(sizeof(T) * 8) + "-bit number: " + text);
            }
            *out = static_cast<T>(value);
        } else {
            // strtoull takes "-1" as its largest value; a minus sign is refused here.
            const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
            if (text[0] == '-' || *end != '\0' || errno != 0 || value > std::numeric_limits<T>::max()) {
                return in.fail("not an unsigned " + std::to_string(sizeof(T) * 8) + "-bit number: " + text);
            }
            *out = static_cast<T>(value);
        }
        return true;
    }
}

// Bytes are stored in memory order: "0a1b" into four bytes gives 0a 1b 00 00, and on a
// little-endian machine "0100" in a uint16_t array is 1. The length check keeps the writes inside
// `size`.
inline bool parseHex(TextCursor& in, void* out, size_t size) {
    const std::string text = in.word();
    if (text.size() % 2 != 0 || text.size() > size * 2) {
        return in.fail("hex of at most " + std::to_string(size) + " bytes expected");
    }
    auto* bytes = static_cast<uint8_t*>(out);
    std::memset(bytes, 0, size);
    for (size_t i = 0; i < text.size() / 2; ++i) {
        const std::string pair = text.substr(i * 2, 2);
        char* end = nullptr;
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        // strtoul would also take a sign, reading "+f" as 15, so the first character is checked to
        // be a hex digit; a bad second character leaves *end non-null.
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0]))) {
            return in.fail("not hex: " + pair);
        }
        bytes[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// Declared without a body, so an atom that has no specialisation below fails to compile.
template <class Atom>
struct FromText;

template <class T>
struct NumberFromText {
    static bool parse(TextCursor& in, T* out) { return parseNumber(in, out); }
};
template <>
struct FromText<I32> : NumberFromText<int32_t> {};
template <>
struct FromText<U32> : NumberFromText<uint32_t> {};
template <>
struct FromText<U16> : NumberFromText<uint16_t> {};
template <>
struct FromText<U8> : NumberFromText<uint8_t> {};
template <>
struct FromText<U64> : NumberFromText<uint64_t> {};
template <>
struct FromText<Bool> : NumberFromText<bool> {};

template <class E>
struct EnumFromText {
    // The range is that of the underlying type; a number that names no enumerator is accepted,
    // which lets a reply carry unknown values.
    static bool parse(TextCursor& in, E* out) {
        std::underlying_type_t<E> value{};
        if (!parseNumber(in, &value)) return false;
        *out = static_cast<E>(value);
        return true;
    }
};
template <>
struct FromText<Source> : EnumFromText<tv_source_input_t_hidl> {};
template <>
struct FromText<Res> : EnumFromText<Result_hidl> {};
template <class E>
struct FromText<Enum<E>> : EnumFromText<E> {};

// Overwrites the object byte by byte, so T has to be plain data without pointers or owned memory.
template <class T>
struct FlatFromText {
    static bool parse(TextCursor& in, T* out) { return parseHex(in, out, sizeof(T)); }
};
template <class S>
struct FromText<Struct<S>> : FlatFromText<S> {};
template <>
struct FromText<ArrU8x2048> : FlatFromText<hidl_array<uint8_t, 2048>> {};
template <>
struct FromText<ArrU16x256> : FlatFromText<hidl_array<uint16_t, 256>> {};

template <>
struct FromText<Str> {
    static bool parse(TextCursor& in, hidl_string* out) {
        std::string text;
        if (!in.quoted(&text)) return false;
        *out = text;
        return true;
    }
};

template <class T, class ElementAtom>
struct VectorFromText {
    // Elements are separated by white space alone: in "[1, 2]" the comma makes the second word
    // empty and gives "a number expected". *out changes only after the closing bracket.
    static bool parse(TextCursor& in, hidl_vec<T>* out) {
        if (!in.take('[')) return in.fail("a [vector] expected");
        std::vector<T> elements;
        while (!in.take(']')) {
            // Without this check a missing bracket would be reported as a missing element.
            if (in.atEnd()) return in.fail("unterminated vector");
            T element{};
            if (!FromText<ElementAtom>::parse(in, &element)) return false;
            elements.push_back(std::move(element));
        }
        *out = elements;
        return true;
    }
};
template <>
struct FromText<VecU8> : VectorFromText<uint8_t, U8> {};
template <>
struct FromText<VecU16> : VectorFromText<uint16_t, U16> {};
template <>
struct FromText<VecU32> : VectorFromText<uint32_t, U32> {};
template <>
struct FromText<VecI32> : VectorFromText<int32_t, I32> {};
template <>
struct FromText<VecStr> : VectorFromText<hidl_string, Str> {};

// A whole comma-separated list into a tuple of owned values; nothing may follow the last one.
template <class L>
struct ListFromText;
template <class... A>
struct ListFromText<List<A...>> {
    using Values = std::tuple<OwnedOf<A>...>;

    // `error` may be null, as when Answer::results reads a reply that was checked when it was
    // scripted. On failure *out may be partly filled, so callers should drop it.
    static bool parse(const std::string& text, Values* out, std::string* error) {
        TextCursor in(text);
        const bool ok = parseEach(in, out, std::index_sequence_for<A...>{}) &&
                        (in.atEnd() || in.fail("too many results"));
        if (!ok && error != nullptr) {
            *error = in.error() + " (" + std::to_string(sizeof...(A)) + " result(s) expected)";
        }
        return ok;
    }

private:
    template <size_t... I>
    static bool parseEach(TextCursor& in, Values* out, std::index_sequence<I...>) {
        // The fold runs from left to right, and once `ok` is false the remaining results are not
        // read. For "0 1" with two numbers expected, the missing comma is reported at offset 2.
        bool ok = true;
        ((ok = ok && (I == 0 || in.take(',') || in.fail("',' expected")) &&
               FromText<A>::parse(in, &std::get<I>(*out))),
         ...);
        return ok;
    }
};

}  // namespace tvhal_sim
