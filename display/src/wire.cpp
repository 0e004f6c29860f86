// Strings and list counts on the wire.
#include <ztv/wire.h>

namespace ztv {

// Moves strings through a parcel and checks list counts before a reader relies on them. Reading
// copies the platform's bytes into a temporary buffer and then into the caller's string, which
// stays unchanged on failure.
binder_status_t readValue(const AParcel* parcel, std::string* value) {
    struct Read {
        std::vector<char> buffer;
        bool null = false;
    } read;
    binder_status_t status = AParcel_readString(
        parcel, &read, [](void* data, int32_t length, char** buffer) -> bool {
            auto* r = static_cast<Read*>(data);
            if (length < 0) {
                r->null = true;
                return false;  // a required string: the platform answers unexpected-null
            }
            // The extra zero byte guarantees a terminator, also for length 0.
            r->buffer.assign(size_t(length) + 1, '\0');
            *buffer = r->buffer.data();
            return true;
        });
    if (status != STATUS_OK) return status;
    if (read.null) return STATUS_UNEXPECTED_NULL;
    // The text ends at its first zero byte.
    value->assign(read.buffer.data(), strnlen(read.buffer.data(), read.buffer.size()));
    return STATUS_OK;
}

binder_status_t writeValue(AParcel* parcel, const std::string& value) {
    // Keeps the cast to int32_t below from changing the length.
    if (value.size() > size_t(INT32_MAX)) return STATUS_BAD_VALUE;
    return AParcel_writeString(parcel, value.c_str(), int32_t(value.size()));
}

int32_t bytesLeft(const AParcel* parcel) {
    int32_t left = AParcel_getDataSize(parcel) - AParcel_getDataPosition(parcel);
    return left > 0 ? left : 0;
}

binder_status_t checkListCount(const AParcel* parcel, int32_t count, int32_t minimumElementSize) {
    if (count == -1) return STATUS_UNEXPECTED_NULL;  // a null list where one is required
    if (count < 0) return STATUS_BAD_VALUE;
    // Multiplied in 64 bits: a count of 1073741824 with 4-byte elements would overflow 32 bits. A
    // count the remaining bytes cannot hold is refused before a list is sized by it.
    if (int64_t(count) * minimumElementSize > bytesLeft(parcel)) return STATUS_BAD_VALUE;
    return STATUS_OK;
}

}  // namespace ztv
