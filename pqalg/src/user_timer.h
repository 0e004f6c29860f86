// User timers: one thread wakes every 10 ms, brings the timer list up to date and runs the
// callbacks of the timers that expired. Times are milliseconds of the OS tick.
#pragma once

#include <stdint.h>

typedef void (*user_timer_callback)(uint32_t arg);

extern "C" {

int32_t user_timer_init(void);
// Answers 1 on success and writes a handle that is unique among the live timers and never 0.
int32_t user_timer_create(uint32_t *handle, user_timer_callback callback, uint32_t arg, uint32_t first_ms,
                          uint32_t reload_ms, uint8_t enable);
int32_t user_timer_delete(uint32_t id);
int32_t user_timer_reset(uint32_t id, user_timer_callback callback, uint32_t first_ms, uint32_t reload_ms,
                         uint8_t enable);
int32_t user_timer_control(uint32_t id, uint8_t enable);
void debug_print_user_timer(void);

// Smallest time left over the running timers, 0xFFFFFFFF when none runs.
uint32_t user_timer_min_left(void);

}  // extern "C"
