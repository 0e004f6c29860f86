// The named worker thread and its one-slot hand-off.
#define LOG_TAG "zstreamingservice"

#include "utils/PThreadUtil.h"

#include <cstdint>
#include <cstring>

#include <log/log.h>

#include "utils/thread_name.h"

namespace android::zstreaming {
namespace {

// The worker that starts its body before any hand-off: the USB detector's event loop.
constexpr const char* kStartAtOnce = "ThreadUEvent";

}  // namespace

int PThreadUtil::Client::selfProcess(void*, void*) {
    return mParent->onProcess();
}

// The mutex and conditions are made before the arguments are checked, because the destructor
// destroys them in either case. With a null object or an empty name no thread is started, and
// process() then drops its data.
PThreadUtil::PThreadUtil(const char* threadName, ThreadObject* threadObject)
    : mThreadObject(threadObject), mThreadName(threadName) {
    pthread_mutex_init(&mMutex, nullptr);
    pthread_cond_init(&mCond, nullptr);
    pthread_cond_init(&mIdleCond, nullptr);
    bool usable = true;
    if (threadObject == nullptr) {
        ALOGE("PThreadUtil nullptr == threadObject err");
        usable = false;
    }
    if (threadName == nullptr || threadName[0] == '\0') {
        ALOGE("PThreadUtil nullptr == threadName err");
        usable = false;
    }
    if (!usable) return;
    mClient = new Client(this);
    // Held across pthread_create so that the worker cannot reach its first hand-off, or clear
    // mIsInited at its end, before mIsInited is set here. A "ThreadUEvent" body takes no lock
    // first and may already be running.
    pthread_mutex_lock(&mMutex);
    int error = pthread_create(&mThread, nullptr, threadWork, mClient);
    if (error != 0) {
        ALOGE("PThreadUtil %s pthread_create:%d", threadName, error);
        delete mClient;
        mClient = nullptr;
    } else {
        mIsInited = true;
    }
    pthread_mutex_unlock(&mMutex);
}

PThreadUtil::~PThreadUtil() {
    pthread_mutex_lock(&mMutex);
    if (mIsInited) {
        // Null is the order to stop; process() refuses null, so only the destructor sends it. A
        // hand-off made earlier is finished first. The body of "ThreadUEvent" must be told to end
        // beforehand, or the join below waits for ever.
        handOff(nullptr);
        // Released before the join, since the worker needs the mutex to take the null and to
        // finish.
        pthread_mutex_unlock(&mMutex);
        void* exitRet = nullptr;
        pthread_join(mThread, &exitRet);
        ALOGD("~PThreadUtil %s exitRet:%d", mThreadName, int(reinterpret_cast<intptr_t>(exitRet)));
        delete mClient;
    } else {
        pthread_mutex_unlock(&mMutex);
        ALOGD("~PThreadUtil mIsInited:%d", 0);
    }
    pthread_cond_destroy(&mIdleCond);
    pthread_cond_destroy(&mCond);
    pthread_mutex_destroy(&mMutex);
}

bool PThreadUtil::isInited() const {
    pthread_mutex_lock(&mMutex);
    bool inited = mIsInited;
    pthread_mutex_unlock(&mMutex);
    return inited;
}

// Blocks while the worker is busy, then returns without waiting for the new data to be handled.
// Only the pointer is kept, so the data must outlive the worker's use of it. A body handling a
// hand-off must not call this on its own worker: it would wait for itself to become idle.
void PThreadUtil::process(void* data) {
    if (data == nullptr) {
        ALOGD("PThreadUtil::process %s nullptr == data", mThreadName);
        return;
    }
    pthread_mutex_lock(&mMutex);
    if (!mIsInited) {
        pthread_mutex_unlock(&mMutex);
        ALOGD("PThreadUtil::process %s mIsInited:%d", mThreadName, 0);
        return;
    }
    handOff(data);
    pthread_mutex_unlock(&mMutex);
}

// Under mMutex. Waits until the worker waits and has no hand-off pending, so that no hand-off
// overwrites one the worker has not taken yet.
void PThreadUtil::handOff(void* data) {
    while (mIsInited && (mIsBusy || mHandOffPending)) pthread_cond_wait(&mIdleCond, &mMutex);
    // The worker may have ended during the wait; the data is then dropped.
    if (!mIsInited) return;
    mData = data;
    mHandOffPending = true;
    pthread_cond_signal(&mCond);
}

// Under mMutex. Marking itself idle and waiting are one step, so a hand-off made in between is
// not lost; a wake-up without a pending hand-off runs nothing.
void* PThreadUtil::takeHandOff() {
    mIsBusy = false;
    pthread_cond_broadcast(&mIdleCond);
    while (!mHandOffPending) {
        pthread_cond_wait(&mCond, &mMutex);
        if (!mHandOffPending) ALOGD("PThreadUtil::onProcess %s woken with nothing pending", mThreadName);
    }
    mHandOffPending = false;
    // Set under the same lock as the take, so the next hand-off waits until the body has finished,
    // not merely until the slot is empty.
    mIsBusy = true;
    return mData;
}

int PThreadUtil::onProcess() {
    ALOGD("PThreadUtil::onProcess %s", mThreadName);
    setKernelThreadName(mThreadName);
    // Compares the text of the name. When this body returns, the thread goes on to wait for
    // hand-offs like any other worker, which is how it receives the destructor's null.
    if (strcmp(mThreadName, kStartAtOnce) == 0) {
        int retInt = mThreadObject->selfProcess(const_cast<char*>(mThreadName),
                                                const_cast<char*>(mThreadName));
        if (retInt != 0) ALOGD("PThreadUtil::onProcess %s retInt:%d", mThreadName, retInt);
    }
    pthread_mutex_lock(&mMutex);
    void* data = takeHandOff();
    pthread_mutex_unlock(&mMutex);
    while (data != nullptr) {
        if (mThreadObject == nullptr) {
            ALOGD("PThreadUtil::onProcess %s nullptr == mThreadObject err", mThreadName);
        } else {
            // Runs without mMutex, so isInited() does not have to wait for a long body. A non-zero
            // result is logged and the worker carries on.
            int retInt = mThreadObject->selfProcess(data, const_cast<char*>(mThreadName));
            if (retInt != 0) ALOGD("PThreadUtil::onProcess %s retInt:%d", mThreadName, retInt);
        }
        pthread_mutex_lock(&mMutex);
        data = takeHandOff();
        pthread_mutex_unlock(&mMutex);
    }
    ALOGD("PThreadUtil::onProcess %s mData is null", mThreadName);
    pthread_mutex_lock(&mMutex);
    // The broadcast wakes callers waiting in handOff, which then see mIsInited false and give up.
    mIsInited = false;
    mIsBusy = false;
    pthread_cond_broadcast(&mIdleCond);
    pthread_mutex_unlock(&mMutex);
    return 0;
}

}  // namespace android::zstreaming
