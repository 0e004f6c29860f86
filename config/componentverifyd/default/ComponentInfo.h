// What the component file of the TV customisation resources says: its version line's value and
// its whole text.
#pragma once

#include <string>

#include <android-base/logging.h>

namespace aidl::com::zep::component {

struct ComponentInfo {
    std::string version;
    std::string info;

    void printCfgComponentInfo() const {
        LOG(INFO) << "config component version is: " << version;
        LOG(INFO) << "config component info is: " << info;
    }
};

}  // namespace aidl::com::zep::component
