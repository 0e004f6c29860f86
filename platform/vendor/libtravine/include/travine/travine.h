// libtravine, the closed configuration library the app configuration service forwards to: path
// lists per configuration type, app path lists, version texts, a compatibility verdict and an
// ability text. Each call returns 0 when it filled its out-value and -1 when it did not (before
// initFunction, for a type or text it does not know, or for a null out-value).
#pragma once

#include <string>
#include <vector>

#include <android/aio/PackageEntry.h>

namespace android {
namespace aio {

// Reads the library's store; called once at start.
int initFunction();
int getCustPathList(int type, std::vector<std::string>* pathList);
int getAppPathList(int type, std::vector<PackageEntry>* appPathList);
// Reads the app path lists again.
int rebuildAppPath();
int getConfigVer(int type, std::string* version);
int isCfgCompatible(const std::string& cfg, bool* compatible);
int getComponentAbilityAssert(std::string* ability);

}  // namespace aio
}  // namespace android
