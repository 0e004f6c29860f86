// Status codes shared by the platform libraries: 0 for success, negative errno or fixed codes else.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace android {

typedef int32_t status_t;

// One row per code: name and value. The errno-based codes keep their errno meaning on the wire.
#define TVHOST_STATUS_CODES(X)                    \
    X(OK, 0)                                      \
    X(UNKNOWN_ERROR, INT32_MIN)                   \
    X(NO_MEMORY, -ENOMEM)                         \
    X(INVALID_OPERATION, -ENOSYS)                 \
    X(BAD_VALUE, -EINVAL)                         \
    X(BAD_TYPE, INT32_MIN + 1)                    \
    X(NAME_NOT_FOUND, -ENOENT)                    \
    X(PERMISSION_DENIED, -EPERM)                  \
    X(NO_INIT, -ENODEV)                           \
    X(ALREADY_EXISTS, -EEXIST)                    \
    X(DEAD_OBJECT, -EPIPE)                        \
    X(FAILED_TRANSACTION, INT32_MIN + 2)          \
    X(BAD_INDEX, -EOVERFLOW)                      \
    X(NOT_ENOUGH_DATA, -ENODATA)                  \
    X(WOULD_BLOCK, -EWOULDBLOCK)                  \
    X(TIMED_OUT, -ETIMEDOUT)                      \
    X(UNKNOWN_TRANSACTION, -EBADMSG)              \
    X(FDS_NOT_ALLOWED, INT32_MIN + 7)             \
    X(UNEXPECTED_NULL, INT32_MIN + 8)

enum {
#define TVHOST_STATUS_ENUM(name, value) name = (value),
    TVHOST_STATUS_CODES(TVHOST_STATUS_ENUM)
#undef TVHOST_STATUS_ENUM
    NO_ERROR = OK,
};

// "OK", "DEAD_OBJECT", ... or a description of the errno / the number for other values.
std::string statusToString(status_t status);

}  // namespace android
