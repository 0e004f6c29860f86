// The component version interface, NDK back end: three calls on the system's component version
// and revision.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <android/binder_interface_utils.h>

namespace aidl::com::zep::component {

class IZepComponentService : public ::ndk::ICInterface {
  public:
    static const char* descriptor;
    IZepComponentService();
    ~IZepComponentService() override;

    enum : transaction_code_t {
        TRANSACTION_doGetConfigComponentVersion = FIRST_CALL_TRANSACTION + 0,
        TRANSACTION_doGetConfigComponentInfo = FIRST_CALL_TRANSACTION + 1,
        TRANSACTION_doCheckConfigComponentVersion = FIRST_CALL_TRANSACTION + 2,
    };

    // The local object for a local binder of this interface, a proxy for a remote one, null for
    // a null binder or a binder of another interface.
    static std::shared_ptr<IZepComponentService> fromBinder(const ::ndk::SpAIBinder& binder);
    static binder_status_t writeToParcel(AParcel* parcel,
                                         const std::shared_ptr<IZepComponentService>& instance);
    static binder_status_t readFromParcel(const AParcel* parcel,
                                          std::shared_ptr<IZepComponentService>* instance);
    // Proxies pass a call the remote side does not know to this implementation; set once.
    static bool setDefaultImpl(const std::shared_ptr<IZepComponentService>& impl);
    static const std::shared_ptr<IZepComponentService>& getDefaultImpl();

    virtual ::ndk::ScopedAStatus doGetConfigComponentVersion(std::string* _aidl_return) = 0;
    virtual ::ndk::ScopedAStatus doGetConfigComponentInfo(std::string* _aidl_return) = 0;
    virtual ::ndk::ScopedAStatus doCheckConfigComponentVersion(const std::string& in_otaComponent,
                                                               const std::string& in_otaRevision,
                                                               bool* _aidl_return) = 0;

  private:
    static std::shared_ptr<IZepComponentService> default_impl;
};

// Answers every call with an unknown-transaction failure.
class IZepComponentServiceDefault : public IZepComponentService {
  public:
    ::ndk::ScopedAStatus doGetConfigComponentVersion(std::string* _aidl_return) override;
    ::ndk::ScopedAStatus doGetConfigComponentInfo(std::string* _aidl_return) override;
    ::ndk::ScopedAStatus doCheckConfigComponentVersion(const std::string& in_otaComponent,
                                                       const std::string& in_otaRevision,
                                                       bool* _aidl_return) override;
    ::ndk::SpAIBinder asBinder() override;
    bool isRemote() override;
};

}  // namespace aidl::com::zep::component
