// Log lines of the player library: error priority, tag "VANTORIX", "file:line {function} " prefix.
#pragma once

#include <string.h>

#include <android/log.h>

#define VY_LOG_TAG "VANTORIX"

constexpr const char* vyBaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/') base = p + 1;
    }
    return base;
}

// A line whose function field names `function` instead of the caller.
#define VYLOG_AS(function, fmt, ...)                                                         \
    ((void)__android_log_print(ANDROID_LOG_ERROR, VY_LOG_TAG, "%s:%d {%s} " fmt,             \
                               vyBaseName(__FILE__), __LINE__, function, ##__VA_ARGS__))

#define VYLOG(fmt, ...) VYLOG_AS(__func__, fmt, ##__VA_ARGS__)
