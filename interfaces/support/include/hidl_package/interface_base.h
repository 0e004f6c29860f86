// The declarations every interface class of a package and each of its proxies and wrappers
// carry for the IBase part; base_operations.h defines them.
#pragma once

#include <cstdint>
#include <string>

#include <android/hidl/base/1.0/IBase.h>
#include <android/hidl/manager/1.0/IServiceNotification.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/StrongPointer.h>

// Generates the in-class declarations of the IBase operations; the second macro expands this one
// and adds the lookup statics, so a class that uses both would declare these members twice and not
// compile. The callback types, such as interfaceChain_cb, are unqualified and resolve through the
// IBase base class, while `override` makes a signature that differs from IBase's a compile error.
// isRemote() is left out here because the answer differs: the interface macro returns false
// inline, and a proxy deriving from that class must override it with true, since castFrom and
// lookUp in statics.h downcast the pointer directly whenever it reports false.
#define HIDL_PACKAGE_IBASE_OVERRIDES                                                                \
    ::android::hardware::Return<void> interfaceChain(interfaceChain_cb _hidl_cb) override;          \
    ::android::hardware::Return<void> debug(                                                        \
            const ::android::hardware::hidl_handle& fd,                                             \
            const ::android::hardware::hidl_vec<::android::hardware::hidl_string>& options) override; \
    ::android::hardware::Return<void> interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) override; \
    ::android::hardware::Return<void> getHashChain(getHashChain_cb _hidl_cb) override;              \
    ::android::hardware::Return<void> setHALInstrumentation() override;                             \
    ::android::hardware::Return<bool> linkToDeath(                                                  \
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient,              \
            uint64_t cookie) override;                                                              \
    ::android::hardware::Return<void> ping() override;                                              \
    ::android::hardware::Return<void> getDebugInfo(getDebugInfo_cb _hidl_cb) override;              \
    ::android::hardware::Return<void> notifySyspropsChanged() override;                             \
    ::android::hardware::Return<bool> unlinkToDeath(                                                \
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient) override;

// In the interface class: the IBase part answered locally, and the lookup statics.
#define HIDL_PACKAGE_INTERFACE_BASE(Interface)                                                      \
    static const char* descriptor;                                                                  \
    bool isRemote() const override { return false; }                                                \
    HIDL_PACKAGE_IBASE_OVERRIDES                                                                    \
    static ::android::hardware::Return<::android::sp<Interface>> castFrom(                          \
            const ::android::sp<Interface>& parent, bool emitError = false);                       \
    static ::android::hardware::Return<::android::sp<Interface>> castFrom(                          \
            const ::android::sp<::android::hidl::base::V1_0::IBase>& parent, bool emitError = false); \
    static ::android::sp<Interface> tryGetService(const std::string& serviceName = "default",       \
                                                  bool getStub = false);                            \
    static ::android::sp<Interface> getService(const std::string& serviceName = "default",          \
                                               bool getStub = false);                               \
    ::android::status_t registerAsService(const std::string& serviceName = "default");             \
    static bool registerForNotifications(                                                           \
            const std::string& serviceName,                                                         \
            const ::android::sp<::android::hidl::manager::V1_0::IServiceNotification>& notification);

