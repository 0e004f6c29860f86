// The result of an AIDL call on the libbinder side: an exception code with a message, a
// service's own error code, or a transport failure.
#pragma once

#include <cstdint>
#include <ostream>

#include <tvhost/binder/status_value.h>
#include <utils/Errors.h>
#include <utils/String8.h>

namespace android {

class Parcel;

namespace binder {

class Status final {
  public:
    enum Exception {
        EX_NONE = 0,
        EX_SECURITY = -1,
        EX_BAD_PARCELABLE = -2,
        EX_ILLEGAL_ARGUMENT = -3,
        EX_NULL_POINTER = -4,
        EX_ILLEGAL_STATE = -5,
        EX_NETWORK_MAIN_THREAD = -6,
        EX_UNSUPPORTED_OPERATION = -7,
        EX_SERVICE_SPECIFIC = -8,
        EX_PARCELABLE = -9,
        EX_HAS_REPLY_HEADER = -128,
        EX_TRANSACTION_FAILED = -129,
    };

    static Status ok() { return Status(); }
    static Status fromExceptionCode(int32_t exceptionCode);
    static Status fromExceptionCode(int32_t exceptionCode, const String8& message);
    static Status fromExceptionCode(int32_t exceptionCode, const char* message);
    static Status fromServiceSpecificError(int32_t serviceSpecificErrorCode);
    static Status fromServiceSpecificError(int32_t serviceSpecificErrorCode, const String8& message);
    static Status fromServiceSpecificError(int32_t serviceSpecificErrorCode, const char* message);
    // OK gives an ok status; anything else a failed transaction carrying it.
    static Status fromStatusT(status_t status);

    Status() = default;

    bool isOk() const { return mValue.isOk(); }
    int32_t exceptionCode() const { return mValue.exception; }
    String8 exceptionMessage() const { return String8(mValue.message.c_str()); }
    status_t transactionError() const { return mValue.transactionError(); }
    int32_t serviceSpecificErrorCode() const { return mValue.serviceSpecificError(); }
    String8 toString8() const { return String8(mValue.toString().c_str()); }

    // A failed transaction is not written; its status is returned instead.
    status_t writeToParcel(Parcel* parcel) const;
    status_t readFromParcel(const Parcel& parcel);

  private:
    explicit Status(tvhost::binder::StatusValue value) : mValue(std::move(value)) {}
    tvhost::binder::StatusValue mValue;
};

std::ostream& operator<<(std::ostream& stream, const Status& s);

}  // namespace binder
}  // namespace android
