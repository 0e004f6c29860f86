/* PCM gain service on the DSP: multiplies every sample by an integer gain, saturating. */
#pragma once

#include <stdint.h>

#include <vokarpc/qvl_types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVL_PCMGAIN_PARAM_CHANNELS 0
#define QVL_PCMGAIN_PARAM_SAMPLE_RATE 1
#define QVL_PCMGAIN_PARAM_BIT_DEPTH 2
#define QVL_PCMGAIN_PARAM_SUPPORTED_RATES 3 /* query, QVL_PARAM_LIST */
#define QVL_PCMGAIN_PARAM_SUPPORTED_BITS 4  /* query, QVL_PARAM_LIST */
#define QVL_PCMGAIN_PARAM_GAIN 5

/* Every call gives 0 or a non-zero failure. Values are int32. Samples of 24 bits are 3 bytes. */
int QVL_PCMGAIN_Create(void** handle);
int QVL_PCMGAIN_GetParam(void* handle, int id, void* value);
int QVL_PCMGAIN_SetParam(void* handle, int id, const void* value);
int QVL_PCMGAIN_Open(void* handle);
int QVL_PCMGAIN_Process(void* handle, const void* input, void* output, uint32_t frames);
int QVL_PCMGAIN_Close(void* handle);
int QVL_PCMGAIN_Destroy(void* handle);

#ifdef __cplusplus
}
#endif
