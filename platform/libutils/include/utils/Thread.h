// Thread: a reference-counted worker that calls threadLoop() until it returns false or an exit
// is requested. The running thread holds a strong reference to itself during each iteration.
#pragma once

#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include <pthread.h>
#include <sys/types.h>

namespace android {

enum {
    PRIORITY_LOWEST = 19,
    PRIORITY_BACKGROUND = 10,
    PRIORITY_NORMAL = 0,
    PRIORITY_FOREGROUND = -2,
    PRIORITY_DISPLAY = -4,
    PRIORITY_URGENT_DISPLAY = -8,
    PRIORITY_AUDIO = -16,
    PRIORITY_URGENT_AUDIO = -19,
    PRIORITY_HIGHEST = -20,
    PRIORITY_DEFAULT = PRIORITY_NORMAL,
    PRIORITY_MORE_FAVORABLE = -1,
    PRIORITY_LESS_FAVORABLE = +1,
};

class Thread : virtual public RefBase {
public:
    explicit Thread(bool canCallJava = true);
    ~Thread() override;

    // Starts the thread; the name is cut to the 15 characters Linux keeps. INVALID_OPERATION
    // when it is already running.
    virtual status_t run(const char* name, int32_t priority = PRIORITY_DEFAULT, size_t stack = 0);
    // Asks the loop to stop after the current iteration; does not wait.
    virtual void requestExit();
    // Called once on the new thread before the first threadLoop(); a non-OK result ends it.
    virtual status_t readyToRun();
    // requestExit() and join(); WOULD_BLOCK when called from the thread itself.
    status_t requestExitAndWait();
    // Waits until the thread has ended; WOULD_BLOCK when called from the thread itself.
    status_t join();
    bool isRunning() const;
    // Kernel id of the running thread, -1 when not running.
    pid_t getTid() const;

protected:
    bool exitPending() const;

private:
    // One iteration of work; returning false ends the thread.
    virtual bool threadLoop() = 0;

    static void* entry(void* arg);

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    mutable Mutex mLock;
    Condition mThreadExited;
    status_t mStatus = OK;
    bool mExitPending = false;
    bool mRunning = false;
    sp<Thread> mHoldSelf;
    pthread_t mThread{};
    pid_t mTid = -1;
    char mName[16] = {};
};

}  // namespace android
