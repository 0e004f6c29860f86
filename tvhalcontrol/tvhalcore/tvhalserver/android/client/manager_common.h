// What the library's managers share: the singleton frame (made once under the class mutex, read
// without it once made), and a call of a tvhalAgent operation with the library's own values
// passed as the operation's parameter types.
#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>

#include <hidl/HidlSupport.h>

#include "tvhalAgent.h"

namespace tvhal_agent {

// The singleton frame of a manager (its class befriends Singleton<itself>). instance: the
// instance once made, else made under the class mutex after a second look; the pointer is
// published with release order so that the unlocked read sees a whole object. exit: deletes it
// under the mutex and clears the pointer.
template <class T>
struct Singleton {
    static T* instance(std::atomic<T*>& pointer, std::mutex& mutex) {
        T* made = pointer.load(std::memory_order_acquire);
        if (made != nullptr) return made;
        std::lock_guard<std::mutex> lock(mutex);
        made = pointer.load(std::memory_order_relaxed);
        if (made == nullptr) {
            made = new T();
            pointer.store(made, std::memory_order_release);
        }
        return made;
    }
    static void exit(std::atomic<T*>& pointer, std::mutex& mutex) {
        std::lock_guard<std::mutex> lock(mutex);
        delete pointer.exchange(nullptr, std::memory_order_acq_rel);
    }
};

// One of the library's values as the agent's parameter type P: enums and numbers by value,
// a text as a HIDL string (null as the empty one), pointers and records as they are.
template <class P, class A>
decltype(auto) asParameter(const A& value) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, ::android::hardware::hidl_string> && std::is_pointer_v<A>) {
        return ::android::hardware::hidl_string(value != nullptr ? value : "");
    } else if constexpr (std::is_enum_v<D> || std::is_arithmetic_v<D>) {
        return static_cast<D>(value);
    } else {
        return static_cast<P>(value);
    }
}

// Calls the agent's operation with the library's values as its parameter types.
template <class R, class... P, class... A>
R callAgent(tvhalAgent* agent, R (tvhalAgent::*op)(P...), const A&... args) {
    return (agent->*op)(asParameter<P>(args)...);
}

// The value column of a forwarding row whose call is made without testing for an agent.
struct NoTest {};
constexpr NoTest kNoTest{};

// A forwarding row: the agent's answer, or `missing` when there is no agent.
template <class M, class R, class... P, class... A>
R forwardOr(tvhalAgent* agent, M missing, R (tvhalAgent::*op)(P...), const A&... args) {
    if (agent == nullptr) return static_cast<R>(missing);
    return callAgent(agent, op, args...);
}
template <class R, class... P, class... A>
R forwardOr(tvhalAgent* agent, NoTest, R (tvhalAgent::*op)(P...), const A&... args) {
    return callAgent(agent, op, args...);
}

}  // namespace tvhal_agent
