// The server's notification thread.
#include "notifier.h"

#include <pthread.h>

namespace audio_sim {

// The thread starts in the constructor, which works because mThread is declared last: the mutex,
// the queue and the flag exist before run() uses them.
Notifier::Notifier() : mThread([this] { run(); }) {}

Notifier::~Notifier() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mWake.notify_one();
    mThread.join();
}

void Notifier::post(std::function<void()> notice) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.push_back(std::move(notice));
    }
    mWake.notify_one();
}

void Notifier::run() {
    pthread_setname_np(pthread_self(), "AudioNotifier");
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStopping || !mPending.empty(); });
        // Stopping ends the loop only once the queue is empty, so the destructor's join waits
        // until the notices already posted have run.
        if (mPending.empty()) return;
        std::function<void()> notice = std::move(mPending.front());
        mPending.pop_front();
        // The notice runs unlocked, so post() is not held up meanwhile.
        lock.unlock();
        notice();
        lock.lock();
    }
}

}  // namespace audio_sim
