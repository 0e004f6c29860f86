// The keep-alive timer thread. Every wait checks its predicate: a start made before the thread
// waits is kept, and a wake-up without cause neither starts it nor calls the sink early.
#define LOG_TAG "zstreamingservice"

#include "utils/TimerUtil.h"

#include <cerrno>
#include <cstdint>

#include <log/log.h>

#include "utils/deadline.h"
#include "utils/thread_name.h"

namespace android::zstreaming {

// Calls the sink's checkAlive periodically from a thread of its own. The constructor creates that
// thread, which enters onProcess through threadWork and Client and sleeps until start gives it an
// interval. mTimeInterval and mStartRequested carry the orders to it under mMutex, and mCond wakes
// it to read them again. Destruction sets the interval to zero, which ends the thread from either
// of its waits.
int TimerUtil::Client::selfProcess(void*, void*) {
    return mParent->onProcess();
}

TimerUtil::TimerUtil(const char* timerName, IZStreamingClient* zstreamingClient, WaitClock* clock)
    : mZstreamingClient(zstreamingClient), mClock(waitClockOr(clock)), mTimerName(timerName) {
    pthread_mutex_init(&mMutex, nullptr);
    initMonotonicCond(&mCond);
    // The early returns leave mIsInited false, so the destructor joins nothing; mutex and
    // condition are set up before them because it destroys both in every case.
    if (zstreamingClient == nullptr) {
        ALOGE("TimerUtil nullptr == zstreamingClient err");
        return;
    }
    if (timerName == nullptr || timerName[0] == '\0') {
        ALOGE("TimerUtil nullptr == timerName err");
        return;
    }
    mClient = new Client(this);
    int error = pthread_create(&mThread, nullptr, threadWork, mClient);
    if (error != 0) {
        ALOGE("TimerUtil %s pthread_create:%d", timerName, error);
        delete mClient;
        mClient = nullptr;
        return;
    }
    mIsInited = true;
}

TimerUtil::~TimerUtil() {
    if (mIsInited) {
        pthread_mutex_lock(&mMutex);
        mTimeInterval = 0;
        pthread_cond_broadcast(&mCond);
        pthread_mutex_unlock(&mMutex);
        void* exitRet = nullptr;
        // The join must come before the deletes below, since the thread still uses mClient, the
        // mutex and the condition. A checkAlive in progress is waited out.
        pthread_join(mThread, &exitRet);
        ALOGD("~TimerUtil %s exitRet:%d", mTimerName, int(reinterpret_cast<intptr_t>(exitRet)));
    }
    delete mClient;
    pthread_cond_destroy(&mCond);
    pthread_mutex_destroy(&mMutex);
}

// Only the first valid interval is taken. A value of zero or less is refused without setting
// mStartRequested, so a later valid call still works, and an interval already zeroed by the
// destructor is not overwritten.
void TimerUtil::start(int milliSecondInterval) {
    pthread_mutex_lock(&mMutex);
    if (mStartRequested) {
        ALOGD("TimerUtil::start %s mIsStarted:%d", mTimerName, int(mIsStarted));
    } else if (milliSecondInterval <= 0) {
        ALOGD("TimerUtil::start %s milliSecondInterval:%d <= 0", mTimerName, milliSecondInterval);
    } else if (mTimeInterval != 0) {
        mTimeInterval = milliSecondInterval;
        mStartRequested = true;
        pthread_cond_broadcast(&mCond);
    }
    pthread_mutex_unlock(&mMutex);
}

bool TimerUtil::isStarted() const {
    pthread_mutex_lock(&mMutex);
    bool started = mIsStarted;
    pthread_mutex_unlock(&mMutex);
    return started;
}

int TimerUtil::onProcess() {
    setKernelThreadName(mTimerName);
    pthread_mutex_lock(&mMutex);
    while (!mStartRequested && mTimeInterval != 0) {
        pthread_cond_wait(&mCond, &mMutex);
        if (!mStartRequested && mTimeInterval != 0) ALOGD("TimerUtil::onProcess %s woken before start", mTimerName);
    }
    if (mTimeInterval != 0) mIsStarted = true;
    while (mTimeInterval != 0) {
        // Each interval is counted from the end of the previous checkAlive: with 2000 ms and a
        // call that takes 300 ms, calls begin about 2300 ms apart. Early wake-ups keep the same
        // due time.
        const timespec due = deadlineAfter(mTimeInterval, mClock);
        while (mTimeInterval != 0 && mClock.timedWait(&mCond, &mMutex, due) != ETIMEDOUT) {
            if (mTimeInterval != 0) ALOGD("TimerUtil::onProcess %s woken before the interval ended", mTimerName);
        }
        if (mTimeInterval == 0) break;
        // The sink runs without the mutex, so checkAlive may itself call start or isStarted, and
        // other threads are not held up by a slow sink.
        pthread_mutex_unlock(&mMutex);
        if (mZstreamingClient == nullptr) {
            ALOGE("TimerUtil::onProcess %s nullptr == mThreadObject err", mTimerName);
        } else {
            mZstreamingClient->checkAlive();
        }
        pthread_mutex_lock(&mMutex);
    }
    pthread_mutex_unlock(&mMutex);
    ALOGD("TimerUtil::onProcess mTimeInterval is 0");
    return 0;
}

}  // namespace android::zstreaming
