// ALOG* macros over the log, tagged with the file's LOG_TAG.
#pragma once

#include <android/log.h>

#ifndef LOG_TAG
// Reached when the including file has not defined LOG_TAG first; its lines then carry a null tag.
#define LOG_TAG NULL
#endif

// Pastes the priority onto ANDROID_, so LOG_INFO becomes ANDROID_LOG_INFO.
#define ALOG(priority, tag, ...) __android_log_print(ANDROID_##priority, tag, __VA_ARGS__)

// The level is checked inside the call, so the arguments are evaluated even for a line that is
// filtered out.
#define ALOGV(...) ((void)__android_log_print(ANDROID_LOG_VERBOSE, LOG_TAG, __VA_ARGS__))
#define ALOGD(...) ((void)__android_log_print(ANDROID_LOG_DEBUG, LOG_TAG, __VA_ARGS__))
#define ALOGI(...) ((void)__android_log_print(ANDROID_LOG_INFO, LOG_TAG, __VA_ARGS__))
#define ALOGW(...) ((void)__android_log_print(ANDROID_LOG_WARN, LOG_TAG, __VA_ARGS__))
#define ALOGE(...) ((void)__android_log_print(ANDROID_LOG_ERROR, LOG_TAG, __VA_ARGS__))

// The arguments are evaluated only when cond holds.
#define ALOGV_IF(cond, ...) ((cond) ? (void)ALOGV(__VA_ARGS__) : (void)0)
#define ALOGD_IF(cond, ...) ((cond) ? (void)ALOGD(__VA_ARGS__) : (void)0)
#define ALOGI_IF(cond, ...) ((cond) ? (void)ALOGI(__VA_ARGS__) : (void)0)
#define ALOGW_IF(cond, ...) ((cond) ? (void)ALOGW(__VA_ARGS__) : (void)0)
#define ALOGE_IF(cond, ...) ((cond) ? (void)ALOGE(__VA_ARGS__) : (void)0)

#define LOG_ALWAYS_FATAL(...) __android_log_assert(NULL, LOG_TAG, __VA_ARGS__)
// The text of cond is passed along, but the formatted message is what gets logged before the
// abort.
#define LOG_ALWAYS_FATAL_IF(cond, ...) \
    ((__builtin_expect(!!(cond), 0)) ? __android_log_assert(#cond, LOG_TAG, __VA_ARGS__) : (void)0)
#define LOG_FATAL_IF(cond, ...) LOG_ALWAYS_FATAL_IF(cond, __VA_ARGS__)
// Aborts when cond is false, with no switch here that turns it off.
#define ALOG_ASSERT(cond, ...) LOG_FATAL_IF(!(cond), __VA_ARGS__)

#define android_printAssert(cond, tag, ...) __android_log_assert(cond, tag, __VA_ARGS__)
