// Timed waits of the camera service's thread utilities: conditions on the monotonic clock, so
// that a change of the time of day neither shortens nor stretches a wait; deadlines on a
// WaitClock, the system's unless a test gives its own.
#pragma once

#include <pthread.h>
#include <time.h>

#include "utils/wait_clock.h"

namespace android::zstreaming {

// Initialises `cond` to time its waits on the monotonic clock.
void initMonotonicCond(pthread_cond_t* cond);

// The time `milliSecond` from now.
timespec deadlineAfter(int milliSecond, WaitClock& clock = systemWaitClock());

// Milliseconds left until `deadline`, 0 once it has passed.
int millisecondsUntil(const timespec& deadline, WaitClock& clock = systemWaitClock());

// True once the clock has reached `deadline`.
bool isPast(const timespec& deadline, WaitClock& clock = systemWaitClock());

// `a` is at `b` or later.
bool notBefore(const timespec& a, const timespec& b);

}  // namespace android::zstreaming
