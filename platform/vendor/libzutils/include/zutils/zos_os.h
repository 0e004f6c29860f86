// OS layer of libzutils: threads, locks, sleeping and the millisecond tick.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Timeout value that waits until the object is obtained.
#define OS_WAIT_FOREVER (-256)

typedef struct zos_mutex *os_mutex_t;
typedef struct zos_semaphore *os_semaphore_t;
typedef void (*os_thread_entry)(void *arg);

// Handle of the new thread, -1 on failure. The name is cut to the 15 characters Linux keeps and
// the stack raised to what the host needs; the priority is recorded, not applied.
int32_t os_thread_create(os_thread_entry entry, void *arg, uint32_t stack_bytes, int32_t priority,
                         const char *name);
// Waits for the thread to end and releases its handle; 0 on success.
int32_t os_thread_delete(int32_t handle);

// Recursive mutex: its owner may obtain it again. Obtain/release answer non-zero on success;
// a timeout other than OS_WAIT_FOREVER is in milliseconds.
os_mutex_t os_mutex_create(const char *name);
int32_t os_mutex_obtain(os_mutex_t mutex, int32_t timeout_ms);
int32_t os_mutex_release(os_mutex_t mutex);
int32_t os_mutex_delete(os_mutex_t mutex);

// Counting semaphore. Like every platform call, wait, post and delete answer 0 on success; a wait
// answers -1 on timeout.
os_semaphore_t os_semaphore_create(uint32_t initial_count, const char *name);
int32_t os_semaphore_wait(os_semaphore_t semaphore, int32_t timeout_ms);
int32_t os_semaphore_post(os_semaphore_t semaphore);
int32_t os_semaphore_delete(os_semaphore_t semaphore);

void os_msleep(uint32_t ms);
void os_usleep(uint32_t us);
// Milliseconds, wrapping at 2^32: take differences unsigned.
uint32_t os_get_tickcount(void);

#ifdef __cplusplus
}
#endif
