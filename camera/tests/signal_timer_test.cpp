// The wait/signal object and the keep-alive timer: time-outs and misuse results, a signal given
// before the wait is kept, a wake-up without cause neither ends a wait nor makes the timer call
// early, a start made before the timer waits is kept, and the calls come once per interval. Time
// passes on a clock the test moves.
#include "utils/SignalUtil.h"
#include "utils/TimerUtil.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <log/log_capture.h>
#include <tvhost/testing.h>

#include "fake_wait_clock.h"

namespace android::zstreaming {

struct SignalUtilPeer {
    // Reads the flag under the object's own mutex. The answer is a snapshot and can be out of date
    // by the time the caller uses it.
    static bool isWaiting(SignalUtil& signal) {
        pthread_mutex_lock(&signal.mMutex);
        bool waiting = signal.mIsWaiting;
        pthread_mutex_unlock(&signal.mMutex);
        return waiting;
    }
    // Wakes the waiter as a spurious wake-up would.
    static void wakeWithoutSignal(SignalUtil& signal) {
        // Holding the mutex keeps the broadcast from falling between a waiter's check of its state
        // and its sleep, where it would be lost.
        pthread_mutex_lock(&signal.mMutex);
        pthread_cond_broadcast(&signal.mCond);
        pthread_mutex_unlock(&signal.mMutex);
    }
};

struct TimerUtilPeer {
    // A broadcast reaches only a thread that is already waiting, so the tests repeat this call
    // until the timer's log shows that it woke.
    static void wakeWithoutCause(TimerUtil& timer) {
        pthread_mutex_lock(&timer.mMutex);
        pthread_cond_broadcast(&timer.mCond);
        pthread_mutex_unlock(&timer.mMutex);
    }
};

namespace {

using namespace std::chrono_literals;
using testing::FakeWaitClock;
using tvhost::testing::waitFor;

// Counts keep-alives and notes when each came, on the timer's clock (ms).
class KeepAliveSink : public IZStreamingClient {
public:
    // A null clock is replaced through waitClockOr(). The sink keeps a reference, so a clock
    // passed in must outlive it.
    explicit KeepAliveSink(WaitClock* clock = nullptr) : mClock(waitClockOr(clock)) {}
    void processCameraAdd() override {}
    void processCameraRemove() override {}
    // Runs on the timer's thread while the test reads calls(), hence the mutex. Nanoseconds are
    // cut to whole milliseconds: 4 s and 999500000 ns is noted as 4999, and 300 ms later 5 s and
    // 299500000 ns as 5299, so differences stay exact.
    int checkAlive() override {
        const timespec now = mClock.now();
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back((long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
        return 1;
    }
    int processResult(uint8_t*, int) override { return 0; }
    int processAiJson(uint8_t*, int) override { return 0; }
    int processAiProtobuf(uint8_t*, int) override { return 0; }
    int processFrame(int, int, uint8_t*, int) override { return 0; }
    int getCallbackSize() override { return 0; }

    // Returns a copy, so the caller can go through it while further calls are added.
    std::vector<long long> calls() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }

private:
    WaitClock& mClock;
    std::mutex mMutex;
    std::vector<long long> mCalls;
};

// Rounds down in the same way as KeepAliveSink::checkAlive(), so its result can be compared
// directly with the times noted there.
long long millisecondsOf(WaitClock& clock) {
    const timespec now = clock.now();
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

using Waits = std::vector<long long>;

TEST(SignalUtil, ATimedWaitWithoutASignalEndsWhenItsTimePassesAndNotBefore) {
    // The clock starts half a millisecond before a full second, so deadlines carry a second.
    for (int length : {3000, 1500, 1000, 1}) {
        SCOPED_TRACE(length);
        FakeWaitClock clock;
        SignalUtil signal(&clock);
        auto waiter = std::async(std::launch::async, [&] { return signal.wait(length); });
        // The wait must have begun before the clock moves; otherwise its deadline would be counted
        // from the later time.
        ASSERT_TRUE(clock.awaitWaiters(1));
        EXPECT_EQ(clock.waitsLeft(), Waits{length});
        // One millisecond short of the deadline. For a length of 1 this moves the clock by
        // nothing, and the wait must still go on.
        clock.advance(std::chrono::milliseconds(length - 1));
        // It has looked at the new time and waits on.
        ASSERT_TRUE(clock.awaitWaiters(1));
        EXPECT_EQ(clock.waitsLeft(), Waits{1});
        EXPECT_TRUE(SignalUtilPeer::isWaiting(signal));
        EXPECT_EQ(waiter.wait_for(0ms), std::future_status::timeout);
        EXPECT_EQ(clock.timeouts(), 0u);
        clock.advance(1ms);
        ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
        // A time-out returns 0 just as a signalled wait does, so the clock's count of time-outs is
        // what shows how this one ended.
        EXPECT_EQ(waiter.get(), 0);
        EXPECT_EQ(clock.timeouts(), 1u);
        EXPECT_FALSE(SignalUtilPeer::isWaiting(signal));
    }
    // On the system clock a short wait ends too.
    SignalUtil signal;
    auto waiter = std::async(std::launch::async, [&] { return signal.wait(1); });
    ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waiter.get(), 0);
}

// A length of zero or less gives -1, and a wait while another thread waits gives -2. The refused
// calls leave the first waiter in place: it still gets its signal and returns 0.
TEST(SignalUtil, MisuseIsRefusedAtOnce) {
    SignalUtil signal;
    EXPECT_EQ(signal.wait(0), -1);
    EXPECT_EQ(signal.wait(-5), -1);
    auto waiter = std::async(std::launch::async, [&] { return signal.wait(); });
    // Without this check the calls below could come first, and wait() without a length would then
    // block the test thread itself.
    ASSERT_TRUE(waitFor([&] { return SignalUtilPeer::isWaiting(signal); }));
    // One waiter at a time.
    EXPECT_EQ(signal.wait(100), -2);
    EXPECT_EQ(signal.wait(), -2);
    signal.signal();
    EXPECT_EQ(waiter.get(), 0);
}

TEST(SignalUtil, ASignalGivenBeforeTheWaitIsKept) {
    tvhost::log::Capture log;
    SignalUtil signal;
    signal.signal();
    EXPECT_TRUE(log.contains("SignalUtil::signal mIsWaiting:0"));
    // Without the kept signal both waits would last their full time.
    auto timed = std::async(std::launch::async, [&] { return signal.wait(60000); });
    ASSERT_EQ(timed.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(timed.get(), 0);
    signal.signal();
    auto untimed = std::async(std::launch::async, [&] { return signal.wait(); });
    ASSERT_EQ(untimed.wait_for(10s), std::future_status::ready);
    // Taken once: the next wait waits again, until the next signal.
    auto again = std::async(std::launch::async, [&] { return signal.wait(60000); });
    ASSERT_TRUE(waitFor([&] { return SignalUtilPeer::isWaiting(signal); }));
    EXPECT_EQ(again.wait_for(0ms), std::future_status::timeout);
    signal.signal();
    ASSERT_EQ(again.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(again.get(), 0);
}

TEST(SignalUtil, AWakeUpWithoutASignalWaitsOn) {
    tvhost::log::Capture log;
    SignalUtil signal;
    for (bool timed : {false, true}) {
        // The message of the untimed round would otherwise satisfy the check in the timed round
        // before its own wake-up was noticed.
        log.clear();
        auto waiter = std::async(std::launch::async, [&] { return timed ? signal.wait(60000) : signal.wait(); });
        // A broadcast before the thread waits would wake nobody, and the message expected below
        // would not come.
        ASSERT_TRUE(waitFor([&] { return SignalUtilPeer::isWaiting(signal); }));
        SignalUtilPeer::wakeWithoutSignal(signal);
        ASSERT_TRUE(waitFor([&] { return log.contains("SignalUtil::wait woken without a signal"); }));
        EXPECT_TRUE(SignalUtilPeer::isWaiting(signal));
        EXPECT_EQ(waiter.wait_for(0ms), std::future_status::timeout);
        signal.signal();
        EXPECT_EQ(waiter.get(), 0);
    }
}

TEST(TimerUtil, CallsComeOncePerIntervalFromTheStart) {
    FakeWaitClock clock;
    KeepAliveSink sink(&clock);
    // Declared after the clock and the sink, so it is destroyed before them; its thread uses both.
    TimerUtil timer("SocketTimer", &sink, &clock);
    const long long start = millisecondsOf(clock);
    timer.start(300);
    for (size_t call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(clock.awaitWaiters(1));
        EXPECT_EQ(clock.waitsLeft(), Waits{300});
        clock.advance(299ms);
        // The timer thread has to be back in its wait before the calls are counted; a call made 1
        // ms early would then already be in the list.
        ASSERT_TRUE(clock.awaitWaiters(1));
        EXPECT_EQ(sink.calls().size(), call - 1);
        clock.advance(1ms);
        ASSERT_TRUE(waitFor([&] { return sink.calls().size() >= call; }));
    }
    ASSERT_TRUE(clock.awaitWaiters(1));
    // The clock moved by 299 + 1 ms three times, so the calls lie at 300, 600 and 900 ms from the
    // start and do not drift.
    EXPECT_EQ(sink.calls(), (std::vector<long long>{start + 300, start + 600, start + 900}));
    EXPECT_TRUE(timer.isStarted());
}

TEST(TimerUtil, AStartBeforeTheThreadWaitsIsKeptAndLaterStartsChangeNothing) {
    tvhost::log::Capture log;
    FakeWaitClock clock;
    KeepAliveSink sink(&clock);
    // Held by pointer so that the test can destroy the timer midway and look at what its thread
    // logged on the way out.
    auto timer = std::make_unique<TimerUtil>("SocketTimer", &sink, &clock);
    timer->start(100);  // likely before the new thread waits
    ASSERT_TRUE(clock.awaitWaiters(1));
    EXPECT_EQ(clock.waitsLeft(), Waits{100});
    clock.advance(100ms);
    ASSERT_TRUE(waitFor([&] { return sink.calls().size() == 1; }));
    // A start while the timer runs is logged and otherwise ignored: the interval stays 100 ms and
    // does not become 60000.
    timer->start(60000);
    EXPECT_TRUE(log.contains("TimerUtil::start SocketTimer mIsStarted:1"));
    // Still every 100 ms.
    ASSERT_TRUE(clock.awaitWaiters(1));
    EXPECT_EQ(clock.waitsLeft(), Waits{100});
    clock.advance(100ms);
    ASSERT_TRUE(waitFor([&] { return sink.calls().size() == 2; }));
    timer.reset();
    EXPECT_TRUE(log.contains("TimerUtil::onProcess mTimeInterval is 0"));
    EXPECT_EQ(sink.calls().size(), 2u);
}

TEST(TimerUtil, AWakeUpWithoutCauseNeitherStartsNorCallsEarly) {
    tvhost::log::Capture log;
    KeepAliveSink sink;
    TimerUtil timer("SocketTimer", &sink);
    // The wake-up is sent again on each check, because one sent before the new thread waits has no
    // effect.
    ASSERT_TRUE(waitFor([&] {
        TimerUtilPeer::wakeWithoutCause(timer);
        return log.contains("TimerUtil::onProcess SocketTimer woken before start");
    }));
    EXPECT_FALSE(timer.isStarted());
    // An interval of 60 s on the system clock is far from over when the wake-ups come, so a call
    // in the sink could only be an early one.
    timer.start(60000);
    ASSERT_TRUE(waitFor([&] { return timer.isStarted(); }));
    ASSERT_TRUE(waitFor([&] {
        TimerUtilPeer::wakeWithoutCause(timer);
        return log.contains("TimerUtil::onProcess SocketTimer woken before the interval ended");
    }));
    EXPECT_TRUE(sink.calls().empty());
}

TEST(TimerUtil, DestructionEndsALongIntervalAtOnceAndMisuseIsLogged) {
    tvhost::log::Capture log;
    KeepAliveSink sink;
    auto timer = std::make_unique<TimerUtil>("SocketTimer", &sink);
    // The refused start leaves the timer unstarted, and the valid start after it still works.
    timer->start(0);
    EXPECT_TRUE(log.contains("TimerUtil::start SocketTimer milliSecondInterval:0 <= 0"));
    EXPECT_FALSE(timer->isStarted());
    timer->start(3600 * 1000);
    ASSERT_TRUE(waitFor([&] { return timer->isStarted(); }));
    // Destroyed on another thread so that the time it takes can be limited: the interval is an
    // hour, so ending within 10 s means the wait was cut short.
    auto destroyed = std::async(std::launch::async, [&] { timer.reset(); });
    ASSERT_EQ(destroyed.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(log.contains("~TimerUtil SocketTimer exitRet:0"));
    EXPECT_TRUE(sink.calls().empty());
    // A null client and an empty name are reported in the log; construction itself goes through,
    // and both timers are destroyed normally at the end of the test.
    TimerUtil withoutSink("SocketTimer", nullptr);
    TimerUtil withoutName("", &sink);
    EXPECT_TRUE(log.contains("TimerUtil nullptr == zstreamingClient err"));
    EXPECT_TRUE(log.contains("TimerUtil nullptr == timerName err"));
}

}  // namespace
}  // namespace android::zstreaming
