// The test's fade clock.
#include "manual_fade_clock.h"

#include <chrono>
#include <limits>
#include <utility>

namespace sysaudio_test {

namespace {

// Holds a time that moves only through advance() and sleepFor(), and lets threads wait on their
// own condition variables until ready() holds or their deadline is reached. Each waitUntil() call
// lists a Waiter from its own stack in mWaiters and notes there the time it last saw. A waiting
// thread takes mMutex while holding its own mutex, so advance() copies its targets and releases
// mMutex before it locks theirs; the other order could deadlock.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
constexpr std::chrono::seconds kBound(10);

}  // namespace

bool ManualFadeClock::waitUntil(std::condition_variable& signal, std::unique_lock<std::mutex>& lock,
                                uint64_t deadline, const std::function<bool()>& ready) {
    // The caller's mutex is held except inside signal.wait(); advance() notifies under it, so a
    // new time cannot slip between a look at the clock and the wait.
    Waiter me{&signal, lock.mutex(), false, 0};
    {
        std::lock_guard<std::mutex> guard(mMutex);
        ++mEntered;
        mWaiters.insert(&me);
    }
    auto leave = [&](bool result) {
        std::lock_guard<std::mutex> guard(mMutex);
        // The entry must go before the function returns, because it points to a local. The notice
        // wakes an advance() that is still counting this wait.
        mWaiters.erase(&me);
        mChanged.notify_all();
        return result;
    };
    for (;;) {
        if (ready()) return leave(true);
        uint64_t now = 0;
        {
            std::lock_guard<std::mutex> guard(mMutex);
            now = mNow;
            me.looked = true;
            me.seen = now;
            mChanged.notify_all();
        }
        if (now >= deadline) return leave(false);
        signal.wait(lock);
    }
}

void ManualFadeClock::wait(std::condition_variable& signal, std::unique_lock<std::mutex>& lock,
                           const std::function<bool()>& ready) {
    waitUntil(signal, lock, kNever, ready);
}

bool ManualFadeClock::waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, uint32_t ms,
                              const std::function<bool()>& ready) {
    // The deadline is a point on this clock: 50 ms asked for at time 100 ends at 150.
    return waitUntil(signal, lock, now() + ms, ready);
}

void ManualFadeClock::sleepFor(uint32_t ms) {
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mSleeps.push_back(ms);
    }
    // Since advance() locks the mutex of each waiting thread, the caller must not hold one of
    // them.
    advance(ms);
}

uint64_t ManualFadeClock::now() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mNow;
}

bool ManualFadeClock::advance(uint64_t ms) {
    std::vector<std::pair<std::condition_variable*, std::mutex*>> targets;
    uint64_t now = 0;
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mNow += ms;
        now = mNow;
        for (Waiter* waiter : mWaiters) targets.emplace_back(waiter->signal, waiter->mutex);
    }
    for (auto& [signal, mutex] : targets) {
        std::lock_guard<std::mutex> guard(*mutex);
        signal->notify_all();
    }
    std::unique_lock<std::mutex> guard(mMutex);
    return mChanged.wait_for(guard, kBound, [&] {
        for (Waiter* waiter : mWaiters) {
            // With no waits in progress the loop finds nothing and advance() returns true at once.
            if (!waiter->looked || waiter->seen < now) return false;
        }
        return true;
    });
}

uint64_t ManualFadeClock::waitsEntered() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mEntered;
}

bool ManualFadeClock::awaitWaiting(uint64_t count) const {
    std::unique_lock<std::mutex> guard(mMutex);
    return mChanged.wait_for(guard, kBound, [&] {
        // Unlike in advance(), an empty list is not enough here: a wait must be in progress.
        if (mEntered < count || mWaiters.empty()) return false;
        for (Waiter* waiter : mWaiters) {
            if (!waiter->looked || waiter->seen < mNow) return false;
        }
        return true;
    });
}

std::vector<uint32_t> ManualFadeClock::sleeps() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mSleeps;
}

}  // namespace sysaudio_test
