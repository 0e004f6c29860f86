// One entry of an app path list: an app's name, its path and a flag. libtravine fills vectors of
// it directly, so its in-memory form is shared with the library.
#pragma once

#include <string>

#include <binder/Parcel.h>
#include <binder/Parcelable.h>
#include <utils/String16.h>

namespace android {
namespace aio {

class PackageEntry : public ::android::Parcelable {
  public:
    ::std::string name;
    ::std::string path;
    bool value = false;

    // Size-prefixed: a reader skips what a newer writer appended and leaves fields a shorter
    // entry lacks at their defaults.
    ::android::status_t readFromParcel(const ::android::Parcel* _aidl_parcel) final;
    ::android::status_t writeToParcel(::android::Parcel* _aidl_parcel) const final;

    static const ::android::String16& getParcelableDescriptor();

    bool operator==(const PackageEntry& rhs) const {
        return name == rhs.name && path == rhs.path && value == rhs.value;
    }
    bool operator!=(const PackageEntry& rhs) const { return !(*this == rhs); }
};

}  // namespace aio
}  // namespace android
