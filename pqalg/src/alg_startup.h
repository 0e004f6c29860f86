// Daemon start-up and alive watch: the start-up order, and the watch that pings the PQ service
// and registers the callback again when a ping goes unanswered.
#pragma once

#include <stdint.h>

extern "C" {

// Configuration, defaults and engines, registration, sensors and dimming, the worker threads.
void alg_startup(void);
// The alive watch, `rounds` rounds of 2 s, or for ever when `rounds` is 0.
void alg_alive_watch(uint32_t rounds);

void alg_set_alive_test(uint32_t value);
uint32_t alg_get_alive_test(void);

}  // extern "C"
