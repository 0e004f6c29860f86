// The one-waiter wait/signal object.
#define LOG_TAG "zstreamingservice"

#include "utils/SignalUtil.h"

#include <cerrno>

#include <log/log.h>

#include "utils/deadline.h"

namespace android::zstreaming {

// Lets one thread sleep until another calls signal, with two flags under mMutex carrying the state
// between them. signal raises mIsSignalled and a finished wait lowers it, so several signals given
// before a wait count as one. mIsWaiting turns a second waiter away, which is why waking a single
// thread is enough.
SignalUtil::SignalUtil(WaitClock* clock) : mClock(waitClockOr(clock)) {
    pthread_mutex_init(&mMutex, nullptr);
    initMonotonicCond(&mCond);
}

SignalUtil::~SignalUtil() {
    pthread_cond_destroy(&mCond);
    pthread_mutex_destroy(&mMutex);
}

int SignalUtil::wait() {
    pthread_mutex_lock(&mMutex);
    if (mIsWaiting) {
        pthread_mutex_unlock(&mMutex);
        return -2;
    }
    mIsWaiting = true;
    while (!mIsSignalled) {
        pthread_cond_wait(&mCond, &mMutex);
        if (!mIsSignalled) ALOGD("SignalUtil::wait woken without a signal");
    }
    mIsSignalled = false;
    mIsWaiting = false;
    pthread_mutex_unlock(&mMutex);
    return 0;
}

int SignalUtil::wait(int milliSecond) {
    if (milliSecond <= 0) return -1;
    pthread_mutex_lock(&mMutex);
    if (mIsWaiting) {
        pthread_mutex_unlock(&mMutex);
        return -2;
    }
    mIsWaiting = true;
    // Fixed once before the loop, so a wake-up without a signal does not lengthen the total wait.
    const timespec deadline = deadlineAfter(milliSecond, mClock);
    while (!mIsSignalled) {
        if (mClock.timedWait(&mCond, &mMutex, deadline) == ETIMEDOUT) break;
        if (!mIsSignalled) ALOGD("SignalUtil::wait woken without a signal");
    }
    // Cleared after a time-out too: a signal raised just as the time ran out is used up here and
    // does not end the next wait.
    mIsSignalled = false;
    mIsWaiting = false;
    pthread_mutex_unlock(&mMutex);
    return 0;
}

void SignalUtil::signal() {
    pthread_mutex_lock(&mMutex);
    if (!mIsWaiting) ALOGD("SignalUtil::signal mIsWaiting:%d", 0);
    mIsSignalled = true;
    pthread_cond_signal(&mCond);
    pthread_mutex_unlock(&mMutex);
}

}  // namespace android::zstreaming
