// A named worker thread fed through a one-slot hand-off: process(data) waits until the worker is
// idle, then the worker runs its body with that data. A worker named "ThreadUEvent" runs its body
// once at start, before any hand-off.
#pragma once

#include <pthread.h>

#include "utils/ThreadObject.h"

namespace android::zstreaming {

class PThreadUtil {
public:
    PThreadUtil(const char* threadName, ThreadObject* threadObject);
    // Ends the worker (after the hand-off it runs) and joins it.
    ~PThreadUtil();
    PThreadUtil(const PThreadUtil&) = delete;
    PThreadUtil& operator=(const PThreadUtil&) = delete;

    // Runs the body with `data` (non-null) on the worker; returns once the worker has taken it.
    void process(void* data);
    bool isInited() const;

private:
    class Client : public ThreadObject {
    public:
        explicit Client(PThreadUtil* parent) : mParent(parent) {}
        int selfProcess(void* data1, void* data2) override;

    private:
        PThreadUtil* mParent;
    };
    friend struct PThreadUtilPeer;

    int onProcess();
    // Under mMutex: waits until a hand-off is pending and takes it.
    void* takeHandOff();
    void handOff(void* data);

    ThreadObject* mThreadObject;
    Client* mClient = nullptr;
    pthread_t mThread{};
    mutable pthread_mutex_t mMutex;
    pthread_cond_t mCond;      // a hand-off is pending
    pthread_cond_t mIdleCond;  // the worker waits for a hand-off
    bool mIsInited = false;
    bool mIsBusy = true;       // until the worker first waits
    bool mHandOffPending = false;
    const char* mThreadName;
    void* mData = nullptr;
};

}  // namespace android::zstreaming
