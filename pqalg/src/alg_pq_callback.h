// PQ-service event intake: the one callback the daemon registers with the picture-quality
// service, decoding each event's payload and calling its setter.
#pragma once

#include <stdint.h>

#define PQ_EVENT_MAX 44
#define PQ_SET_LIGHT_SENSOR_T 7
// An event-32 payload: the reply descriptor (i32) and the command line with its NUL.
#define PQ_COMMAND_PAYLOAD_BYTES 2052

extern "C" {

// 0 when registered.
int32_t alg_add_callback(void);
void alg_pq_callback_process(int32_t event_type, void *event_param, uint32_t param_len, void *unused);

}  // extern "C"
