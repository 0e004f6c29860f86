// The result of a binder call as both front ends carry it: an exception code, the
// service's own error code or transport status, and a message.
#pragma once

#include <cstdint>
#include <string>

#include <tvhost/binder/parcel_data.h>

namespace tvhost::binder {

struct StatusValue {
    int32_t exception = kExNone;
    int32_t errorCode = 0;  // kExServiceSpecific: the service's code; kExTransactionFailed: status
    std::string message;

    static StatusValue fromStatus(int32_t status);
    static StatusValue fromException(int32_t exception, std::string message = {});
    static StatusValue fromServiceSpecific(int32_t code, std::string message = {});

    bool isOk() const { return exception == kExNone; }
    // The transport status: errorCode for a failed transaction, else kOk.
    int32_t transactionError() const;
    int32_t serviceSpecificError() const;
    // "No error", or "Status(-8, EX_SERVICE_SPECIFIC): '42: text'".
    std::string toString() const;

    // A failed transaction is not written: its status is returned for the transport instead.
    int32_t writeTo(ParcelData& parcel) const;
    // A reply's status header; read failures come back as the result.
    int32_t readFrom(ParcelData& parcel);
};

std::string exceptionToString(int32_t exception);
std::string statusToString(int32_t status);

}  // namespace tvhost::binder
