// A value shared between the daemon's threads: one word written whole by one thread and read by
// others, who may see the previous value. Relaxed atomics say exactly that.
#pragma once

#include <stddef.h>

#include <atomic>

template <typename T>
class alg_shared {
public:
    constexpr alg_shared(T value = T()) : value_(value) {}
    alg_shared(const alg_shared &) = delete;

    operator T() const { return value_.load(std::memory_order_relaxed); }
    alg_shared &operator=(T value) {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    alg_shared &operator=(const alg_shared &other) { return *this = static_cast<T>(other); }
    // Stores `value` and answers the one it replaced, in one step: a write of another thread in
    // between cannot be lost.
    T exchange(T value) { return value_.exchange(value, std::memory_order_acq_rel); }

private:
    std::atomic<T> value_;
};
