// Nanosecond time values and the system clocks.
#pragma once

#include <cstdint>

// Represents times and durations as signed 64-bit nanosecond counts, reads them from a selectable
// clock and converts them to and from coarser units. The declarations also compile as C, and the
// short conversion names simply forward to the long ones.
typedef int64_t nsecs_t;

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SYSTEM_TIME_REALTIME = 0,
    SYSTEM_TIME_MONOTONIC = 1,
    SYSTEM_TIME_PROCESS = 2,
    SYSTEM_TIME_THREAD = 3,
    SYSTEM_TIME_BOOTTIME = 4,
};

#ifdef __cplusplus
nsecs_t systemTime(int clock = SYSTEM_TIME_MONOTONIC);
#else
// C has no default arguments, so C callers must name the clock.
nsecs_t systemTime(int clock);
#endif

// Milliseconds from now until `referenceTime` (rounded up), 0 when passed, -1 when too far.
int toMillisecondTimeoutDelay(nsecs_t referenceTime, nsecs_t timeoutTime);

#ifdef __cplusplus
}
#endif

// The product must fit in 64 bits, which limits seconds to about 9.2 billion either way.
static inline nsecs_t seconds_to_nanoseconds(nsecs_t secs) { return secs * 1000000000; }
static inline nsecs_t milliseconds_to_nanoseconds(nsecs_t ms) { return ms * 1000000; }
static inline nsecs_t microseconds_to_nanoseconds(nsecs_t us) { return us * 1000; }
// Division drops the remainder toward zero: 1999999999 ns gives 1 s, and -1 ns gives 0.
static inline nsecs_t nanoseconds_to_seconds(nsecs_t ns) { return ns / 1000000000; }
static inline nsecs_t nanoseconds_to_milliseconds(nsecs_t ns) { return ns / 1000000; }
static inline nsecs_t nanoseconds_to_microseconds(nsecs_t ns) { return ns / 1000; }
static inline nsecs_t s2ns(nsecs_t v) { return seconds_to_nanoseconds(v); }
static inline nsecs_t ms2ns(nsecs_t v) { return milliseconds_to_nanoseconds(v); }
static inline nsecs_t us2ns(nsecs_t v) { return microseconds_to_nanoseconds(v); }
static inline nsecs_t ns2s(nsecs_t v) { return nanoseconds_to_seconds(v); }
static inline nsecs_t ns2ms(nsecs_t v) { return nanoseconds_to_milliseconds(v); }
static inline nsecs_t ns2us(nsecs_t v) { return nanoseconds_to_microseconds(v); }
