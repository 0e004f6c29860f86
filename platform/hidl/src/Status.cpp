// Status: exception codes and transport errors, their text, and their form at the start of a reply.
#include <hidl/Status.h>

#include <cstring>

#include <hwbinder/Parcel.h>

namespace android {
namespace hardware {

namespace {

// Status codes by name, for descriptions in logs.
#define STATUS_T_NAMES(X) \
    X(OK)                 \
    X(UNKNOWN_ERROR)      \
    X(NO_MEMORY)          \
    X(INVALID_OPERATION)  \
    X(BAD_VALUE)          \
    X(BAD_TYPE)           \
    X(NAME_NOT_FOUND)     \
    X(PERMISSION_DENIED)  \
    X(NO_INIT)            \
    X(ALREADY_EXISTS)     \
    X(DEAD_OBJECT)        \
    X(FAILED_TRANSACTION) \
    X(BAD_INDEX)          \
    X(NOT_ENOUGH_DATA)    \
    X(WOULD_BLOCK)        \
    X(TIMED_OUT)          \
    X(UNKNOWN_TRANSACTION) \
    X(FDS_NOT_ALLOWED)    \
    X(UNEXPECTED_NULL)

// Names stand bare here because exceptionToString adds the Status:: scope when it turns them into
// case labels. A code left out of the list is still described, but only by its number.
#define EXCEPTION_NAMES(X)      \
    X(EX_NONE)                  \
    X(EX_SECURITY)              \
    X(EX_BAD_PARCELABLE)        \
    X(EX_ILLEGAL_ARGUMENT)      \
    X(EX_NULL_POINTER)          \
    X(EX_ILLEGAL_STATE)         \
    X(EX_NETWORK_MAIN_THREAD)   \
    X(EX_UNSUPPORTED_OPERATION) \
    X(EX_HAS_REPLY_HEADER)      \
    X(EX_TRANSACTION_FAILED)

std::string exceptionToString(int32_t exception) {
    switch (exception) {
#define CASE(name) \
    case Status::name: return #name;
        EXCEPTION_NAMES(CASE)
#undef CASE
        default: return std::to_string(exception);
    }
}

// Longest exception message accepted from a peer.
constexpr uint32_t kMaxMessage = 64 * 1024;

}  // namespace

// Each name becomes a case label, so two names with the same value would not compile. Other codes
// are taken as negative errno values, hence the sign change for strerror: on Linux -13 gives "-13
// (Permission denied)".
std::string toString(status_t status) {
    switch (status) {
#define CASE(name) \
    case name: return #name;
        STATUS_T_NAMES(CASE)
#undef CASE
        default: return std::to_string(status) + " (" + strerror(-status) + ")";
    }
}

// A null message becomes an empty one, since a std::string cannot be built from a null pointer.
Status Status::fromExceptionCode(int32_t exceptionCode, const char* message) {
    Status status;
    status.setException(exceptionCode, message ? message : "");
    return status;
}

Status Status::fromExceptionCode(int32_t exceptionCode, const std::string& message) {
    Status status;
    status.setException(exceptionCode, message);
    return status;
}

Status Status::fromStatusT(status_t status) {
    Status result;
    result.setFromStatusT(status);
    return result;
}

// EX_NONE is paired with OK and any other exception with UNKNOWN_ERROR. That includes
// EX_TRANSACTION_FAILED when it arrives here instead of through setFromStatusT.
void Status::setException(int32_t exceptionCode, const std::string& message) {
    mException = exceptionCode;
    mErrorCode = exceptionCode == EX_NONE ? OK : UNKNOWN_ERROR;
    mMessage = message;
}

// Clearing the message keeps a reused Status from showing the text of an earlier exception.
void Status::setFromStatusT(status_t status) {
    mException = status == OK ? EX_NONE : EX_TRANSACTION_FAILED;
    mErrorCode = status;
    mMessage.clear();
}

// A full queue in addOnewayTask, for example, reads "Status(EX_TRANSACTION_FAILED): UNKNOWN_ERROR:
// '...'", with the message between the quotes.
std::string Status::description() const {
    if (mException == EX_NONE) return "No error";
    std::string text = "Status(" + exceptionToString(mException) + ")";
    if (mException == EX_TRANSACTION_FAILED) text += ": " + toString(mErrorCode);
    if (!mMessage.empty()) text += ": '" + mMessage + "'";
    return text;
}

std::string toString(const Status& status) {
    return status.description();
}

// A transport error is not written but returned, so the caller can fail the transaction itself.
// Otherwise the form is an int32 code, followed for exceptions by a uint32 length and the message
// bytes; readFromParcel depends on this order.
status_t writeToParcel(const Status& status, Parcel* parcel) {
    if (status.exceptionCode() == Status::EX_TRANSACTION_FAILED) return status.transactionError();
    status_t err = parcel->writeInt32(status.exceptionCode());
    if (err != OK || status.isOk()) return err;
    std::string message = status.exceptionMessage();
    err = parcel->writeUint32(static_cast<uint32_t>(message.size()));
    if (err != OK) return err;
    return parcel->write(message.data(), message.size());
}

// The return value tells whether the Status could be read, not whether the call succeeded: a
// well-formed exception returns OK and is found in `status`. When reading fails, `status` holds
// the same error that is returned.
status_t readFromParcel(Status& status, const Parcel& parcel) {
    int32_t exception = 0;
    status_t err = parcel.readInt32(&exception);
    if (err != OK) {
        status.setFromStatusT(err);
        return err;
    }
    // No length follows EX_NONE, so the parcel is left at the first result, where callForValue
    // goes on reading.
    if (exception == Status::EX_NONE) {
        status = Status::ok();
        return OK;
    }
    uint32_t length = 0;
    err = parcel.readUint32(&length);
    std::string message;
    // The length comes from the peer, so it is checked before the string is sized by it. 65536
    // bytes are accepted if the parcel still holds that many; 65537 give BAD_VALUE.
    if (err == OK && (length > kMaxMessage || length > parcel.dataAvail())) err = BAD_VALUE;
    if (err == OK) {
        message.resize(length);
        err = parcel.read(message.data(), length);
    }
    if (err != OK) {
        status.setFromStatusT(err);
        return err;
    }
    status.setException(exception, message);
    return OK;
}

}  // namespace hardware
}  // namespace android
