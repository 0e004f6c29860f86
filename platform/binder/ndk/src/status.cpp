// NDK binder statuses.
#include "ibinder_internal.h"

#include <cstring>

using tvhost::binder::StatusValue;

namespace {

// Creates, queries and frees the heap-allocated AStatus handles of the C API, each wrapping one
// StatusValue. The factories go through make, which moves the value into a new handle that the
// caller owns and gives back to AStatus_delete. The getters dereference their handle directly, so
// it must not be null.
AStatus* make(StatusValue value) {
    return new AStatus{std::move(value)};
}

}  // namespace

AStatus* AStatus_newOk() {
    return make({});
}

AStatus* AStatus_fromExceptionCode(binder_exception_t exception) {
    return make(StatusValue::fromException(exception));
}

AStatus* AStatus_fromExceptionCodeWithMessage(binder_exception_t exception, const char* message) {
    // A null message becomes an empty one, so StatusValue is not handed a null pointer.
    return make(StatusValue::fromException(exception, message != nullptr ? message : ""));
}

AStatus* AStatus_fromServiceSpecificError(int32_t serviceSpecific) {
    return make(StatusValue::fromServiceSpecific(serviceSpecific));
}

AStatus* AStatus_fromServiceSpecificErrorWithMessage(int32_t serviceSpecific, const char* message) {
    return make(StatusValue::fromServiceSpecific(serviceSpecific, message != nullptr ? message : ""));
}

AStatus* AStatus_fromStatus(binder_status_t status) {
    return make(StatusValue::fromStatus(status));
}

bool AStatus_isOk(const AStatus* status) {
    return status->value.isOk();
}

binder_exception_t AStatus_getExceptionCode(const AStatus* status) {
    return status->value.exception;
}

int32_t AStatus_getServiceSpecificError(const AStatus* status) {
    return status->value.serviceSpecificError();
}

binder_status_t AStatus_getStatus(const AStatus* status) {
    return status->value.transactionError();
}

const char* AStatus_getMessage(const AStatus* status) {
    // Points into the status's own string, so it is valid only while the status lives and must not
    // be freed.
    return status->value.message.c_str();
}

const char* AStatus_getDescription(const AStatus* status) {
    // toString() returns a temporary, so the text is copied to outlive this call; the caller
    // releases it with AStatus_deleteDescription.
    return strdup(status->value.toString().c_str());
}

void AStatus_deleteDescription(const char* description) {
    // strdup allocates with malloc, hence free and not delete.
    free(const_cast<char*>(description));
}

void AStatus_delete(AStatus* status) {
    delete status;
}
