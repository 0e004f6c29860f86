// The clock of the camera service's timed waits: a device clock (its pauses) that also tells the
// time and ends a condition wait at a deadline on that time. Where a part takes one, null means
// the system's monotonic clock, so the service runs unchanged; a test puts a clock it moves itself.
#pragma once

#include <pthread.h>
#include <time.h>

#include <tvhost/devices/clock.h>

namespace android::zstreaming {

class WaitClock : public tvhost::devices::Clock {
public:
    virtual timespec now() = 0;
    // As pthread_cond_timedwait on a condition of initMonotonicCond, with `deadline` on this
    // clock: called and returning with `mutex` held; ETIMEDOUT once the deadline has passed.
    virtual int timedWait(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec& deadline) = 0;
};

WaitClock& systemWaitClock();
// `clock`, or the system's when it is null.
WaitClock& waitClockOr(WaitClock* clock);

}  // namespace android::zstreaming
