// The time the fade runs on: its worker's waits and the effect commands' settle sleep. The
// service uses the steady clock; a test puts in a clock it moves on itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class AedFadeClock {
  public:
    virtual ~AedFadeClock() = default;
    // Blocks on `signal` (its mutex held through `lock`) until `ready()` holds.
    virtual void wait(std::condition_variable& signal, std::unique_lock<std::mutex>& lock,
                      const std::function<bool()>& ready) = 0;
    // The same for at most `ms` milliseconds (0: the time is up at once); whether ready() held.
    virtual bool waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, uint32_t ms,
                         const std::function<bool()>& ready) = 0;
    virtual void sleepFor(uint32_t ms) = 0;
};

AedFadeClock& aedFadeClock();
// nullptr puts the steady clock back. Only while no worker runs.
void setAedFadeClock(AedFadeClock* clock);
