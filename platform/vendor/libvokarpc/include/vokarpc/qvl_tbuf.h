/* T buffer: a ring with one writer and several consumers, each with its own read position. Space
 * is what the slowest consumer leaves; the write and read addresses are contiguous for as many
 * bytes as the space or fullness reported. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* QVL_TBUF_HANDLE;

/* 0 on failure. */
QVL_TBUF_HANDLE QVL_TBUF_Create(uint32_t size);
/* 0, or -1 for an id in use / unknown. */
int QVL_TBUF_AddConsumer(QVL_TBUF_HANDLE handle, int id);
int QVL_TBUF_RemoveConsumer(QVL_TBUF_HANDLE handle, int id);
int QVL_TBUF_GetSpace(QVL_TBUF_HANDLE handle, size_t* bytes);
int QVL_TBUF_GetWrPtr(QVL_TBUF_HANDLE handle, uint32_t* ignored, void** address);
int QVL_TBUF_UpdateWrOffset(QVL_TBUF_HANDLE handle, size_t bytes);
int QVL_TBUF_GetFullness(QVL_TBUF_HANDLE handle, int consumer, size_t* bytes);
int QVL_TBUF_GetRdPtr(QVL_TBUF_HANDLE handle, int consumer, uint32_t* ignored, void** address);
int QVL_TBUF_UpdateRdOffset(QVL_TBUF_HANDLE handle, int consumer, size_t bytes);
void QVL_TBUF_Destroy(QVL_TBUF_HANDLE handle);

#ifdef __cplusplus
}
#endif
