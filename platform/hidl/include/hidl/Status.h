// The outcome of a HIDL call: a Status (OK, an exception with a message, or a transport error)
// and Return<T>, the Status plus the call's value. A failed Return that nobody checks is harmless:
// a failed transport never ends the calling process.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <utils/Errors.h>

namespace android {
namespace hardware {

class Parcel;

class Status final {
public:
    enum Exception : int32_t {
        EX_NONE = 0,
        EX_SECURITY = -1,
        EX_BAD_PARCELABLE = -2,
        EX_ILLEGAL_ARGUMENT = -3,
        EX_NULL_POINTER = -4,
        EX_ILLEGAL_STATE = -5,
        EX_NETWORK_MAIN_THREAD = -6,
        EX_UNSUPPORTED_OPERATION = -7,
        EX_HAS_REPLY_HEADER = -128,
        EX_TRANSACTION_FAILED = -129,
    };

    static Status ok() { return Status(); }
    static Status fromExceptionCode(int32_t exceptionCode, const char* message = nullptr);
    static Status fromExceptionCode(int32_t exceptionCode, const std::string& message);
    // OK stays OK; any other code becomes EX_TRANSACTION_FAILED carrying it.
    static Status fromStatusT(status_t status);

    Status() = default;

    void setException(int32_t exceptionCode, const std::string& message);
    void setFromStatusT(status_t status);

    bool isOk() const { return mException == EX_NONE; }
    int32_t exceptionCode() const { return mException; }
    status_t transactionError() const {
        return mException == EX_TRANSACTION_FAILED ? mErrorCode : OK;
    }
    const char* exceptionMessage() const { return mMessage.c_str(); }

    // "No error", or the exception (and transport error) with the message, for logs.
    std::string description() const;

private:
    int32_t mException = EX_NONE;
    status_t mErrorCode = OK;
    std::string mMessage;
};

// The Status as a reply starts: the exception code, then, unless OK, the message.
// A transport-error Status is not written: its error is returned instead.
status_t writeToParcel(const Status& status, Parcel* parcel);
// On a read error the Status becomes a transport error carrying it, and the error is returned.
status_t readFromParcel(Status& status, const Parcel& parcel);

std::string toString(status_t status);
std::string toString(const Status& status);

namespace details {

// What every Return shares: the Status and its queries.
class return_status {
public:
    return_status() = default;
    return_status(const Status& status) : mStatus(status) {}

    bool isOk() const { return mStatus.isOk(); }
    bool isDeadObject() const {
        return mStatus.exceptionCode() == Status::EX_TRANSACTION_FAILED &&
               mStatus.transactionError() == DEAD_OBJECT;
    }
    std::string description() const { return mStatus.description(); }
    const Status& getStatus() const { return mStatus; }
    // Kept for callers written against the checked form; checking is not required here.
    void assertOk() const {}

protected:
    Status mStatus;
};

}  // namespace details

template <typename T>
class Return : public details::return_status {
public:
    Return(T value) : details::return_status(), mVal(std::move(value)) {}
    // A failed call: the value is zero (0, false, null).
    Return(const Status& status) : details::return_status(status), mVal{} {}

    Return(const Return&) = default;
    Return(Return&&) = default;
    Return& operator=(const Return&) = default;
    Return& operator=(Return&&) = default;

    // The value; zero when the call failed.
    operator T() const { return mVal; }
    T withDefault(T defaultValue) const { return isOk() ? mVal : defaultValue; }

private:
    T mVal;
};

template <>
class Return<void> : public details::return_status {
public:
    Return() : details::return_status() {}
    Return(const Status& status) : details::return_status(status) {}
};

inline Return<void> Void() {
    return Return<void>();
}

}  // namespace hardware
}  // namespace android
