// PackageEntry's structured wire form: a size, then the fields in order.
#include <android/aio/PackageEntry.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace android {
namespace aio {

::android::status_t PackageEntry::readFromParcel(const ::android::Parcel* _aidl_parcel) {
    // Taken before the size is read, because the size counts its own four bytes.
    const size_t _aidl_start_pos = _aidl_parcel->dataPosition();
    int32_t _aidl_parcelable_raw_size = 0;
    ::android::status_t _aidl_ret_status = _aidl_parcel->readInt32(&_aidl_parcelable_raw_size);
    if (_aidl_ret_status != ::android::OK) return _aidl_ret_status;
    if (_aidl_parcelable_raw_size < 0) return ::android::BAD_VALUE;
    const size_t _aidl_parcelable_size = static_cast<size_t>(_aidl_parcelable_raw_size);
    // Compares by subtraction, so that start plus size cannot overflow: with a start of 100 and a
    // size of the int32 maximum less 50, 100 > 50 refuses the entry.
    if (_aidl_start_pos > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - _aidl_parcelable_size) {
        return ::android::BAD_VALUE;
    }
    const size_t _aidl_end_pos = _aidl_start_pos + _aidl_parcelable_size;
    // Each field only while the entry still covers it; an error ends the read at once.
    const std::function<::android::status_t()> _aidl_fields[] = {
        [&] { return _aidl_parcel->readUtf8FromUtf16(&name); },
        [&] { return _aidl_parcel->readUtf8FromUtf16(&path); },
        [&] { return _aidl_parcel->readBool(&value); },
    };
    for (const auto& _aidl_read_field : _aidl_fields) {
        // An entry from a sender that knows fewer fields ends here with OK, and the fields it
        // lacks keep the values they had before the call.
        if (_aidl_parcel->dataPosition() >= _aidl_end_pos) break;
        _aidl_ret_status = _aidl_read_field();
        if (_aidl_ret_status != ::android::OK) return _aidl_ret_status;
    }
    // Skips fields beyond the three known ones, so that whatever follows in the parcel, such as
    // the next entry of a vector, is read from its proper start.
    _aidl_parcel->setDataPosition(_aidl_end_pos);
    return _aidl_ret_status;
}

::android::status_t PackageEntry::writeToParcel(::android::Parcel* _aidl_parcel) const {
    // The size is not known until the fields are written, so a 0 holds its place and is
    // overwritten at the end. When a field fails, the 0 remains.
    const size_t _aidl_start_pos = _aidl_parcel->dataPosition();
    ::android::status_t _aidl_ret_status = _aidl_parcel->writeInt32(0);
    if (_aidl_ret_status == ::android::OK) _aidl_ret_status = _aidl_parcel->writeUtf8AsUtf16(name);
    if (_aidl_ret_status == ::android::OK) _aidl_ret_status = _aidl_parcel->writeUtf8AsUtf16(path);
    if (_aidl_ret_status == ::android::OK) _aidl_ret_status = _aidl_parcel->writeBool(value);
    if (_aidl_ret_status != ::android::OK) return _aidl_ret_status;
    const size_t _aidl_end_pos = _aidl_parcel->dataPosition();
    _aidl_parcel->setDataPosition(_aidl_start_pos);
    // With name "a", path "/b" and the flag, the sum is 4 for the size, 8 and 12 for the
    // length-prefixed, padded UTF-16 strings and 4 for the flag: 28.
    _aidl_parcel->writeInt32(static_cast<int32_t>(_aidl_end_pos - _aidl_start_pos));
    // Back to the end, or the next write to the parcel would land on the fields just written.
    _aidl_parcel->setDataPosition(_aidl_end_pos);
    return ::android::OK;
}

const ::android::String16& PackageEntry::getParcelableDescriptor() {
    static const ::android::String16 descriptor(u"android.aio.PackageEntry");
    return descriptor;
}

}  // namespace aio
}  // namespace android
