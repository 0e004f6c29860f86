// One worker thread for the client's callbacks, started on first use and kept for the process.
#include "callback_thread.h"

#include <tvhost/audio/test_hooks.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace android::audio_framework {
namespace {

// Callers append to a first-in, first-out queue under the mutex, and one detached thread takes
// entries off the front and runs each with the mutex released. The first post starts that thread;
// later posts only queue and wake it. waitForCallbacks posts a marker of its own and blocks until
// it has run, so whatever was queued before it has finished by then.
struct CallbackQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> pending;
    bool started = false;

    void run() {
        pthread_setname_np(pthread_self(), "AudioCallbacks");
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !pending.empty(); });
            std::function<void()> next = std::move(pending.front());
            pending.pop_front();
            lock.unlock();
            // Runs unlocked, so a callback can itself post without deadlocking on the
            // non-recursive mutex.
            next();
            lock.lock();
        }
    }
};

// Never destroyed: the worker may still run while the process exits.
CallbackQueue& queue() {
    static CallbackQueue* instance = new CallbackQueue();
    return *instance;
}

}  // namespace

void postCallback(std::function<void()> callback) {
    CallbackQueue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.pending.push_back(std::move(callback));
    if (!q.started) {
        q.started = true;
        std::thread([&q] { q.run(); }).detach();
    }
    q.wake.notify_one();
}

}  // namespace android::audio_framework

namespace tvhost::audio {

// Must not be called from a callback: the worker would wait for a marker that only it can run.
void waitForCallbacks() {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    android::audio_framework::postCallback([&] {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ran.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    ran.wait(lock, [&] { return done; });
}

}  // namespace tvhost::audio
