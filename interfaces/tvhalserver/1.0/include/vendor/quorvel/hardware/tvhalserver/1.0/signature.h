// Turns a table row into C++ signatures: parameter lists with numbered names (a1, a2, ...), the
// result callback type of a callback-style operation, and the Return type of each result kind.
// The interface classes, proxies, stubs and wrappers all declare their methods through these, so
// a row is the only place an operation's shape is written.
#pragma once

#include <functional>

#include <hidl/Status.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/operations.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/wire.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

template <class Results>
struct ResultCallbackOf;
template <class... R>
struct ResultCallbackOf<List<R...>> {
    using type = std::function<void(ParamOf<R>...)>;
};

template <ResultKind K>
struct ReturnOf {
    using type = ::android::hardware::Return<void>;
};
template <>
struct ReturnOf<ResultKind::Int32> {
    using type = ::android::hardware::Return<int32_t>;
};
template <>
struct ReturnOf<ResultKind::Bool> {
    using type = ::android::hardware::Return<bool>;
};

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor

#define TVHAL_CALL_MACRO(macro, ...) macro(__VA_ARGS__)

// Parameter declarations of an argument list: TVHAL_PARAMS_<count>(atoms...).
#define TVHAL_PARAMS_0()
#define TVHAL_PARAMS_1(A1) ParamOf<A1> a1
#define TVHAL_PARAMS_2(A1, A2) TVHAL_PARAMS_1(A1), ParamOf<A2> a2
#define TVHAL_PARAMS_3(A1, A2, A3) TVHAL_PARAMS_2(A1, A2), ParamOf<A3> a3
#define TVHAL_PARAMS_4(A1, A2, A3, A4) TVHAL_PARAMS_3(A1, A2, A3), ParamOf<A4> a4
#define TVHAL_PARAMS_5(A1, A2, A3, A4, A5) TVHAL_PARAMS_4(A1, A2, A3, A4), ParamOf<A5> a5
#define TVHAL_PARAMS_6(A1, A2, A3, A4, A5, A6) TVHAL_PARAMS_5(A1, A2, A3, A4, A5), ParamOf<A6> a6

// The same, followed by the result callback parameter.
#define TVHAL_PARAMS_CB_0(cb, ...) cb _hidl_cb
#define TVHAL_PARAMS_CB_1(cb, ...) TVHAL_PARAMS_1(__VA_ARGS__), cb _hidl_cb
#define TVHAL_PARAMS_CB_2(cb, ...) TVHAL_PARAMS_2(__VA_ARGS__), cb _hidl_cb
#define TVHAL_PARAMS_CB_3(cb, ...) TVHAL_PARAMS_3(__VA_ARGS__), cb _hidl_cb
#define TVHAL_PARAMS_CB_4(cb, ...) TVHAL_PARAMS_4(__VA_ARGS__), cb _hidl_cb
#define TVHAL_PARAMS_CB_5(cb, ...) TVHAL_PARAMS_5(__VA_ARGS__), cb _hidl_cb
#define TVHAL_PARAMS_CB_6(cb, ...) TVHAL_PARAMS_6(__VA_ARGS__), cb _hidl_cb

// Argument names of a list, for forwarding: TVHAL_NAMES_<count>.
#define TVHAL_NAMES_0
#define TVHAL_NAMES_1 a1
#define TVHAL_NAMES_2 a1, a2
#define TVHAL_NAMES_3 a1, a2, a3
#define TVHAL_NAMES_4 a1, a2, a3, a4
#define TVHAL_NAMES_5 a1, a2, a3, a4, a5
#define TVHAL_NAMES_6 a1, a2, a3, a4, a5, a6
#define TVHAL_NAMES_CB_0 _hidl_cb
#define TVHAL_NAMES_CB_1 a1, _hidl_cb
#define TVHAL_NAMES_CB_2 a1, a2, _hidl_cb
#define TVHAL_NAMES_CB_3 a1, a2, a3, _hidl_cb
#define TVHAL_NAMES_CB_4 a1, a2, a3, a4, _hidl_cb
#define TVHAL_NAMES_CB_5 a1, a2, a3, a4, a5, _hidl_cb
#define TVHAL_NAMES_CB_6 a1, a2, a3, a4, a5, a6, _hidl_cb

// Per result kind: the parameter list and the forwarding names of an operation's public method.
#define TVHAL_SIGNATURE_Void(name, nargs, args) TVHAL_CALL_MACRO(TVHAL_PARAMS_##nargs, TVHAL_UNPAREN args)
#define TVHAL_SIGNATURE_Oneway TVHAL_SIGNATURE_Void
#define TVHAL_SIGNATURE_Int32 TVHAL_SIGNATURE_Void
#define TVHAL_SIGNATURE_Bool TVHAL_SIGNATURE_Void
#define TVHAL_SIGNATURE_Callback(name, nargs, args) \
    TVHAL_CALL_MACRO(TVHAL_PARAMS_CB_##nargs, name##_cb, TVHAL_UNPAREN args)
#define TVHAL_FORWARD_Void(nargs) TVHAL_NAMES_##nargs
#define TVHAL_FORWARD_Oneway TVHAL_FORWARD_Void
#define TVHAL_FORWARD_Int32 TVHAL_FORWARD_Void
#define TVHAL_FORWARD_Bool TVHAL_FORWARD_Void
#define TVHAL_FORWARD_Callback(nargs) TVHAL_NAMES_CB_##nargs

#define TVHAL_SIGNATURE(name, nargs, args, kind) TVHAL_SIGNATURE_##kind(name, nargs, args)
#define TVHAL_FORWARD(nargs, kind) TVHAL_FORWARD_##kind(nargs)
#define TVHAL_RETURN(kind) ReturnOf<ResultKind::kind>::type

// The result callback typedef, for callback-style operations only.
#define TVHAL_CB_TYPEDEF_Void(name, results)
#define TVHAL_CB_TYPEDEF_Oneway(name, results)
#define TVHAL_CB_TYPEDEF_Int32(name, results)
#define TVHAL_CB_TYPEDEF_Bool(name, results)
#define TVHAL_CB_TYPEDEF_Callback(name, results) \
    using name##_cb = ResultCallbackOf<List<TVHAL_UNPAREN results>>::type;
#define TVHAL_CB_TYPEDEF(name, kind, results) TVHAL_CB_TYPEDEF_##kind(name, results)

// Declares the public method of one row, virtual and pure (interface class) or overriding.
#define TVHAL_DECLARE_PURE(code, name, nargs, args, kind, nres, results) \
    TVHAL_CB_TYPEDEF(name, kind, results)                                \
    virtual TVHAL_RETURN(kind) name(TVHAL_SIGNATURE(name, nargs, args, kind)) = 0;
#define TVHAL_DECLARE_OVERRIDE(code, name, nargs, args, kind, nres, results) \
    TVHAL_RETURN(kind) name(TVHAL_SIGNATURE(name, nargs, args, kind)) override;

// Forms with a leading comma, for the static marshalling functions that take the proxy first.
#define TVHAL_COMMA_PARAMS_0()
#define TVHAL_COMMA_PARAMS_1(...) , TVHAL_PARAMS_1(__VA_ARGS__)
#define TVHAL_COMMA_PARAMS_2(...) , TVHAL_PARAMS_2(__VA_ARGS__)
#define TVHAL_COMMA_PARAMS_3(...) , TVHAL_PARAMS_3(__VA_ARGS__)
#define TVHAL_COMMA_PARAMS_4(...) , TVHAL_PARAMS_4(__VA_ARGS__)
#define TVHAL_COMMA_PARAMS_5(...) , TVHAL_PARAMS_5(__VA_ARGS__)
#define TVHAL_COMMA_PARAMS_6(...) , TVHAL_PARAMS_6(__VA_ARGS__)
#define TVHAL_CB_TAIL_Void(name)
#define TVHAL_CB_TAIL_Oneway(name)
#define TVHAL_CB_TAIL_Int32(name)
#define TVHAL_CB_TAIL_Bool(name)
#define TVHAL_CB_TAIL_Callback(name) , name##_cb _hidl_cb
#define TVHAL_COMMA_SIGNATURE(name, nargs, args, kind) \
    TVHAL_CALL_MACRO(TVHAL_COMMA_PARAMS_##nargs, TVHAL_UNPAREN args) TVHAL_CB_TAIL_##kind(name)

#define TVHAL_COMMA_NAMES_0
#define TVHAL_COMMA_NAMES_1 , a1
#define TVHAL_COMMA_NAMES_2 , a1, a2
#define TVHAL_COMMA_NAMES_3 , a1, a2, a3
#define TVHAL_COMMA_NAMES_4 , a1, a2, a3, a4
#define TVHAL_COMMA_NAMES_5 , a1, a2, a3, a4, a5
#define TVHAL_COMMA_NAMES_6 , a1, a2, a3, a4, a5, a6

// The result callback's name after forwarded arguments, for callback-style operations only.
#define TVHAL_CB_NAME_Void
#define TVHAL_CB_NAME_Oneway
#define TVHAL_CB_NAME_Int32
#define TVHAL_CB_NAME_Bool
#define TVHAL_CB_NAME_Callback , _hidl_cb
