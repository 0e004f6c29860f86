// The process's binder thread pool, NDK side.
#pragma once

#include <stdint.h>
#include <sys/cdefs.h>

__BEGIN_DECLS

void ABinderProcess_startThreadPool(void);
// Threads the pool may add beyond the first one.
bool ABinderProcess_setThreadPoolMaxThreadCount(uint32_t numThreads);
bool ABinderProcess_isThreadPoolStarted(void);
// The calling thread serves binder calls for the rest of the process's life.
void ABinderProcess_joinThreadPool(void);

__END_DECLS
