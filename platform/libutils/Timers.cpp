// systemTime over clock_gettime.
#include <utils/Timers.h>

#include <climits>
#include <ctime>

// Reads a clock chosen by index as nanoseconds, with out-of-range indexes falling back to the
// monotonic clock, and turns deadlines into millisecond delays.
nsecs_t systemTime(int clock) {
    static const clockid_t kClocks[] = {CLOCK_REALTIME, CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID,
                                        CLOCK_THREAD_CPUTIME_ID, CLOCK_BOOTTIME};
    const clockid_t id = (clock >= 0 && clock <= SYSTEM_TIME_BOOTTIME) ? kClocks[clock]
                                                                        : CLOCK_MONOTONIC;
    struct timespec ts {};
    clock_gettime(id, &ts);
    return static_cast<nsecs_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int toMillisecondTimeoutDelay(nsecs_t referenceTime, nsecs_t timeoutTime) {
    if (timeoutTime <= referenceTime) return 0;
    // Rounds up so a wait does not end early: 1500000 ns left gives 2 ms, not 1.
    const nsecs_t ms = (timeoutTime - referenceTime + 999999LL) / 1000000LL;
    return ms > INT_MAX ? -1 : static_cast<int>(ms);
}
