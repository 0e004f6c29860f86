// The component version service: reads the component file and the revision file once, at
// construction, and answers the version, the component text and the check of an update
// package's component version and revision against them.
#pragma once

#include <string>

#include <aidl/com/zep/component/BnZepComponentService.h>

#include "ComponentInfo.h"

namespace aidl::com::zep::component {

inline constexpr char kComponentFile[] = "/zepconfig/tvcust/aio_resources/resource/component_version.txt";
inline constexpr char kRevisionFile[] = "/zepconfig/SVN_VERSION.txt";
inline constexpr char kComponentVersionPrefix[] = "component_version=";
inline constexpr char kRevisionPrefix[] = "Revision: ";

// The value after the first occurrence of `prefix` in `text`, up to the next line feed; empty
// (with an error line quoting the text) when the prefix is not there.
std::string getInfoWithPrefix(const std::string& text, const std::string& prefix);

// Whether an update package's revision is older than the system's: as numbers when both are
// all digits, else in text order.
bool revisionIsOlder(const std::string& packageRevision, const std::string& systemRevision);

class ZepComponentService : public BnZepComponentService {
  public:
    ZepComponentService();
    ~ZepComponentService() override;

    ::ndk::ScopedAStatus doGetConfigComponentVersion(std::string* _aidl_return) override;
    ::ndk::ScopedAStatus doGetConfigComponentInfo(std::string* _aidl_return) override;
    ::ndk::ScopedAStatus doCheckConfigComponentVersion(const std::string& in_otaComponent,
                                                       const std::string& in_otaRevision,
                                                       bool* _aidl_return) override;

    bool checkConfigComponentVersion(const std::string& otaComponentText,
                                     const std::string& otaRevisionText) const;

  private:
    void acquireEachComponentInfo();
    void acquireComponentInfo(const std::string& path, ComponentInfo& info);
    void acquireConfigVersion();

    // Written only while the object is constructed, before it is registered.
    ComponentInfo componentInfo;
    std::string configVersion;
};

}  // namespace aidl::com::zep::component
