// binder::Status over the shared status value.
#include <binder/Parcel.h>
#include <binder/Status.h>

namespace android {
namespace binder {

using tvhost::binder::StatusValue;

// Makes binder::Status a thin wrapper around StatusValue. The factories choose which kind of
// failure it holds: an exception, a service-specific error or a status_t, the first two with an
// optional message. The parcel methods hand the value to the parcel's underlying data.
Status Status::fromExceptionCode(int32_t exceptionCode) {
    return Status(StatusValue::fromException(exceptionCode));
}

Status Status::fromExceptionCode(int32_t exceptionCode, const String8& message) {
    return Status(StatusValue::fromException(exceptionCode, message.c_str()));
}

Status Status::fromExceptionCode(int32_t exceptionCode, const char* message) {
    // A null message is passed on as an empty one, so StatusValue gets no null pointer from here.
    return Status(StatusValue::fromException(exceptionCode, message != nullptr ? message : ""));
}

Status Status::fromServiceSpecificError(int32_t serviceSpecificErrorCode) {
    return Status(StatusValue::fromServiceSpecific(serviceSpecificErrorCode));
}

Status Status::fromServiceSpecificError(int32_t serviceSpecificErrorCode, const String8& message) {
    return Status(StatusValue::fromServiceSpecific(serviceSpecificErrorCode, message.c_str()));
}

Status Status::fromServiceSpecificError(int32_t serviceSpecificErrorCode, const char* message) {
    return Status(StatusValue::fromServiceSpecific(serviceSpecificErrorCode,
                                                   message != nullptr ? message : ""));
}

Status Status::fromStatusT(status_t status) {
    return Status(StatusValue::fromStatus(status));
}

status_t Status::writeToParcel(Parcel* parcel) const {
    return mValue.writeTo(parcel->parcelData());
}

// The return value tells how the read went; the status carried by the parcel ends up in mValue, so
// callers need to look at both.
status_t Status::readFromParcel(const Parcel& parcel) {
    return mValue.readFrom(parcel.parcelData());
}

std::ostream& operator<<(std::ostream& stream, const Status& s) {
    // The temporary string lives until the end of the full expression, so its c_str() is still
    // valid while it is streamed.
    return stream << s.toString8().c_str();
}

}  // namespace binder
}  // namespace android
