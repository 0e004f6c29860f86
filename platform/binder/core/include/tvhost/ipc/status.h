// Results of the IPC transport, with the values the platform's status codes have on the target so
// that every front end can hand them through unchanged.
#pragma once

#include <cerrno>
#include <cstdint>

namespace tvhost::ipc {

constexpr int32_t kOk = 0;
constexpr int32_t kUnknownError = INT32_MIN;
constexpr int32_t kBadType = INT32_MIN + 1;
constexpr int32_t kFailedTransaction = INT32_MIN + 2;
constexpr int32_t kBadValue = -EINVAL;
constexpr int32_t kDeadObject = -EPIPE;
constexpr int32_t kNameNotFound = -ENOENT;
constexpr int32_t kPermissionDenied = -EPERM;
constexpr int32_t kInvalidOperation = -ENOSYS;
constexpr int32_t kUnknownTransaction = -EBADMSG;
constexpr int32_t kTimedOut = -ETIMEDOUT;
constexpr int32_t kNoMemory = -ENOMEM;
constexpr int32_t kNotEnoughData = -ENODATA;
constexpr int32_t kAlreadyExists = -EEXIST;
constexpr int32_t kNoInit = -ENODEV;
constexpr int32_t kWouldBlock = -EWOULDBLOCK;
constexpr int32_t kBadIndex = -EOVERFLOW;
constexpr int32_t kFdsNotAllowed = INT32_MIN + 7;
constexpr int32_t kUnexpectedNull = INT32_MIN + 8;

// Transaction flags the transport itself looks at; front ends may carry more bits through.
constexpr uint32_t kFlagOneway = 0x01;

// Largest transaction (payload plus object table), as the target's binder buffer allows.
constexpr size_t kMaxTransactionSize = 1024 * 1024;

// Descriptors one transaction may carry (the kernel's limit for one SCM_RIGHTS message).
constexpr size_t kMaxTransactionFds = 253;

}  // namespace tvhost::ipc
