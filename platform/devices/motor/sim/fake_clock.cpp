// The fake clock of the device simulators.
#include <tvhost/devices/sim/fake_clock.h>

#include <algorithm>

namespace tvhost::devices::sim {

// Sleeping here only records: the duration joins the list and the running total under one lock, so
// readers see the two in step. The hook is copied under mMutex and run after its release, because
// a hook that blocks or calls elapsed(), sleeps() or setHook() would otherwise hold up or deadlock
// the clock.
void FakeClock::sleepFor(std::chrono::milliseconds duration) {
    Hook hook;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSleeps.push_back(duration);
        mElapsed += duration;
        hook = mHook;
    }
    if (hook) hook(duration);
}

std::chrono::milliseconds FakeClock::elapsed() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mElapsed;
}

std::vector<std::chrono::milliseconds> FakeClock::sleeps() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSleeps;
}

size_t FakeClock::count(std::chrono::milliseconds duration) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return size_t(std::count(mSleeps.begin(), mSleeps.end(), duration));
}

// Empties the record only; an installed hook stays in place.
void FakeClock::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mSleeps.clear();
    mElapsed = std::chrono::milliseconds{0};
}

void FakeClock::setHook(Hook hook) {
    std::lock_guard<std::mutex> lock(mMutex);
    mHook = std::move(hook);
}

}  // namespace tvhost::devices::sim
