// The wire forms of the package's arguments and results, as the proxy writes requests and reads
// replies and the stub reads requests and writes replies.
#pragma once

#include <hidl_package/wire.h>

#include <vendor/zep/display/screencontrol/1.0/types.h>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {
namespace wire {

using ::android::hardware::Parcel;

using RectForm = ::hidl_package::wire::Flat<Rect>;
using PixelForm = ::hidl_package::wire::Flat<BufferPixel>;
using Int32Form = ::hidl_package::wire::Scalar<int32_t, &Parcel::writeInt32, &Parcel::readInt32>;
using Uint32Form = ::hidl_package::wire::Scalar<uint32_t, &Parcel::writeUint32, &Parcel::readUint32>;
using WordsForm = ::hidl_package::wire::Vector<uint32_t>;
using MemoryForm = ::hidl_package::wire::Memory;
using HandleForm = ::hidl_package::wire::NativeHandle;

}  // namespace wire
}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
