// Mutex and its scoped lock, over pthread mutexes.
#pragma once

#include <utils/Errors.h>

#include <pthread.h>

namespace android {

// Wraps a pthread mutex, with Autolock tying the lock to a scope and Condition reaching the raw
// mutex for its waits. Neither class can be copied, as a pthread mutex must stay at the address
// where it was initialised.
class Condition;

class Mutex {
public:
    enum { PRIVATE = 0, SHARED = 1 };

    Mutex() { pthread_mutex_init(&mMutex, nullptr); }
    explicit Mutex(const char* /*name*/) : Mutex() {}
    explicit Mutex(int type, const char* /*name*/ = nullptr) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        // The mutex must itself lie in memory that the processes share; this attribute alone does
        // not share it.
        if (type == SHARED) pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutex_init(&mMutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~Mutex() { pthread_mutex_destroy(&mMutex); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // pthread returns positive error numbers, so negating them gives status_t values.
    status_t lock() { return -pthread_mutex_lock(&mMutex); }
    void unlock() { pthread_mutex_unlock(&mMutex); }
    // OK when taken, else a negative errno (-EBUSY when held elsewhere).
    status_t tryLock() { return -pthread_mutex_trylock(&mMutex); }

    class Autolock {
    public:
        explicit Autolock(Mutex& mutex) : mLock(mutex) { mLock.lock(); }
        explicit Autolock(Mutex* mutex) : mLock(*mutex) { mLock.lock(); }
        // Runs on early returns too. The mutex must outlive this object, which holds only a
        // reference.
        ~Autolock() { mLock.unlock(); }
        Autolock(const Autolock&) = delete;
        Autolock& operator=(const Autolock&) = delete;

    private:
        Mutex& mLock;
    };

private:
    friend class Condition;
    pthread_mutex_t mMutex;
};

typedef Mutex::Autolock AutoMutex;

}  // namespace android
