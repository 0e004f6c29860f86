// What a local object of any interface answers for the base operations.
#include <android/hidl/base/1.0/IBase.h>

#include <utils/misc.h>

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {

using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;

const char* IBase::descriptor = "android.hidl.base@1.0::IBase";

// The digest is built once, on the first call, and the reference stays valid for the rest of the
// program, so callers may keep it.
const IBase::Digest& IBase::publishedHash() {
    static const uint8_t kBytes[32] = {
            0x98, 0x41, 0xc0, 0xe5, 0x0d, 0xc7, 0x48, 0x0b, 0x8a, 0xf8, 0x9d,
            0xde, 0x3e, 0xcc, 0x65, 0xdb, 0xd3, 0x88, 0xb2, 0x06, 0x5c, 0xe2,
            0x40, 0xe4, 0x30, 0xdb, 0x0a, 0x9d, 0xb8, 0xe7, 0x53, 0xe3};
    static const Digest digest(kBytes);
    return digest;
}

// Answers through the callback before returning. The list has one entry, this interface, and
// getHashChain() gives its hash at the same index, so the two lists must keep the same length and
// order.
Return<void> IBase::interfaceChain(interfaceChain_cb _hidl_cb) {
    _hidl_cb({descriptor});
    return Void();
}

Return<void> IBase::debug(const hidl_handle&, const hidl_vec<hidl_string>&) {
    return Void();
}

Return<void> IBase::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {
    _hidl_cb(descriptor);
    return Void();
}

Return<void> IBase::getHashChain(getHashChain_cb _hidl_cb) {
    _hidl_cb({publishedHash()});
    return Void();
}

Return<void> IBase::setHALInstrumentation() {
    return Void();
}

// Only reports whether a recipient was given. Nothing is stored, so unlinkToDeath() has nothing to
// look up and applies the same null test.
Return<bool> IBase::linkToDeath(const sp<hardware::hidl_death_recipient>& recipient, uint64_t) {
    return recipient != nullptr;
}

Return<void> IBase::ping() {
    return Void();
}

Return<void> IBase::getDebugInfo(getDebugInfo_cb _hidl_cb) {
    DebugInfo info;
    // A pid of -1 and a pointer of 0 identify neither a process nor an object.
    info.pid = -1;
    info.ptr = 0;
    info.arch = DebugInfo::Architecture::IS_32BIT;
    _hidl_cb(info);
    return Void();
}

Return<void> IBase::notifySyspropsChanged() {
    ::android::report_sysprop_change();
    return Void();
}

Return<bool> IBase::unlinkToDeath(const sp<hardware::hidl_death_recipient>& recipient) {
    return recipient != nullptr;
}

// Every interface object is already an IBase, so no descriptor check is needed and a null parent
// comes back as null.
Return<sp<IBase>> IBase::castFrom(const sp<IBase>& parent, bool) {
    return parent;
}

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android
