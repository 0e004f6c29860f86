/* Time stamps for timing DSP calls. */
#pragma once

#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    struct timespec time; /* CLOCK_MONOTONIC */
} aprofiler_timestamp;

void aprofiler_get_cur_timestamp(aprofiler_timestamp* stamp);
/* Whole milliseconds from `start` to `end` (0 when end is earlier). */
unsigned int aprofiler_msec_duration(const aprofiler_timestamp* end, const aprofiler_timestamp* start);

#ifdef __cplusplus
}
#endif
