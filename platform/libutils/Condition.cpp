// Condition over a monotonic-clock pthread condition, so waits ignore wall-clock changes.
#include <utils/Condition.h>

#include <cstdint>
#include <ctime>

namespace android {

Condition::Condition(int type) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Must be the clock waitRelative() reads, because the deadline passed to the wait is an
    // absolute time on it.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (type == SHARED) pthread_condattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_cond_init(&mCond, &attr);
    pthread_condattr_destroy(&attr);
}

status_t Condition::waitRelative(Mutex& mutex, nsecs_t reltime) {
    if (reltime < 0) reltime = 0;
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const nsecs_t now = static_cast<nsecs_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    // Caps the deadline, as a reltime near INT64_MAX would overflow the sum.
    const nsecs_t deadline = reltime > INT64_MAX - now ? INT64_MAX : now + reltime;
    ts.tv_sec = static_cast<time_t>(deadline / 1000000000LL);
    // 5.8 s plus 0.5 s is 6300000000 ns, split into 6 s and 300000000 ns.
    ts.tv_nsec = static_cast<long>(deadline % 1000000000LL);
    return -pthread_cond_timedwait(&mCond, &mutex.mMutex, &ts);
}

}  // namespace android
