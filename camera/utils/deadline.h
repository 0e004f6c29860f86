// Timed waits of the camera service's thread utilities: conditions on the monotonic clock, so
// that a change of the time of day neither shortens nor stretches a wait.
#pragma once

#include <pthread.h>
#include <time.h>

namespace android::zstreaming {

// Initialises `cond` to time its waits on the monotonic clock.
void initMonotonicCond(pthread_cond_t* cond);

// The monotonic time `milliSecond` from now.
timespec deadlineAfter(int milliSecond);

// Milliseconds left until `deadline`, 0 once it has passed.
int millisecondsUntil(const timespec& deadline);

// True once the monotonic clock has reached `deadline`.
bool isPast(const timespec& deadline);

}  // namespace android::zstreaming
