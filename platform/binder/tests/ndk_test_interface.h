// The interface the NDK front end's tests talk over, shared by the test server and the tests.
#pragma once

#include <android/binder_ibinder.h>

namespace ndktest {

inline constexpr char kDescriptor[] = "tvhost.test.INdkEcho";
inline constexpr char kCallbackDescriptor[] = "tvhost.test.INdkCallback";

enum Code : transaction_code_t {
    kEcho = FIRST_CALL_TRANSACTION,  // int32, string -> status, int32 + 1, string
    kCallBack,                       // callback binder, int32 -> status, callback's answer
    kReadFd,                         // descriptor -> status, its text
    kRecord,                         // oneway int32
    kRecords,                        // -> status, int32 vector
    kCaller,                         // -> status, pid, uid
    kThread,                         // -> status, serving thread id
    kEchoBinder,                     // binder -> status, the same binder
    kSumArray,                       // int32 vector -> status, their sum
};

// The callback's one call: int32 -> status, int32 * 10.
constexpr transaction_code_t kCallbackTimesTen = FIRST_CALL_TRANSACTION;

}  // namespace ndktest
