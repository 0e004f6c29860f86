// Thread lifecycle, Mutex/Condition, clocks and property-change callbacks.
#include <utils/Timers.h>
#include <utils/misc.h>
#include <utils/threads.h>

#include <cutils/properties.h>
#include <cutils/trace.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using android::Condition;
using android::Mutex;
using android::sp;
using android::status_t;

// Starts real threads to check how a thread object runs, stops and is destroyed, then covers
// locks, clocks and property callbacks. CountingThread is the probe: it counts its iterations,
// notes the name it runs under, and can be told when to stop, what its start-up reports and where
// to count its destruction. The tests watch it from outside through atomics, or read its plain
// fields after join(). Waits on a running thread poll a condition instead of sleeping for a fixed
// time.
class CountingThread : public android::Thread {
public:
    CountingThread(int stopAfter, std::atomic<int>* destroyed, status_t ready = android::OK)
        : mStopAfter(stopAfter), mDestroyed(destroyed), mReady(ready) {}
    // The counter belongs to the test, so it can still be read once this object is gone.
    ~CountingThread() override {
        if (mDestroyed != nullptr) (*mDestroyed)++;
    }

    // Atomic because tests read it while the loop is still counting.
    std::atomic<int> loops{0};
    // Written on the new thread without a lock, so read it only after join().
    std::string seenName;

    using android::Thread::exitPending;

private:
    // Runs on the new thread before its first iteration, so pthread_self() names that thread and
    // not the caller of run(). A result other than OK keeps threadLoop() from being called.
    status_t readyToRun() override {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        seenName = name;
        return mReady;
    }
    bool threadLoop() override {
        ++loops;
        // A negative limit never ends the loop from inside. With a limit of 5, the fifth pass
        // compares 5 < 5 and returns false, so exactly five passes are made.
        return mStopAfter < 0 || loops < mStopAfter;
    }

    int mStopAfter;
    std::atomic<int>* mDestroyed;
    status_t mReady;
};

TEST(Thread, LoopsUntilThreadLoopReturnsFalseAndCutsTheName) {
    auto thread = sp<CountingThread>::make(5, nullptr);
    ASSERT_EQ(thread->run("a-rather-long-thread-name"), android::OK);
    EXPECT_EQ(thread->join(), android::OK);
    EXPECT_EQ(thread->loops, 5);
    // Linux keeps 16 bytes for a thread name including the NUL, which leaves these 15 characters.
    EXPECT_EQ(thread->seenName, "a-rather-long-t");
    EXPECT_FALSE(thread->isRunning());
    // A finished thread may run again (one more iteration: the count is past the stop).
    ASSERT_EQ(thread->run("again"), android::OK);
    thread->join();
    EXPECT_EQ(thread->loops, 6);
}

TEST(Thread, RequestExitStopsAnEndlessLoop) {
    auto thread = sp<CountingThread>::make(-1, nullptr);
    ASSERT_EQ(thread->run("endless"), android::OK);
    // A second run() is refused while the first is still active.
    EXPECT_EQ(thread->run("endless"), android::INVALID_OPERATION);
    // Shows the loop is really turning before the exit request, so the request is what stops it.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return thread->loops > 3; }));
    EXPECT_TRUE(thread->isRunning());
    EXPECT_EQ(thread->requestExitAndWait(), android::OK);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_TRUE(thread->exitPending());
}

TEST(Thread, FailedReadyToRunEndsWithoutLooping) {
    auto thread = sp<CountingThread>::make(-1, nullptr, android::NO_INIT);
    // run() still reports OK, because readyToRun() fails later, on the new thread; its status
    // comes back through join().
    ASSERT_EQ(thread->run("not-ready"), android::OK);
    EXPECT_EQ(thread->join(), android::NO_INIT);
    EXPECT_EQ(thread->loops, 0);
}

TEST(Thread, ObjectGoesWhenTheLastOutsideReferenceDropsWhileRunning) {
    // Declared outside the inner block so that it outlives the thread object that increments it.
    std::atomic<int> destroyed{0};
    {
        auto thread = sp<CountingThread>::make(-1, &destroyed);
        ASSERT_EQ(thread->run("orphan"), android::OK);
        ASSERT_TRUE(tvhost::testing::waitFor([&] { return thread->loops > 0; }));
    }
    // The thread held only a weak reference between iterations: it lets the object go.
    EXPECT_TRUE(tvhost::testing::waitFor([&] { return destroyed == 1; }));
}

TEST(MutexCondition, SignalWakesTheWaiterAndTimedWaitTimesOut) {
    Mutex mutex;
    Condition condition;
    // Guarded by the mutex. If the signaller gets in first, the waiter finds true and does not
    // wait, so an early signal is not lost; the loop around wait() also covers spurious wake-ups.
    bool ready = false;
    std::thread signaller([&] {
        Mutex::Autolock lock(mutex);
        ready = true;
        condition.signal();
    });
    {
        Mutex::Autolock lock(mutex);
        while (!ready) condition.wait(mutex);
    }
    signaller.join();
    EXPECT_TRUE(ready);

    Mutex::Autolock lock(mutex);
    // The signaller has been joined, so no signal is left to come and the 5 ms run out.
    EXPECT_EQ(condition.waitRelative(mutex, ms2ns(5)), android::TIMED_OUT);
}

TEST(MutexCondition, TryLockFailsWhileHeldElsewhere) {
    Mutex mutex;
    Mutex::Autolock lock(mutex);
    status_t elsewhere = android::OK;
    // The attempt has to come from another thread, as this one holds the lock. Joining at once
    // makes the plain status variable readable on the next line.
    std::thread([&] { elsewhere = mutex.tryLock(); }).join();
    EXPECT_EQ(elsewhere, -EBUSY);
}

TEST(Timers, ClocksAndConversions) {
    const nsecs_t a = systemTime();
    const nsecs_t b = systemTime(SYSTEM_TIME_MONOTONIC);
    EXPECT_LE(a, b);
    EXPECT_GT(systemTime(SYSTEM_TIME_REALTIME), s2ns(1600000000));
    EXPECT_EQ(ns2ms(ms2ns(1234)), 1234);
    // One nanosecond remains, and rounding it down would turn a short wait into no wait at all.
    // The next case has its deadline already past and gives 0.
    EXPECT_EQ(toMillisecondTimeoutDelay(0, 1), 1);  // rounded up
    EXPECT_EQ(toMillisecondTimeoutDelay(10, 5), 0);
}

std::vector<int> gOrder;
void low() { gOrder.push_back(1); }
void high() { gOrder.push_back(9); }

TEST(SyspropChange, RunsCallbacksHighestPriorityFirstAndRereadsTraceTags) {
    // The static initialiser registers the callbacks once per process, so repeating the test does
    // not add them again and lengthen gOrder.
    static const bool registered = [] {
        android::add_sysprop_change_callback(low, 1);
        android::add_sysprop_change_callback(high, 9);
        return true;
    }();
    ASSERT_TRUE(registered);
    gOrder.clear();
    // The property has to be set before the report, since the report is what makes the trace tags
    // be read again.
    ASSERT_EQ(property_set("debug.atrace.tags.enableflags", "0x800"), 0);
    android::report_sysprop_change();
    EXPECT_EQ(gOrder, (std::vector<int>{9, 1}));
    EXPECT_NE(atrace_get_enabled_tags() & ATRACE_TAG_HAL, 0u);
}

}  // namespace
