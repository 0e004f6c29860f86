// The local half of IZepComponentService: services derive from it.
#pragma once

#include <aidl/com/zep/component/IZepComponentService.h>

namespace aidl::com::zep::component {

class BnZepComponentService : public ::ndk::BnCInterface<IZepComponentService> {
  public:
    BnZepComponentService();
    ~BnZepComponentService() override;

  protected:
    ::ndk::SpAIBinder createBinder() override;
};

}  // namespace aidl::com::zep::component
