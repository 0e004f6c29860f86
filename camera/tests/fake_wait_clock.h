// A wait clock that stands still until the test moves it. Timed waits on it end when a move
// takes the time past their deadline, and not before; the test can see who waits, until when,
// and that a waiter has looked at the time after the last move.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "utils/wait_clock.h"

namespace android::zstreaming::testing {

class FakeWaitClock : public WaitClock {
public:
    // A pause passes its time at once.
    void sleepFor(std::chrono::milliseconds duration) override;
    timespec now() override;
    int timedWait(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec& deadline) override;

    // Moves the time on and wakes every timed waiter, so that each looks at the new time.
    void advance(std::chrono::milliseconds duration);
    // Waits (at most `bound`) until `count` timed waits, and no other, wait having seen the
    // current time.
    bool awaitWaiters(size_t count, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Milliseconds from now to each waiting wait's deadline, earliest first.
    std::vector<long long> waitsLeft();
    // Timed waits that have ended by their deadline so far.
    size_t timeouts();

private:
    struct Waiter {
        pthread_cond_t* cond;
        pthread_mutex_t* mutex;
        timespec deadline;
        long long seen;  // the time (ns) it last looked at
        long long woken;  // the time (ns) of the last move that woke it
    };
    void wakeAll(std::unique_lock<std::mutex>& lock);

    std::mutex mMutex;
    std::condition_variable mChanged;
    long long mNowNs = 1000LL * 1000000000LL + 999500000LL;  // half a millisecond before a second
    std::vector<Waiter*> mWaiters;
    size_t mTimeouts = 0;
};

}  // namespace android::zstreaming::testing
