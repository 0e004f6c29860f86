/* Flat buffers: named byte pipes between this process and a DSP. Two ends with the same name and
 * instance are one pipe; the DSP's end is opened by the DSP task that serves the name. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The end this process owns. */
#define QVL_FLATBUF_ARM_WRITE 0x00000001u /* this process writes towards the DSP */
#define QVL_FLATBUF_ARM_READ 0x10000000u  /* this process reads what the DSP writes */

typedef struct {
    int32_t instance;
    uint32_t capacity; /* bytes */
} QVL_FLATBUF_CONFIG;

typedef void* QVL_FLATBUF_HANDLE;

/* Null when the end is already open, the capacity is 0 or `end` is neither of the two. */
QVL_FLATBUF_HANDLE QVL_FLATBUF_Create(const char* name, uint32_t end, const QVL_FLATBUF_CONFIG* config);
/* Bytes read (up to size), after waiting up to `wait` ms (-1: without limit) for the first one;
 * 0 when none came; -1 once the DSP has closed its end and nothing is left. */
int QVL_FLATBUF_Read(QVL_FLATBUF_HANDLE handle, void* dst, uint32_t size, int wait);
/* Bytes written; waits up to `wait` ms (-1: without limit) for room; -1 when the DSP has closed
 * its end before anything was written. */
int QVL_FLATBUF_Write(QVL_FLATBUF_HANDLE handle, const void* src, uint32_t size, int wait);
void QVL_FLATBUF_Destroy(QVL_FLATBUF_HANDLE handle);

#ifdef __cplusplus
}
#endif
