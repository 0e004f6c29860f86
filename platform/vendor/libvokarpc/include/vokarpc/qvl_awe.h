/* Wake engine on the DSP: wake-word detection and voice processing. Input comes from this process
 * (input mode 1: QVL_AWE_PushBuf chunks or QVL_AWE_Process calls) or from the DSP's microphones
 * (input mode 0). Data and events reach the handlers on the engine's own thread. */
#pragma once

#include <stdint.h>

#include <vokarpc/qvl_types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVL_AWE_PARAM_INPUT_MODE 0
#define QVL_AWE_PARAM_SAMPLE_RATE 1
#define QVL_AWE_PARAM_SAMPLE_BITS 2
#define QVL_AWE_PARAM_REF_CHANNELS 4     /* query: 1 or 2 */
#define QVL_AWE_PARAM_SUPPORTED_RATES 8  /* query, QVL_PARAM_LIST */
#define QVL_AWE_PARAM_SUPPORTED_BITS 9   /* query, QVL_PARAM_LIST */

#define QVL_AWE_DATA_ASR 1
#define QVL_AWE_EVENT_WAKE 2
#define QVL_AWE_DATA_VOIP 3

/* One chunk: 320 16-bit samples (640 bytes) per channel. */
#define QVL_AWE_CHUNK_BYTES 640

typedef void (*QVL_AWE_DATA_HANDLER)(void* engine, int type, void* data, uint32_t size, void* user);
typedef void (*QVL_AWE_EVENT_HANDLER)(void* engine, int type, void* user);

int QVL_AWE_Create(void** handle);
int QVL_AWE_AddDataHandler(void* handle, int type, QVL_AWE_DATA_HANDLER handler, void* user);
int QVL_AWE_AddEventHandler(void* handle, int type, QVL_AWE_EVENT_HANDLER handler, void* user);
int QVL_AWE_SetParam(void* handle, int id, const void* value);
int QVL_AWE_GetParam(void* handle, int id, void* value);
int QVL_AWE_Open(void* handle);
/* Input mode 1, in step: four 640-byte inputs (mic0, mic1, ref1, ref2) give the ASR and VoIP
 * outputs; outputBytes[0..1] in: capacities, out: bytes made; *wake 1 when a wake word ended. */
int QVL_AWE_Process(void* handle, void* inputs[4], uint32_t* inputBytes, void* outputs[2],
                    uint32_t outputBytes[2], int* wake);
/* Input mode 1, queued: one chunk of mic0, mic1, ref1 (and ref2 with two references) interleaved
 * sample by sample. 0 accepted, -1 busy (push it again later), other values are errors. */
int QVL_AWE_PushBuf(void* handle, const void* buffer, uint32_t bytes);
int QVL_AWE_Close(void* handle);
int QVL_AWE_Destroy(void* handle);

#ifdef __cplusplus
}
#endif
