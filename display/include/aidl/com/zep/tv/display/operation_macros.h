// Preprocessor helpers that turn an operation row's signature list (Result, Arg1, ...) into a
// parameter list with names, the argument names, and the row's transaction code.
#pragma once

#define ZTV_CAT(a, b) ZTV_CAT_(a, b)
#define ZTV_CAT_(a, b) a##b
#define ZTV_EXPAND(...) __VA_ARGS__

// Number of elements of a signature list: 1 (result only) to 7 (result and six arguments).
#define ZTV_COUNT(...) ZTV_COUNT_(__VA_ARGS__, 7, 6, 5, 4, 3, 2, 1, 0)
#define ZTV_COUNT_(_1, _2, _3, _4, _5, _6, _7, N, ...) N

// ZTV_PARAMS((R, A, B)) -> ::ztv::In<A> a1, ::ztv::In<B> a2, R* _aidl_return
#define ZTV_PARAMS(sig) ZTV_CAT(ZTV_PARAMS_, ZTV_COUNT sig) sig
#define ZTV_PARAMS_1(R) R* _aidl_return
#define ZTV_PARAMS_2(R, A1) ::ztv::In<A1> a1, R* _aidl_return
#define ZTV_PARAMS_3(R, A1, A2) ::ztv::In<A1> a1, ::ztv::In<A2> a2, R* _aidl_return
#define ZTV_PARAMS_4(R, A1, A2, A3) \
    ::ztv::In<A1> a1, ::ztv::In<A2> a2, ::ztv::In<A3> a3, R* _aidl_return
#define ZTV_PARAMS_5(R, A1, A2, A3, A4) \
    ::ztv::In<A1> a1, ::ztv::In<A2> a2, ::ztv::In<A3> a3, ::ztv::In<A4> a4, R* _aidl_return
#define ZTV_PARAMS_6(R, A1, A2, A3, A4, A5)                                              \
    ::ztv::In<A1> a1, ::ztv::In<A2> a2, ::ztv::In<A3> a3, ::ztv::In<A4> a4, ::ztv::In<A5> a5, \
        R* _aidl_return
#define ZTV_PARAMS_7(R, A1, A2, A3, A4, A5, A6)                                          \
    ::ztv::In<A1> a1, ::ztv::In<A2> a2, ::ztv::In<A3> a3, ::ztv::In<A4> a4, ::ztv::In<A5> a5, \
        ::ztv::In<A6> a6, R* _aidl_return

// ZTV_ARGS((R, A, B)) -> , a1, a2   (a leading comma unless there are no arguments)
#define ZTV_ARGS(sig) ZTV_CAT(ZTV_ARGS_, ZTV_COUNT sig)
#define ZTV_ARGS_1
#define ZTV_ARGS_2 , a1
#define ZTV_ARGS_3 , a1, a2
#define ZTV_ARGS_4 , a1, a2, a3
#define ZTV_ARGS_5 , a1, a2, a3, a4
#define ZTV_ARGS_6 , a1, a2, a3, a4, a5
#define ZTV_ARGS_7 , a1, a2, a3, a4, a5, a6

// ZTV_RESULT((R, A, B)) -> R
#define ZTV_RESULT(sig) ZTV_RESULT_ sig
#define ZTV_RESULT_(R, ...) R
