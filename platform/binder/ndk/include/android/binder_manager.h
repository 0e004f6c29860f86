// NDK access to the service manager.
#pragma once

#include <sys/cdefs.h>

#include <android/binder_ibinder.h>
#include <android/binder_status.h>

__BEGIN_DECLS

binder_exception_t AServiceManager_addService(AIBinder* binder, const char* instance);
// Null when absent; no waiting.
AIBinder* AServiceManager_checkService(const char* instance);
// Waits a bounded time (a few seconds) for the service to appear.
AIBinder* AServiceManager_getService(const char* instance);
// Waits until the service appears.
AIBinder* AServiceManager_waitForService(const char* instance);

__END_DECLS
