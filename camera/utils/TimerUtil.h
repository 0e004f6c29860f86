// A named periodic thread: once started it calls the sink's checkAlive every interval until it is
// destroyed. The first call comes one interval after start.
#pragma once

#include <pthread.h>

#include "utils/IZStreamingClient.h"
#include "utils/ThreadObject.h"
#include "utils/wait_clock.h"

namespace android::zstreaming {

class TimerUtil {
public:
    // The intervals run on `clock`; null: the system's.
    TimerUtil(const char* timerName, IZStreamingClient* zstreamingClient, WaitClock* clock = nullptr);
    // Stops the thread (at once, also in the middle of an interval) and joins it.
    ~TimerUtil();
    TimerUtil(const TimerUtil&) = delete;
    TimerUtil& operator=(const TimerUtil&) = delete;

    // Starts the calls every `milliSecondInterval` ms; once started, later calls change nothing.
    void start(int milliSecondInterval);
    bool isStarted() const;

private:
    class Client : public ThreadObject {
    public:
        explicit Client(TimerUtil* parent) : mParent(parent) {}
        int selfProcess(void* data1, void* data2) override;

    private:
        TimerUtil* mParent;
    };
    friend struct TimerUtilPeer;

    int onProcess();

    IZStreamingClient* mZstreamingClient;
    WaitClock& mClock;
    Client* mClient = nullptr;
    pthread_t mThread{};
    mutable pthread_mutex_t mMutex;
    pthread_cond_t mCond;
    const char* mTimerName;
    bool mIsInited = false;
    int mTimeInterval = 2000;     // 0 tells the thread to end
    bool mStartRequested = false;  // start() was called; the thread may not have seen it yet
    bool mIsStarted = false;
};

}  // namespace android::zstreaming
