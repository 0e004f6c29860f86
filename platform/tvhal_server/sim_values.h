// Deterministic values for every wire atom of the TV HAL package, and their text form.
// The simulated server answers with values made from the operation's code and the result's
// position, so that a result that went to the wrong code or the wrong place shows; the tests make
// their arguments the same way and compare the text of what was sent, received and journaled.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <string>

#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.h>

namespace tvhal_sim {

using namespace ::vendor::quorvel::hardware::tvhalserver::V1_0;
using ::android::sp;
using ::android::hardware::hidl_array;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;

// Owned storage for an atom's value (what a Param refers to).
template <class Atom>
using OwnedOf = std::decay_t<ParamOf<Atom>>;

// A byte that depends on the code, the position and the index inside the value.
inline uint8_t patternByte(uint32_t code, size_t position, size_t index) {
    return static_cast<uint8_t>(code * 7 + position * 13 + index);
}

// Vectors are 0 to 4 elements long, so that some operations carry empty ones.
inline size_t patternLength(uint32_t code, size_t position) {
    return (code + position) % 5;
}

template <class Atom>
struct Make;

#define TVHAL_SIM_MAKE_SCALAR(atom, expression)                         \
    template <>                                                         \
    struct Make<atom> {                                                 \
        static OwnedOf<atom> value(uint32_t code, size_t position) {    \
            return expression;                                          \
        }                                                               \
    };
TVHAL_SIM_MAKE_SCALAR(I32, static_cast<int32_t>(code * 100 + position))
// Top bits set: unsigned values must not come back sign-extended.
TVHAL_SIM_MAKE_SCALAR(U32, static_cast<uint32_t>(0x80000000u | (code * 100 + position)))
TVHAL_SIM_MAKE_SCALAR(U16, static_cast<uint16_t>(0x8000u | (code + position)))
TVHAL_SIM_MAKE_SCALAR(U8, static_cast<uint8_t>(0x80u | ((code + position) & 0x7f)))
TVHAL_SIM_MAKE_SCALAR(U64, (uint64_t{1} << 40) + code * 100 + position)
TVHAL_SIM_MAKE_SCALAR(Bool, (code + position) % 2 == 1)
TVHAL_SIM_MAKE_SCALAR(Source, static_cast<tv_source_input_t_hidl>(-static_cast<int32_t>(code + position)))
TVHAL_SIM_MAKE_SCALAR(Res, Result_hidl::SUCCESS)
#undef TVHAL_SIM_MAKE_SCALAR

template <class E>
struct Make<Enum<E>> {
    static E value(uint32_t code, size_t position) {
        return static_cast<E>(0x80000000u | (code * 100 + position));
    }
};

template <class T>
T patterned(uint32_t code, size_t position) {
    T value;
    auto* bytes = reinterpret_cast<uint8_t*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = patternByte(code, position, i);
    return value;
}

template <class S>
struct Make<Struct<S>> {
    static S value(uint32_t code, size_t position) { return patterned<S>(code, position); }
};
template <>
struct Make<ArrU8x2048> {
    static hidl_array<uint8_t, 2048> value(uint32_t code, size_t position) {
        return patterned<hidl_array<uint8_t, 2048>>(code, position);
    }
};
template <>
struct Make<ArrU16x256> {
    static hidl_array<uint16_t, 256> value(uint32_t code, size_t position) {
        return patterned<hidl_array<uint16_t, 256>>(code, position);
    }
};

inline hidl_string patternString(uint32_t code, size_t position, size_t index) {
    return hidl_string("v" + std::to_string(code) + "." + std::to_string(position) + "." +
                       std::to_string(index));
}

template <>
struct Make<Str> {
    static hidl_string value(uint32_t code, size_t position) {
        return patternString(code, position, 0);
    }
};

template <class T, class ElementAtom>
struct MakeVector {
    static hidl_vec<T> value(uint32_t code, size_t position) {
        hidl_vec<T> vector(patternLength(code, position));
        for (size_t i = 0; i < vector.size(); ++i) {
            vector[i] = Make<ElementAtom>::value(code, position * 10 + i);
        }
        return vector;
    }
};
template <>
struct Make<VecU8> : MakeVector<uint8_t, U8> {};
template <>
struct Make<VecU16> : MakeVector<uint16_t, U16> {};
template <>
struct Make<VecU32> : MakeVector<uint32_t, U32> {};
template <>
struct Make<VecI32> : MakeVector<int32_t, I32> {};
template <>
struct Make<VecStr> {
    static hidl_vec<hidl_string> value(uint32_t code, size_t position) {
        hidl_vec<hidl_string> vector(patternLength(code, position));
        for (size_t i = 0; i < vector.size(); ++i) vector[i] = patternString(code, position, i);
        return vector;
    }
};
// Memory and interfaces have no pattern: an empty block and a null interface.
template <>
struct Make<Mem> {
    static hidl_memory value(uint32_t, size_t) { return hidl_memory(); }
};
template <>
struct Make<Callback> {
    static sp<ITvhalCallback> value(uint32_t, size_t) { return nullptr; }
};
template <>
struct Make<AudioCallback> {
    static sp<ITvhalAudioCallback> value(uint32_t, size_t) { return nullptr; }
};

// ---- Text form, for the journal and for comparing what crossed ----

inline std::string hexBytes(const void* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

template <class Atom>
struct Text;

template <class T>
struct NumberText {
    static std::string of(T value) {
        if constexpr (std::is_same<T, bool>::value) {
            return value ? "true" : "false";
        } else if constexpr (std::is_enum<T>::value) {
            return std::to_string(static_cast<std::underlying_type_t<T>>(value));
        } else {
            return std::to_string(value);
        }
    }
};
template <>
struct Text<I32> : NumberText<int32_t> {};
template <>
struct Text<U32> : NumberText<uint32_t> {};
template <>
struct Text<U16> : NumberText<uint16_t> {};
template <>
struct Text<U8> : NumberText<uint8_t> {};
template <>
struct Text<U64> : NumberText<uint64_t> {};
template <>
struct Text<Bool> : NumberText<bool> {};
template <>
struct Text<Source> : NumberText<tv_source_input_t_hidl> {};
template <>
struct Text<Res> : NumberText<Result_hidl> {};
template <class E>
struct Text<Enum<E>> : NumberText<E> {};

template <class T>
struct FlatText {
    static std::string of(const T& value) { return hexBytes(&value, sizeof(T)); }
};
template <class S>
struct Text<Struct<S>> : FlatText<S> {};
template <>
struct Text<ArrU8x2048> : FlatText<hidl_array<uint8_t, 2048>> {};
template <>
struct Text<ArrU16x256> : FlatText<hidl_array<uint16_t, 256>> {};

inline std::string quoted(const hidl_string& value) {
    std::string text = "\"";
    for (char c : std::string(value)) {
        if (c == '"' || c == '\\') text += '\\';
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else {
            text += c;
        }
    }
    return text + "\"";
}
template <>
struct Text<Str> {
    static std::string of(const hidl_string& value) { return quoted(value); }
};

template <class T, class ElementAtom>
struct VectorText {
    static std::string of(const hidl_vec<T>& value) {
        std::string text = "[";
        for (size_t i = 0; i < value.size(); ++i) {
            if (i) text += " ";
            text += Text<ElementAtom>::of(value[i]);
        }
        return text + "]";
    }
};
template <>
struct Text<VecU8> : VectorText<uint8_t, U8> {};
template <>
struct Text<VecU16> : VectorText<uint16_t, U16> {};
template <>
struct Text<VecU32> : VectorText<uint32_t, U32> {};
template <>
struct Text<VecI32> : VectorText<int32_t, I32> {};
template <>
struct Text<VecStr> : VectorText<hidl_string, Str> {};

template <>
struct Text<Mem> {
    static std::string of(const hidl_memory& value) {
        return "memory(" + std::string(value.name()) + "," + std::to_string(value.size()) + ")";
    }
};
template <class I>
struct InterfaceText {
    static std::string of(const sp<I>& value) { return value == nullptr ? "null" : "interface"; }
};
template <>
struct Text<Callback> : InterfaceText<ITvhalCallback> {};
template <>
struct Text<AudioCallback> : InterfaceText<ITvhalAudioCallback> {};

// The text of a whole list of values, comma separated.
template <class L>
struct ListText;
template <class... A>
struct ListText<List<A...>> {
    static std::string of(ParamOf<A>... values) {
        std::string text;
        ((text += (text.empty() ? "" : ", ") + Text<A>::of(values)), ...);
        return text;
    }
};

// The int32 or bool answer of a value operation without state: a digest of the code and the
// argument text, so that a changed argument or argument order changes the answer.
inline uint32_t digest(uint32_t code, const std::string& arguments) {
    uint32_t hash = 2166136261u ^ code;
    for (unsigned char c : arguments) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace tvhal_sim
