// Definitions of the regular setter/getter pairs declared with zpq_shapes.h: a setter records the
// call and, unless scripted to fail, keeps its value per key; the getter answers the kept value.
#pragma once

#include "recorder.h"

// Generates member functions that all build a `Call` first, which records the text and finds any
// script, and then answer with the script or a natural value. Setters keep the value as an int in
// `Store<int>` under a key such as "Hue(0)", and getters read that key, with 0 when nothing was
// kept. The apply and act arguments show up in the recorded text but not in the key, so the last
// successful set wins whatever they were. The key holds no class name either: classes that share a
// Name and window share the value.
#define ZPQ_DEFINE_WINDOW_APPLY(Class, Name, Key, Value)                                   \
    bool Class::set##Name(Key window, ZPQSDK_VIDEO_APPLY_T apply, Value value,             \
                          ZPQSDK_ACT_TYPE act) {                                           \
        zpq::detail::Call call(#Class "::set" #Name, window, apply, value, act);           \
        return zpq::detail::keep(call, zpq::detail::key(#Name, window), int(value));       \
    }                                                                                      \
    int Class::get##Name(Key window) {                                                     \
        zpq::detail::Call call(#Class "::get" #Name, window);                              \
        return call.answer(zpq::detail::Store<int>::get(zpq::detail::key(#Name, window))); \
    }

// For settings without a window: the key is the name with empty brackets, as in "Hue()", which
// never meets a windowed key such as "Hue(0)".
#define ZPQ_DEFINE_APPLY(Class, Name)                                                   \
    bool Class::set##Name(ZPQSDK_VIDEO_APPLY_T apply, int value, ZPQSDK_ACT_TYPE act) { \
        zpq::detail::Call call(#Class "::set" #Name, apply, value, act);                \
        return zpq::detail::keep(call, zpq::detail::key(#Name), value);                 \
    }                                                                                   \
    int Class::get##Name() {                                                            \
        zpq::detail::Call call(#Class "::get" #Name);                                   \
        return call.answer(zpq::detail::Store<int>::get(zpq::detail::key(#Name)));      \
    }

// The value is cast to int before it is kept because the store is chosen by type. An enum kept as
// its own type would land in another store, and the getter would go on answering 0.
#define ZPQ_DEFINE_WINDOW_ACT(Class, Name, Key, Value)                                     \
    bool Class::set##Name(Key window, Value value, ZPQSDK_ACT_TYPE act) {                  \
        zpq::detail::Call call(#Class "::set" #Name, window, value, act);                  \
        return zpq::detail::keep(call, zpq::detail::key(#Name, window), int(value));       \
    }                                                                                      \
    int Class::get##Name(Key window) {                                                     \
        zpq::detail::Call call(#Class "::get" #Name, window);                              \
        return call.answer(zpq::detail::Store<int>::get(zpq::detail::key(#Name, window))); \
    }

// The recorded text holds just window and value, so an exact-call script for window 0 and value 5
// ends in "(0,5)".
#define ZPQ_DEFINE_WINDOW(Class, Name)                                                     \
    bool Class::set##Name(int window, int value) {                                         \
        zpq::detail::Call call(#Class "::set" #Name, window, value);                       \
        return zpq::detail::keep(call, zpq::detail::key(#Name, window), value);            \
    }                                                                                      \
    int Class::get##Name(int window) {                                                     \
        zpq::detail::Call call(#Class "::get" #Name, window);                              \
        return call.answer(zpq::detail::Store<int>::get(zpq::detail::key(#Name, window))); \
    }

// For setters whose success value is a parameter, where `keep` would not do because it answers
// bool. With Result int and Success 0, a scripted failure reads as -1, so the value is not stored
// and the getter still answers the earlier one. A script that yields Success stores the value as
// usual.
#define ZPQ_DEFINE_VALUE(Class, Name, Result, Success)                             \
    Result Class::set##Name(int value) {                                           \
        zpq::detail::Call call(#Class "::set" #Name, value);                       \
        Result answer = call.answer(Result(Success));                              \
        if (answer == Result(Success))                                             \
            zpq::detail::Store<int>::set(zpq::detail::key(#Name), value);          \
        return answer;                                                             \
    }                                                                              \
    int Class::get##Name() {                                                       \
        zpq::detail::Call call(#Class "::get" #Name);                              \
        return call.answer(zpq::detail::Store<int>::get(zpq::detail::key(#Name))); \
    }

// An action answers true / 0 unless scripted.
#define ZPQ_DEFINE_ACTION(Class, Result, Name, Params, Args)                        \
    Result Class::Name Params {                                                     \
        auto call = zpq::detail::Call::of(#Class "::" #Name, std::make_tuple Args); \
        return call.answer(zpq::detail::naturalAnswer<Result>());                   \
    }

namespace zpq::detail {
// The action macro names R explicitly, so the natural answer and the parsed script have the same
// type.
template <typename R>
R naturalAnswer() {
    // Bool needs its own branch, since a value-initialised bool is false and would look like a
    // failure.
    if constexpr (std::is_same_v<R, bool>) {
        return true;
    } else {
        // Value-initialised: 0 for numbers, empty for strings and lists.
        return R{};
    }
}
}  // namespace zpq::detail
