// The test's wait clock. A waiter holds its own mutex from the moment it is listed until its
// condition wait lets go of it, so a move that gets that mutex knows the waiter is asleep and
// its wake-up cannot be lost. A move takes the waiter's mutex only with a try, under the clock's
// own lock: a waiter takes the clock's lock while holding its mutex, and it is listed (so still
// alive) for as long as the move may touch it.
#include "fake_wait_clock.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace android::zstreaming::testing {
namespace {

long long toNs(const timespec& time) {
    return (long long)time.tv_sec * 1000000000LL + time.tv_nsec;
}

}  // namespace

void FakeWaitClock::sleepFor(std::chrono::milliseconds duration) {
    advance(duration);
}

timespec FakeWaitClock::now() {
    std::lock_guard<std::mutex> lock(mMutex);
    return timespec{time_t(mNowNs / 1000000000LL), long(mNowNs % 1000000000LL)};
}

int FakeWaitClock::timedWait(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec& deadline) {
    Waiter waiter{cond, mutex, deadline, 0, 0};
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mNowNs >= toNs(deadline)) {
            ++mTimeouts;
            mChanged.notify_all();
            return ETIMEDOUT;
        }
        waiter.seen = mNowNs;
        waiter.woken = mNowNs;
        mWaiters.push_back(&waiter);
        mChanged.notify_all();
    }
    pthread_cond_wait(cond, mutex);
    std::lock_guard<std::mutex> lock(mMutex);
    mWaiters.erase(std::find(mWaiters.begin(), mWaiters.end(), &waiter));
    const bool past = mNowNs >= toNs(deadline);
    if (past) ++mTimeouts;
    mChanged.notify_all();
    return past ? ETIMEDOUT : 0;
}

void FakeWaitClock::advance(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mMutex);
    mNowNs += std::chrono::nanoseconds(duration).count();
    mChanged.notify_all();
    wakeAll(lock);
}

void FakeWaitClock::wakeAll(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        bool pending = false;
        for (Waiter* waiter : mWaiters) {
            if (waiter->woken == mNowNs) continue;
            // Busy: the waiter is between its listing and its wait, or another thread holds
            // the mutex for a moment; try again after letting it go on.
            if (pthread_mutex_trylock(waiter->mutex) != 0) {
                pending = true;
                continue;
            }
            pthread_cond_broadcast(waiter->cond);
            pthread_mutex_unlock(waiter->mutex);
            waiter->woken = mNowNs;
        }
        if (!pending) return;
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
}

bool FakeWaitClock::awaitWaiters(size_t count, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, bound, [&] {
        return mWaiters.size() == count &&
               std::all_of(mWaiters.begin(), mWaiters.end(), [&](Waiter* waiter) { return waiter->seen == mNowNs; });
    });
}

std::vector<long long> FakeWaitClock::waitsLeft() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<long long> left;
    for (Waiter* waiter : mWaiters) left.push_back((toNs(waiter->deadline) - mNowNs) / 1000000);
    std::sort(left.begin(), left.end());
    return left;
}

size_t FakeWaitClock::timeouts() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mTimeouts;
}

}  // namespace android::zstreaming::testing
