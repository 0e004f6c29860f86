// The wire atoms of the package: one tag type per way a value can travel. The operation tables
// name their argument and result types with these tags; the marshalling templates are
// written once per tag, so every operation's shape comes from its table row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <vendor/quorvel/hardware/tvhalserver/1.0/types.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {
// Inline, so that the table rows name the tags unqualified.
inline namespace atom {

struct I32 {};            // int32
struct U32 {};            // uint32
struct U16 {};            // uint16
struct U8 {};             // uint8
struct U64 {};            // uint64
struct Bool {};           // bool
struct Source {};         // tv_source_input_t_hidl, the one enum that travels signed
struct Res {};            // Result_hidl
template <class E>
struct Enum {};           // any other package enum: its 32-bit value as uint32
template <class S>
struct Struct {};         // a flat package struct: one buffer of its exact size
struct Str {};            // string: 16-byte header, characters as its child
struct VecU8 {};          // vector of scalars: 16-byte header, elements as its child
struct VecU16 {};
struct VecU32 {};
struct VecI32 {};
struct VecStr {};         // vector of strings: as a vector, plus one child per string
struct ArrU8x2048 {};     // fixed arrays: one buffer of the whole array
struct ArrU16x256 {};
struct Mem {};            // shared memory: 40-byte header, then the embedded memory writer
struct Callback {};       // ITvhalCallback as a strong binder, null allowed
struct AudioCallback {};  // ITvhalAudioCallback as a strong binder, null allowed

template <class... A>
struct List {
    static constexpr size_t kSize = sizeof...(A);
};

template <class L>
struct Front {
    using type = void;
};
template <class A, class... Rest>
struct Front<List<A, Rest...>> {
    using type = A;
};

// The name a type has in the package's definition text.
template <class T>
struct TypeName;
#define TVHAL_TYPE_NAME(type, ...)                        \
    template <>                                           \
    struct TypeName<type> {                               \
        static constexpr const char* kValue = #type;      \
    };
TVHAL_ENUM_TYPES(TVHAL_TYPE_NAME)
TVHAL_STRUCT_TYPES(TVHAL_TYPE_NAME)
#undef TVHAL_TYPE_NAME

template <class Atom>
struct HalName;
#define TVHAL_HAL_NAME(tag, text)                         \
    template <>                                           \
    struct HalName<tag> {                                 \
        static constexpr const char* kValue = text;       \
    };
TVHAL_HAL_NAME(I32, "int32_t")
TVHAL_HAL_NAME(U32, "uint32_t")
TVHAL_HAL_NAME(U16, "uint16_t")
TVHAL_HAL_NAME(U8, "uint8_t")
TVHAL_HAL_NAME(U64, "uint64_t")
TVHAL_HAL_NAME(Bool, "bool")
TVHAL_HAL_NAME(Source, "tv_source_input_t_hidl")
TVHAL_HAL_NAME(Res, "Result_hidl")
TVHAL_HAL_NAME(Str, "string")
TVHAL_HAL_NAME(VecU8, "vec<uint8_t>")
TVHAL_HAL_NAME(VecU16, "vec<uint16_t>")
TVHAL_HAL_NAME(VecU32, "vec<uint32_t>")
TVHAL_HAL_NAME(VecI32, "vec<int32_t>")
TVHAL_HAL_NAME(VecStr, "vec<string>")
TVHAL_HAL_NAME(ArrU8x2048, "uint8_t[2048]")
TVHAL_HAL_NAME(ArrU16x256, "uint16_t[256]")
TVHAL_HAL_NAME(Mem, "memory")
TVHAL_HAL_NAME(Callback, "ITvhalCallback")
TVHAL_HAL_NAME(AudioCallback, "ITvhalAudioCallback")
#undef TVHAL_HAL_NAME
template <class E>
struct HalName<Enum<E>> {
    static constexpr const char* kValue = TypeName<E>::kValue;
};
template <class S>
struct HalName<Struct<S>> {
    static constexpr const char* kValue = TypeName<S>::kValue;
};

// Interfaces travel as binders; sending one starts the process's binder thread pool.
template <class Atom>
struct IsInterface : std::false_type {};
template <>
struct IsInterface<Callback> : std::true_type {};
template <>
struct IsInterface<AudioCallback> : std::true_type {};

template <class L>
struct HasInterface;
template <class... A>
struct HasInterface<List<A...>> : std::bool_constant<(IsInterface<A>::value || ...)> {};

// How an operation hands back its results; Oneway sends and reads nothing back.
enum class ResultKind { Void, Int32, Bool, Callback, Oneway };

}  // namespace atom
}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
