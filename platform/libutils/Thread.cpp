// Thread runs detached; join() waits on a condition the thread signals on its way out, so the
// last strong reference may be dropped on the thread itself.
#define LOG_TAG "Thread"
#include <utils/Thread.h>

#include <log/log.h>

#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace android {

namespace {
pid_t currentTid() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}
}  // namespace

Thread::Thread(bool /*canCallJava*/) {}

Thread::~Thread() = default;

status_t Thread::readyToRun() {
    return OK;
}

status_t Thread::run(const char* name, int32_t /*priority*/, size_t stack) {
    // Declared before the lock so that, on failure, the reference goes after the unlock: it may
    // be the last one.
    sp<Thread> dropOnFailure;
    Mutex::Autolock lock(mLock);
    if (mRunning) return INVALID_OPERATION;
    mStatus = OK;
    mExitPending = false;
    mTid = -1;
    // Linux keeps 15 characters of a thread's name.
    snprintf(mName, sizeof mName, "%s", name != nullptr ? name : "");
    mHoldSelf = sp<Thread>::fromExisting(this);
    mRunning = true;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stack != 0) pthread_attr_setstacksize(&attr, stack);
    const int rc = pthread_create(&mThread, &attr, &Thread::entry, this);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        ALOGE("could not create thread \"%s\": %s", mName, strerror(rc));
        mRunning = false;
        mStatus = UNKNOWN_ERROR;
        dropOnFailure = std::move(mHoldSelf);
        return UNKNOWN_ERROR;
    }
    return OK;
}

void* Thread::entry(void* arg) {
    Thread* const self = static_cast<Thread*>(arg);
    sp<Thread> strong;
    {
        Mutex::Autolock lock(self->mLock);
        strong = std::move(self->mHoldSelf);
        self->mTid = currentTid();
        if (self->mName[0] != '\0') pthread_setname_np(pthread_self(), self->mName);
    }
    wp<Thread> weak(strong);

    bool first = true;
    for (;;) {
        bool keepGoing;
        if (first) {
            first = false;
            const status_t status = self->readyToRun();
            {
                Mutex::Autolock lock(self->mLock);
                self->mStatus = status;
            }
            keepGoing = status == OK && !self->exitPending() && self->threadLoop();
        } else {
            keepGoing = self->threadLoop();
        }

        {
            Mutex::Autolock lock(self->mLock);
            if (!keepGoing || self->mExitPending) {
                self->mExitPending = true;
                self->mRunning = false;
                self->mTid = -1;
                self->mThreadExited.broadcast();
                keepGoing = false;
            }
        }
        if (!keepGoing) break;

        // Between iterations the thread holds only a weak reference, so that the object can go
        // when everyone else has let it go.
        strong.clear();
        strong = weak.promote();
        if (strong == nullptr) break;
    }
    // `strong` may hold the last reference: the object goes here, after the lock was released.
    return nullptr;
}

void Thread::requestExit() {
    Mutex::Autolock lock(mLock);
    mExitPending = true;
}

status_t Thread::requestExitAndWait() {
    requestExit();
    return join();
}

status_t Thread::join() {
    Mutex::Autolock lock(mLock);
    if (mRunning && mTid == currentTid()) {
        ALOGW("Thread \"%s\" cannot join itself", mName);
        return WOULD_BLOCK;
    }
    while (mRunning) mThreadExited.wait(mLock);
    return mStatus;
}

bool Thread::isRunning() const {
    Mutex::Autolock lock(mLock);
    return mRunning;
}

pid_t Thread::getTid() const {
    Mutex::Autolock lock(mLock);
    return mRunning ? mTid : -1;
}

bool Thread::exitPending() const {
    Mutex::Autolock lock(mLock);
    return mExitPending;
}

}  // namespace android
