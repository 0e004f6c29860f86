// A one-waiter wait/signal object with an optional time-out. A signal is kept until a wait takes
// it, so one given before the waiter arrives is not lost; a wake-up without a signal waits on.
#pragma once

#include <pthread.h>

#include "utils/wait_clock.h"

namespace android::zstreaming {

class SignalUtil {
public:
    // Timed waits on `clock`; null: the system's.
    explicit SignalUtil(WaitClock* clock = nullptr);
    ~SignalUtil();
    SignalUtil(const SignalUtil&) = delete;
    SignalUtil& operator=(const SignalUtil&) = delete;

    // Waits for a signal: 0, or -2 when a thread already waits.
    int wait();
    // Waits for a signal or `milliSecond` ms: 0 either way (callers look at the state the
    // signaller set), -1 for milliSecond <= 0, -2 when a thread already waits.
    int wait(int milliSecond);
    // Wakes the waiter, or the next one to come.
    void signal();

private:
    friend struct SignalUtilPeer;

    WaitClock& mClock;
    pthread_mutex_t mMutex;
    pthread_cond_t mCond;
    bool mIsWaiting = false;
    bool mIsSignalled = false;
};

}  // namespace android::zstreaming
