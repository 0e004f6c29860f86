// Kernel thread names, monotonic deadlines and the system wait clock of the thread utilities.
#include <cstring>

#include "utils/deadline.h"
#include "utils/thread_name.h"

namespace android::zstreaming {

// Supplies the platform side of the thread utilities: naming the calling thread, and measuring
// waits on one monotonic time line. Conditions from initMonotonicCond, the system clock's now and
// the deadlines built from it share that time line, so they can be passed to each other. Callers
// compute a deadline once with deadlineAfter and then wait for it or compare against it.
void setKernelThreadName(const char* name) {
    char kernelName[16] = {};
    // At most 15 characters are copied into the zeroed array, so the last byte stays the
    // terminator; a 20-character name loses its last 5.
    memcpy(kernelName, name, strnlen(name, sizeof kernelName - 1));
    pthread_setname_np(pthread_self(), kernelName);
}

namespace {

class MonotonicWaitClock : public WaitClock {
public:
    void sleepFor(std::chrono::milliseconds duration) override { tvhost::devices::systemClock().sleepFor(duration); }
    timespec now() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now;
    }
    int timedWait(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec& deadline) override {
        return pthread_cond_timedwait(cond, mutex, &deadline);
    }
};

}  // namespace

WaitClock& systemWaitClock() {
    // Never deleted, so the reference stays valid for threads still running while the process
    // exits.
    static MonotonicWaitClock* clock = new MonotonicWaitClock();
    return *clock;
}

WaitClock& waitClockOr(WaitClock* clock) {
    return clock != nullptr ? *clock : systemWaitClock();
}

void initMonotonicCond(pthread_cond_t* cond) {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must be the clock that now() reads; otherwise a deadline from deadlineAfter would be
    // compared with an unrelated time.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(cond, &attributes);
    pthread_condattr_destroy(&attributes);
}

timespec deadlineAfter(int milliSecond, WaitClock& clock) {
    const timespec now = clock.now();
    // Carries whole seconds over, because a timed wait rejects a tv_nsec of 1000000000 or more. At
    // 10 s 900000000 ns, 1250 ms gives 1150000000 ns here, so the deadline is 10 + 1 + 1 = 12 s
    // and 150000000 ns.
    long long nanoseconds = now.tv_nsec + (long long)(milliSecond % 1000) * 1000000LL;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + milliSecond / 1000 + time_t(nanoseconds / 1000000000LL);
    deadline.tv_nsec = long(nanoseconds % 1000000000LL);
    return deadline;
}

int millisecondsUntil(const timespec& deadline, WaitClock& clock) {
    const timespec now = clock.now();
    long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    return left > 0 ? int(left) : 0;
}

bool isPast(const timespec& deadline, WaitClock& clock) {
    return notBefore(clock.now(), deadline);
}

bool notBefore(const timespec& a, const timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

}  // namespace android::zstreaming
