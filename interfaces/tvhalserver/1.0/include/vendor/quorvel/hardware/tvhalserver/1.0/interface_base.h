// What the three interface classes of the package share: the IBase part with its default bodies
// for local objects, and the lookup, registration and casting statics. Declared by one macro so
// the three classes stay alike.
#pragma once

#include <string>

#include <android/hidl/base/1.0/IBase.h>
#include <android/hidl/manager/1.0/IServiceNotification.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/StrongPointer.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

using ::android::sp;
using ::android::wp;
using ::android::hardware::hidl_death_recipient;
using ::android::hardware::hidl_handle;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::android::hidl::base::V1_0::IBase;
using ::android::hidl::manager::V1_0::IServiceNotification;

// The package's name, as every proxy and wrapper reports it to its instrumentor.
constexpr const char* kPackageName = "vendor.quorvel.hardware.tvhalserver@1.0";

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor

#define TVHAL_INTERFACE_BASE(Interface)                                                            \
    static const char* descriptor;                                                                 \
    bool isRemote() const override { return false; }                                               \
    Return<void> interfaceChain(interfaceChain_cb _hidl_cb) override;                              \
    Return<void> debug(const hidl_handle& fd, const hidl_vec<hidl_string>& options) override;      \
    Return<void> interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) override;                    \
    Return<void> getHashChain(getHashChain_cb _hidl_cb) override;                                  \
    Return<void> setHALInstrumentation() override;                                                 \
    Return<bool> linkToDeath(const sp<hidl_death_recipient>& recipient, uint64_t cookie) override; \
    Return<void> ping() override;                                                                  \
    Return<void> getDebugInfo(getDebugInfo_cb _hidl_cb) override;                                  \
    Return<void> notifySyspropsChanged() override;                                                 \
    Return<bool> unlinkToDeath(const sp<hidl_death_recipient>& recipient) override;                \
    static Return<sp<Interface>> castFrom(const sp<Interface>& parent, bool emitError = false);    \
    static Return<sp<Interface>> castFrom(const sp<IBase>& parent, bool emitError = false);        \
    static sp<Interface> tryGetService(const std::string& serviceName = "default",                 \
                                       bool getStub = false);                                      \
    static sp<Interface> getService(const std::string& serviceName = "default",                    \
                                    bool getStub = false);                                         \
    ::android::status_t registerAsService(const std::string& serviceName = "default");            \
    static bool registerForNotifications(const std::string& serviceName,                           \
                                         const sp<IServiceNotification>& notification);
