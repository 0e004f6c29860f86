// The proxy half of IZepComponentService: calls a remote service.
#pragma once

#include <aidl/com/zep/component/IZepComponentService.h>

namespace aidl::com::zep::component {

// Gives a caller the same three calls as the service itself, so code holding what fromBinder
// returns works alike in either case. Answers arrive through the out pointer; the returned status
// tells whether the call went through.
class BpZepComponentService : public ::ndk::BpCInterface<IZepComponentService> {
  public:
    explicit BpZepComponentService(const ::ndk::SpAIBinder& binder);
    ~BpZepComponentService() override;

    ::ndk::ScopedAStatus doGetConfigComponentVersion(std::string* _aidl_return) override;
    ::ndk::ScopedAStatus doGetConfigComponentInfo(std::string* _aidl_return) override;
    ::ndk::ScopedAStatus doCheckConfigComponentVersion(const std::string& in_otaComponent,
                                                       const std::string& in_otaRevision,
                                                       bool* _aidl_return) override;
};

}  // namespace aidl::com::zep::component
