// The client library's log line prefix, "[file@function:line]: ", with the source file's base
// name, so every line names where it was written.
#pragma once

#include <cstring>

#include <android/log.h>

namespace tvhal_agent {

constexpr const char* baseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/') base = p + 1;
    }
    return base;
}

}  // namespace tvhal_agent

// A prefixed line under the including file's LOG_TAG.
#define TVHAL_LOG(priority, fmt, ...)                                                           \
    ((void)__android_log_print(priority, LOG_TAG, "[%s@%s:%d]: " fmt,                          \
                               ::tvhal_agent::baseName(__FILE__), __func__, __LINE__,          \
                               ##__VA_ARGS__))
#define TVHAL_LOGD(fmt, ...) TVHAL_LOG(ANDROID_LOG_DEBUG, fmt, ##__VA_ARGS__)
#define TVHAL_LOGE(fmt, ...) TVHAL_LOG(ANDROID_LOG_ERROR, fmt, ##__VA_ARGS__)
