/* The DSP's microphone processing client: raw microphone data and the processed stream (16 kHz,
 * two channels fewer than captured), handed out as buffers that go back after use. */
#pragma once

#include <stdint.h>

#include <vokarpc/pcm_client.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PCM_PROCESS_STREAM_PROCESSED 0
#define PCM_PROCESS_STREAM_RAW 1

struct pcm_process_buffer {
    void* data;
    uint32_t length; /* bytes */
    uint32_t index;
};

/* 0 when the configuration is not served. */
uintptr_t pcm_process_client_open(unsigned int card, unsigned int device, unsigned int flags,
                                  const struct pcm_client_config* config);
/* 0 with the next buffer of the stream, negative on failure; `timeout` is ignored. */
int pcm_process_client_dqbuf(uintptr_t handle, struct pcm_process_buffer* buffer, int timeout, int stream);
int pcm_process_client_qbuf(uintptr_t handle, struct pcm_process_buffer* buffer, int stream);
int pcm_process_client_close(uintptr_t handle);

#ifdef __cplusplus
}
#endif
