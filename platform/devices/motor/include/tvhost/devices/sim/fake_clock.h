// A clock whose sleeps return at once: it adds them up, keeps each one and can run a test's hook
// at each, so that a test sees what a device looked like during a pause.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include <tvhost/devices/clock.h>

namespace tvhost::devices::sim {

class FakeClock : public Clock {
public:
    using Hook = std::function<void(std::chrono::milliseconds)>;

    void sleepFor(std::chrono::milliseconds duration) override;

    // Time slept so far, and each sleep in order.
    std::chrono::milliseconds elapsed() const;
    std::vector<std::chrono::milliseconds> sleeps() const;
    // Sleeps of exactly `duration`.
    size_t count(std::chrono::milliseconds duration) const;
    void clear();
    // Runs on the sleeping thread, after the sleep is counted; may block to hold the sleeper.
    void setHook(Hook hook);

private:
    mutable std::mutex mMutex;
    std::vector<std::chrono::milliseconds> mSleeps;
    std::chrono::milliseconds mElapsed{0};
    Hook mHook;
};

}  // namespace tvhost::devices::sim
