// A fade clock that only moves when the test moves it. It tells how many waits were entered and
// whether one is in progress, so a test knows when the worker is back in a wait, and advance()
// returns only once every wait has looked at the new time. Its sleeps move it on by their length.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "audio_fade_clock.h"

namespace sysaudio_test {

class ManualFadeClock : public AedFadeClock {
  public:
    void wait(std::condition_variable& signal, std::unique_lock<std::mutex>& lock,
              const std::function<bool()>& ready) override;
    bool waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, uint32_t ms,
                 const std::function<bool()>& ready) override;
    void sleepFor(uint32_t ms) override;

    uint64_t now() const;
    // False when a wait did not look at the new time within 10 s.
    bool advance(uint64_t ms);
    // Waits entered since the clock was made.
    uint64_t waitsEntered() const;
    // Blocks until `count` waits were entered and one is in progress; false after 10 s.
    bool awaitWaiting(uint64_t count) const;
    // The length of each sleep, in order.
    std::vector<uint32_t> sleeps() const;

  private:
    struct Waiter {
        std::condition_variable* signal;
        std::mutex* mutex;
        // The time it last looked at, once it looked.
        bool looked;
        uint64_t seen;
    };
    bool waitUntil(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, uint64_t deadline,
                   const std::function<bool()>& ready);

    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    uint64_t mNow = 0;
    uint64_t mEntered = 0;
    std::set<Waiter*> mWaiters;
    std::vector<uint32_t> mSleeps;
};

}  // namespace sysaudio_test
