/* The DSPs' own PCM channels, read in bytes. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct qvl_pcm_config {
    uint32_t channels;
    uint32_t rate;
    uint32_t period_size; /* frames */
    uint32_t period_count;
    uint32_t format; /* 1 */
};

/* Null when the DSP id, device or configuration is not served. */
void* QVL_PCM_Open(int dspId, int device, int flags, const struct qvl_pcm_config* config);
/* Bytes read into `buffer`, or a negative errno. */
int QVL_PCM_Read(void* handle, void* buffer, uint32_t bytes);
int QVL_PCM_Close(void* handle);

#ifdef __cplusplus
}
#endif
