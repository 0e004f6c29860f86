// The base interface of every HIDL interface: identity (descriptor, interface chain, hashes),
// liveness (ping, death recipients) and debugging. The bodies here answer for a local object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <android/hidl/base/1.0/types.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/RefBase.h>

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {

// Transaction codes of the base operations, far above every interface's own codes.
enum IBaseTransaction : uint32_t {
    TRANSACTION_interfaceChain = 0x0f485001,
    TRANSACTION_debug = 0x0f485002,
    TRANSACTION_interfaceDescriptor = 0x0f485003,
    TRANSACTION_getHashChain = 0x0f485004,
    TRANSACTION_setHALInstrumentation = 0x0f485005,
    TRANSACTION_ping = 0x0f485006,
    TRANSACTION_getDebugInfo = 0x0f485007,
    TRANSACTION_notifySyspropsChanged = 0x0f485008,
};

struct IBase : virtual public ::android::RefBase {
    using Digest = ::android::hardware::hidl_array<uint8_t, 32>;

    static const char* descriptor;
    // The published digest of this interface's definition: the last entry of every hash chain.
    static const Digest& publishedHash();

    virtual bool isRemote() const { return false; }

    using interfaceChain_cb =
            std::function<void(const ::android::hardware::hidl_vec<::android::hardware::hidl_string>&)>;
    virtual ::android::hardware::Return<void> interfaceChain(interfaceChain_cb _hidl_cb);

    virtual ::android::hardware::Return<void> debug(
            const ::android::hardware::hidl_handle& fd,
            const ::android::hardware::hidl_vec<::android::hardware::hidl_string>& options);

    using interfaceDescriptor_cb = std::function<void(const ::android::hardware::hidl_string&)>;
    virtual ::android::hardware::Return<void> interfaceDescriptor(interfaceDescriptor_cb _hidl_cb);

    using getHashChain_cb =
            std::function<void(const ::android::hardware::hidl_vec<Digest>&)>;
    virtual ::android::hardware::Return<void> getHashChain(getHashChain_cb _hidl_cb);

    virtual ::android::hardware::Return<void> setHALInstrumentation();

    virtual ::android::hardware::Return<bool> linkToDeath(
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient,
            uint64_t cookie);

    virtual ::android::hardware::Return<void> ping();

    using getDebugInfo_cb = std::function<void(const DebugInfo&)>;
    virtual ::android::hardware::Return<void> getDebugInfo(getDebugInfo_cb _hidl_cb);

    virtual ::android::hardware::Return<void> notifySyspropsChanged();

    virtual ::android::hardware::Return<bool> unlinkToDeath(
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient);

    virtual ~IBase() {}

    static ::android::hardware::Return<::android::sp<IBase>> castFrom(
            const ::android::sp<IBase>& parent, bool emitError = false);
};

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android
