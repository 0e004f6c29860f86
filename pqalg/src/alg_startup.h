// Daemon start-up and alive watch: the start-up order, and the watch that pings the PQ service
// and registers the callback again when a ping goes unanswered.
#pragma once

#include <stdint.h>

extern "C" {

void alg_set_alive_test(uint32_t value);
uint32_t alg_get_alive_test(void);

}  // extern "C"
