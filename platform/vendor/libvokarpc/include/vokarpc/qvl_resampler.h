/* Resamplers for 16-bit little-endian PCM. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* QVL_SRC_HANDLE;

/* 0 when a rate or the channel count is not positive. */
QVL_SRC_HANDLE QVL_SRCS16LE_Init(int inRate, int outRate, int channels);
/* Resamples `inSamples` frames into at most `outSamples` frames (interleaved channels); the frames
 * produced, or -1. Frames beyond `outSamples` are dropped. */
int QVL_SRCS16LE_Exec(QVL_SRC_HANDLE handle, int16_t* out, int outSamples, const int16_t* in, int inSamples);
void QVL_SRCS16LE_DeInit(QVL_SRC_HANDLE handle);

/* Voice resampler, mono: each call turns inBytes into exactly inBytes * outRate / inRate bytes. */
void* qvl_resampler_init(int inRate, int outRate);
/* 0, or an error code: QVL_RESAMPLER_ERR_ARGS, or QVL_RESAMPLER_ERR_RATIO when the chunk does not
 * give a whole number of output samples. */
int qvl_resampler(void* handle, void* out, const void* in, uint32_t inBytes);
void qvl_resampler_destroy(void* handle);

#define QVL_RESAMPLER_ERR_ARGS 0x8001
#define QVL_RESAMPLER_ERR_RATIO 0x8002

#ifdef __cplusplus
}
#endif
