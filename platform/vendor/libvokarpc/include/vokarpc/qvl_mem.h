/* Shared memory blocks between the ARM side and the DSPs. A block has an address in this process
 * and another one for the DSP; what the process writes reaches the DSP only through
 * QVL_MEM_Clean, what the DSP writes reaches the process only through QVL_MEM_Invalidate. */
#pragma once

#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* QVL_MEM_HANDLE;

/* Null when the size is 0 or no memory is left. */
QVL_MEM_HANDLE QVL_MEM_Allocate(uint32_t size);
void* QVL_MEM_GetVirtAddr(QVL_MEM_HANDLE handle);
/* The block's DSP address; 0 for an unknown handle. */
uint32_t QVL_MEM_GetPhyAddr(QVL_MEM_HANDLE handle);
/* 0, or -1 for an unknown handle or a size beyond the block. */
int QVL_MEM_Clean(QVL_MEM_HANDLE handle, uint32_t size);
int QVL_MEM_Invalidate(QVL_MEM_HANDLE handle, uint32_t size);
/* Copies `size` bytes between the DSP sides of two blocks. */
int QVL_MEM_Transfer(QVL_MEM_HANDLE dst, QVL_MEM_HANDLE src, uint32_t size);
void QVL_MEM_Free(QVL_MEM_HANDLE handle);
/* Frees every block still held by process `pid`; the number freed. */
int QVL_MEM_Recycle(pid_t pid);

#ifdef __cplusplus
}
#endif
