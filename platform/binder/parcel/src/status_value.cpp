// Binder call results shared by the front ends.
#include <tvhost/binder/status_value.h>

#include <cstring>

#include <tvhost/ipc/status.h>

namespace tvhost::binder {

using namespace tvhost::ipc;

// Converts between transport statuses, exceptions and the status header of a reply. A transport
// failure is held as kExTransactionFailed with the status in errorCode, so one value can carry
// either kind of error. writeTo hands such a status back instead of writing it, and readFrom turns
// a failed read into the same form. Messages are UTF-8 here and are converted to and from UTF-16
// at the parcel.
StatusValue StatusValue::fromStatus(int32_t status) {
    StatusValue value;
    if (status != kOk) {
        value.exception = kExTransactionFailed;
        value.errorCode = status;
    }
    return value;
}

// A failed transaction needs a status, and none is given here, so the generic kFailedTransaction
// stands in and the message is dropped. kExNone drops its message too, so a success carries no
// text.
StatusValue StatusValue::fromException(int32_t exception, std::string message) {
    if (exception == kExTransactionFailed) return fromStatus(kFailedTransaction);
    StatusValue value;
    value.exception = exception;
    if (exception != kExNone) value.message = std::move(message);
    return value;
}

// A code of 0 is still an error, because isOk looks at the exception alone.
StatusValue StatusValue::fromServiceSpecific(int32_t code, std::string message) {
    StatusValue value;
    value.exception = kExServiceSpecific;
    value.errorCode = code;
    value.message = std::move(message);
    return value;
}

int32_t StatusValue::transactionError() const {
    return exception == kExTransactionFailed ? errorCode : kOk;
}

int32_t StatusValue::serviceSpecificError() const {
    return exception == kExServiceSpecific ? errorCode : 0;
}

// The part in quotes starts with the service's code or the status name where there is one, so a
// dead object without a message ends in 'DEAD_OBJECT: '.
std::string StatusValue::toString() const {
    if (exception == kExNone) return "No error";
    std::string text = "Status(" + std::to_string(exception) + ", " + exceptionToString(exception) + "): '";
    if (exception == kExServiceSpecific) {
        text += std::to_string(errorCode) + ": ";
    } else if (exception == kExTransactionFailed) {
        text += statusToString(errorCode) + ": ";
    }
    return text + message + "'";
}

int32_t StatusValue::writeTo(ParcelData& parcel) const {
    if (exception == kExTransactionFailed) return errorCode;
    StatusHeader header;
    header.exception = exception;
    // Copied for any exception, but writeStatusHeader puts it on the wire just for
    // kExServiceSpecific.
    header.errorCode = errorCode;
    header.message = utf8ToUtf16(message.data(), message.size());
    return parcel.writeStatusHeader(header);
}

// A failed read is both returned and stored as a failed transaction, so a caller that checks just
// this object still sees the error. On success all three fields are overwritten, so a used value
// can be read into again.
int32_t StatusValue::readFrom(ParcelData& parcel) {
    StatusHeader header;
    int32_t status = parcel.readStatusHeader(&header);
    if (status != kOk) {
        *this = fromStatus(status);
        return status;
    }
    exception = header.exception;
    errorCode = header.exception == kExServiceSpecific ? header.errorCode : 0;
    message = utf16ToUtf8(header.message.data(), header.message.size());
    return kOk;
}

std::string exceptionToString(int32_t exception) {
    switch (exception) {
// Each use expands to a case that returns the name. The listed constants must have distinct
// values, since duplicate case labels do not compile. A code not listed is shown by its number
// after UNKNOWN_.
#define TVHOST_EXCEPTION(value, name) \
    case value: return name;
        TVHOST_EXCEPTION(kExNone, "EX_NONE")
        TVHOST_EXCEPTION(kExSecurity, "EX_SECURITY")
        TVHOST_EXCEPTION(kExBadParcelable, "EX_BAD_PARCELABLE")
        TVHOST_EXCEPTION(kExIllegalArgument, "EX_ILLEGAL_ARGUMENT")
        TVHOST_EXCEPTION(kExNullPointer, "EX_NULL_POINTER")
        TVHOST_EXCEPTION(kExIllegalState, "EX_ILLEGAL_STATE")
        TVHOST_EXCEPTION(kExNetworkMainThread, "EX_NETWORK_MAIN_THREAD")
        TVHOST_EXCEPTION(kExUnsupportedOperation, "EX_UNSUPPORTED_OPERATION")
        TVHOST_EXCEPTION(kExServiceSpecific, "EX_SERVICE_SPECIFIC")
        TVHOST_EXCEPTION(kExParcelable, "EX_PARCELABLE")
        TVHOST_EXCEPTION(kExHasReplyHeader, "EX_HAS_REPLY_HEADER")
        TVHOST_EXCEPTION(kExTransactionFailed, "EX_TRANSACTION_FAILED")
#undef TVHOST_EXCEPTION
        default: return "UNKNOWN_" + std::to_string(exception);
    }
}

// A status not listed is treated as a negated errno, which is why the default negates it for
// strerror. Such values do occur: writeParcelFileDescriptor returns -errno, so on Linux running
// out of descriptors reads "-24 (Too many open files)".
std::string statusToString(int32_t status) {
    switch (status) {
#define TVHOST_STATUS(value, name) \
    case value: return name;
        TVHOST_STATUS(kOk, "NO_ERROR")
        TVHOST_STATUS(kUnknownError, "UNKNOWN_ERROR")
        TVHOST_STATUS(kNoMemory, "NO_MEMORY")
        TVHOST_STATUS(kInvalidOperation, "INVALID_OPERATION")
        TVHOST_STATUS(kBadValue, "BAD_VALUE")
        TVHOST_STATUS(kBadType, "BAD_TYPE")
        TVHOST_STATUS(kNameNotFound, "NAME_NOT_FOUND")
        TVHOST_STATUS(kPermissionDenied, "PERMISSION_DENIED")
        TVHOST_STATUS(kNoInit, "NO_INIT")
        TVHOST_STATUS(kAlreadyExists, "ALREADY_EXISTS")
        TVHOST_STATUS(kDeadObject, "DEAD_OBJECT")
        TVHOST_STATUS(kFailedTransaction, "FAILED_TRANSACTION")
        TVHOST_STATUS(kBadIndex, "BAD_INDEX")
        TVHOST_STATUS(kNotEnoughData, "NOT_ENOUGH_DATA")
        TVHOST_STATUS(kWouldBlock, "WOULD_BLOCK")
        TVHOST_STATUS(kTimedOut, "TIMED_OUT")
        TVHOST_STATUS(kUnknownTransaction, "UNKNOWN_TRANSACTION")
        TVHOST_STATUS(kFdsNotAllowed, "FDS_NOT_ALLOWED")
        TVHOST_STATUS(kUnexpectedNull, "UNEXPECTED_NULL")
#undef TVHOST_STATUS
        default: return std::to_string(status) + " (" + strerror(-status) + ")";
    }
}

}  // namespace tvhost::binder
