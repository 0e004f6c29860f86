// The IBase part of a package's four classes, the same for every interface: the interface class
// answers it locally, the proxy sends it through the runtime's base marshalling, the stub answers
// ping and getDebugInfo itself, the wrapper forwards it inside "::passthrough" sections. Each
// macro is expanded once per interface, inside the package's namespace.
#pragma once

#include <memory>
#include <string>

#include <android/hidl/base/1.0/BnHwBase.h>
#include <android/hidl/base/1.0/BpHwBase.h>
#include <android/hidl/manager/1.0/IServiceNotification.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlTransportSupport.h>
#include <utils/misc.h>

#include <hidl_package/interface_base.h>
#include <hidl_package/oneway_queue.h>
#include <hidl_package/statics.h>
#include <hidl_package/trace.h>

// ---- Interface class ----

// `descriptorText` is the interface's descriptor, `digest` the 32 bytes of its definition text.
#define HIDL_PACKAGE_DEFINE_INTERFACE(I, Bp, descriptorText, digest)                                \
    const char* I::descriptor = descriptorText;                                                     \
    ::android::hardware::Return<void> I::interfaceChain(interfaceChain_cb _hidl_cb) {               \
        _hidl_cb({I::descriptor, ::android::hidl::base::V1_0::IBase::descriptor});                  \
        return ::android::hardware::Void();                                                         \
    }                                                                                               \
    ::android::hardware::Return<void> I::debug(                                                     \
            const ::android::hardware::hidl_handle&,                                                \
            const ::android::hardware::hidl_vec<::android::hardware::hidl_string>&) {               \
        return ::android::hardware::Void();                                                         \
    }                                                                                               \
    ::android::hardware::Return<void> I::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {     \
        _hidl_cb(I::descriptor);                                                                    \
        return ::android::hardware::Void();                                                         \
    }                                                                                               \
    ::android::hardware::Return<void> I::getHashChain(getHashChain_cb _hidl_cb) {                   \
        _hidl_cb({::android::hidl::base::V1_0::IBase::Digest(digest),                               \
                  ::android::hidl::base::V1_0::IBase::publishedHash()});                            \
        return ::android::hardware::Void();                                                         \
    }                                                                                               \
    ::android::hardware::Return<void> I::setHALInstrumentation() {                                  \
        return ::android::hardware::Void();                                                         \
    }                                                                                               \
    ::android::hardware::Return<bool> I::linkToDeath(                                               \
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient, uint64_t) {  \
        return recipient != nullptr;                                                                \
    }                                                                                               \
    ::android::hardware::Return<void> I::ping() { return ::android::hardware::Void(); }             \
    ::android::hardware::Return<void> I::getDebugInfo(getDebugInfo_cb _hidl_cb) {                   \
        ::android::hidl::base::V1_0::DebugInfo info = {};                                           \
        info.pid = -1;                                                                              \
        info.ptr = 0;                                                                               \
        info.arch = ::android::hidl::base::V1_0::DebugInfo::Architecture::IS_32BIT;                 \
        _hidl_cb(info);                                                                             \
        return ::android::hardware::Void();                                                         \
    }                                                                                               \
    ::android::hardware::Return<void> I::notifySyspropsChanged() {                                  \
        ::android::report_sysprop_change();                                                         \
        return ::android::hardware::Void();                                                         \
    }                                                                                               \
    ::android::hardware::Return<bool> I::unlinkToDeath(                                             \
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient) {            \
        return recipient != nullptr;                                                                \
    }                                                                                               \
    ::android::hardware::Return<::android::sp<I>> I::castFrom(const ::android::sp<I>& parent, bool) { \
        return parent;                                                                              \
    }                                                                                               \
    ::android::hardware::Return<::android::sp<I>> I::castFrom(                                      \
            const ::android::sp<::android::hidl::base::V1_0::IBase>& parent, bool emitError) {      \
        return ::hidl_package::InterfaceStatics<I, Bp>::castFrom(parent, emitError);                \
    }                                                                                               \
    ::android::sp<I> I::tryGetService(const std::string& name, bool getStub) {                      \
        return ::hidl_package::InterfaceStatics<I, Bp>::lookUp(name, false, getStub);               \
    }                                                                                               \
    ::android::sp<I> I::getService(const std::string& name, bool getStub) {                         \
        return ::hidl_package::InterfaceStatics<I, Bp>::lookUp(name, true, getStub);                \
    }                                                                                               \
    ::android::status_t I::registerAsService(const std::string& name) {                            \
        return ::android::hardware::details::registerAsServiceInternal(this, name);                 \
    }                                                                                               \
    bool I::registerForNotifications(                                                               \
            const std::string& name,                                                                \
            const ::android::sp<::android::hidl::manager::V1_0::IServiceNotification>& notification) { \
        return ::hidl_package::InterfaceStatics<I, Bp>::registerForNotifications(name, notification); \
    }

// ---- Proxy ----
// The class holds `::android::hardware::details::ProxyDeathRecipients _hidl_mDeathRecipients`.

#define HIDL_PACKAGE_DEFINE_PROXY_BASE(Bp, I, package, name)                                        \
    Bp::Bp(const ::android::sp<::android::hardware::IBinder>& _hidl_impl)                           \
        : ::android::hardware::BpInterface<I>(_hidl_impl),                                          \
          ::android::hardware::details::HidlInstrumentor(package, name) {}                          \
    ::android::hardware::Return<void> Bp::interfaceChain(interfaceChain_cb _hidl_cb) {              \
        return ::android::hidl::base::V1_0::BpHwBase::_hidl_interfaceChain(this, this, _hidl_cb);   \
    }                                                                                               \
    ::android::hardware::Return<void> Bp::debug(                                                    \
            const ::android::hardware::hidl_handle& fd,                                             \
            const ::android::hardware::hidl_vec<::android::hardware::hidl_string>& options) {       \
        return ::android::hidl::base::V1_0::BpHwBase::_hidl_debug(this, this, fd, options);         \
    }                                                                                               \
    ::android::hardware::Return<void> Bp::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {    \
        return ::android::hidl::base::V1_0::BpHwBase::_hidl_interfaceDescriptor(this, this, _hidl_cb); \
    }                                                                                               \
    ::android::hardware::Return<void> Bp::getHashChain(getHashChain_cb _hidl_cb) {                  \
        return ::android::hidl::base::V1_0::BpHwBase::_hidl_getHashChain(this, this, _hidl_cb);     \
    }                                                                                               \
    ::android::hardware::Return<void> Bp::setHALInstrumentation() {                                 \
        return ::android::hidl::base::V1_0::BpHwBase::_hidl_setHALInstrumentation(this, this);      \
    }                                                                                               \
    ::android::hardware::Return<bool> Bp::linkToDeath(                                              \
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient,              \
            uint64_t cookie) {                                                                      \
        return _hidl_mDeathRecipients.link(remote(), recipient, cookie, this);                      \
    }                                                                                               \
    ::android::hardware::Return<void> Bp::ping() {                                                  \
        return ::android::hidl::base::V1_0::BpHwBase::_hidl_ping(this, this);                       \
    }                                                                                               \
    ::android::hardware::Return<void> Bp::getDebugInfo(getDebugInfo_cb _hidl_cb) {                  \
        return ::android::hidl::base::V1_0::BpHwBase::_hidl_getDebugInfo(this, this, _hidl_cb);     \
    }                                                                                               \
    ::android::hardware::Return<void> Bp::notifySyspropsChanged() {                                 \
        return ::android::hidl::base::V1_0::BpHwBase::_hidl_notifySyspropsChanged(this, this);      \
    }                                                                                               \
    ::android::hardware::Return<bool> Bp::unlinkToDeath(                                            \
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient) {            \
        return _hidl_mDeathRecipients.unlink(remote(), recipient);                                  \
    }                                                                                               \
    void Bp::onLastStrongRef(const void* id) {                                                      \
        _hidl_mDeathRecipients.clear();                                                             \
        ::android::hardware::BpInterface<I>::onLastStrongRef(id);                                   \
    }

// ---- Stub ----
// The class holds `::android::sp<I> _hidl_mImpl`; its BnHwBase part leaves the runtime's stub map
// at destruction, only while the cached stub is this one.

#define HIDL_PACKAGE_DEFINE_STUB_BASE(Bn, I, package, name)                                         \
    Bn::Bn(const ::android::sp<I>& _hidl_impl)                                                      \
        : ::android::hidl::base::V1_0::BnHwBase(_hidl_impl, package, name), _hidl_mImpl(_hidl_impl) { \
        mSchedPolicy = ::android::hardware::details::getMinSchedulerPolicy(_hidl_impl);             \
        mSchedPriority = ::android::hardware::details::getMinSchedulerPriority(_hidl_impl);         \
        mRequestingSid = ::android::hardware::details::getRequestingSid(_hidl_impl);                \
    }                                                                                               \
    Bn::~Bn() = default;                                                                            \
    ::android::hardware::Return<void> Bn::ping() { return ::android::hardware::Void(); }            \
    ::android::hardware::Return<void> Bn::getDebugInfo(                                             \
            ::android::hidl::base::V1_0::IBase::getDebugInfo_cb _hidl_cb) {                         \
        ::android::hidl::base::V1_0::DebugInfo info = {};                                           \
        info.pid = ::android::hardware::details::getPidIfSharable();                                \
        info.ptr = ::android::hardware::details::debuggable() ? reinterpret_cast<uint64_t>(this) : 0; \
        info.arch = ::android::hidl::base::V1_0::DebugInfo::Architecture::IS_32BIT;                 \
        _hidl_cb(info);                                                                             \
        return ::android::hardware::Void();                                                         \
    }

// ---- Passthrough wrapper ----
// The class holds `const ::android::sp<I> mImpl` and `::hidl_package::OnewayQueue mOnewayQueue`.
// Every base operation but setHALInstrumentation runs in a "::passthrough" section; a callback
// style one ends it when the results are handed on, notifySyspropsChanged on the queue's thread.

#define HIDL_PACKAGE_PASSTHROUGH_SECTION(name, method) \
    ::hidl_package::TraceSection _hidl_section(name, #method, "passthrough")

// Synchronous operations call mImpl on the caller's thread and return its result.
// setHALInstrumentation is not forwarded: it configures this wrapper's own instrumentation.
// notifySyspropsChanged returns what the queue says about accepting the task, not how the
// implementation fared. Its task may run after the method has returned, so it captures mImpl and
// the section by value; the shared pointer keeps the section alive until end() is called, where a
// local one would be gone. The section macro declares a local `_hidl_section`, so it must precede
// endingSection and can appear once per scope. mImpl is never checked for null.
#define HIDL_PACKAGE_DEFINE_PASSTHROUGH_BASE(Bs, I, package, name)                                  \
    Bs::Bs(const ::android::sp<I> impl)                                                             \
        : ::android::hardware::details::HidlInstrumentor(package, name), mImpl(impl) {}             \
    ::android::hardware::Return<void> Bs::interfaceChain(interfaceChain_cb _hidl_cb) {              \
        HIDL_PACKAGE_PASSTHROUGH_SECTION(name, interfaceChain);                                     \
        return mImpl->interfaceChain(::hidl_package::endingSection(_hidl_section, _hidl_cb));       \
    }                                                                                               \
    ::android::hardware::Return<void> Bs::debug(                                                    \
            const ::android::hardware::hidl_handle& fd,                                             \
            const ::android::hardware::hidl_vec<::android::hardware::hidl_string>& options) {       \
        HIDL_PACKAGE_PASSTHROUGH_SECTION(name, debug);                                              \
        return mImpl->debug(fd, options);                                                           \
    }                                                                                               \
    ::android::hardware::Return<void> Bs::interfaceDescriptor(interfaceDescriptor_cb _hidl_cb) {    \
        HIDL_PACKAGE_PASSTHROUGH_SECTION(name, interfaceDescriptor);                                \
        return mImpl->interfaceDescriptor(::hidl_package::endingSection(_hidl_section, _hidl_cb));  \
    }                                                                                               \
    ::android::hardware::Return<void> Bs::getHashChain(getHashChain_cb _hidl_cb) {                  \
        HIDL_PACKAGE_PASSTHROUGH_SECTION(name, getHashChain);                                       \
        return mImpl->getHashChain(::hidl_package::endingSection(_hidl_section, _hidl_cb));         \
    }                                                                                               \
    ::android::hardware::Return<void> Bs::setHALInstrumentation() {                                 \
        configureInstrumentation();                                                                 \
        return ::android::hardware::Void();                                                         \
    }                                                                                               \
    ::android::hardware::Return<bool> Bs::linkToDeath(                                              \
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient,              \
            uint64_t cookie) {                                                                      \
        HIDL_PACKAGE_PASSTHROUGH_SECTION(name, linkToDeath);                                        \
        return mImpl->linkToDeath(recipient, cookie);                                               \
    }                                                                                               \
    ::android::hardware::Return<void> Bs::ping() {                                                  \
        HIDL_PACKAGE_PASSTHROUGH_SECTION(name, ping);                                               \
        return mImpl->ping();                                                                       \
    }                                                                                               \
    ::android::hardware::Return<void> Bs::getDebugInfo(getDebugInfo_cb _hidl_cb) {                  \
        HIDL_PACKAGE_PASSTHROUGH_SECTION(name, getDebugInfo);                                       \
        return mImpl->getDebugInfo(::hidl_package::endingSection(_hidl_section, _hidl_cb));         \
    }                                                                                               \
    ::android::hardware::Return<void> Bs::notifySyspropsChanged() {                                 \
        auto section = std::make_shared<::hidl_package::TraceSection>(name, "notifySyspropsChanged", \
                                                                      "passthrough");               \
        return mOnewayQueue.add([impl = mImpl, section] {                                           \
            impl->notifySyspropsChanged();                                                          \
            section->end();                                                                         \
        });                                                                                         \
    }                                                                                               \
    ::android::hardware::Return<bool> Bs::unlinkToDeath(                                            \
            const ::android::sp<::android::hardware::hidl_death_recipient>& recipient) {            \
        HIDL_PACKAGE_PASSTHROUGH_SECTION(name, unlinkToDeath);                                      \
        return mImpl->unlinkToDeath(recipient);                                                     \
    }
