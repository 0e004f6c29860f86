// The component version service's values and its check of an update package.
#include "ZepComponentService.h"

#include <algorithm>
#include <regex>

#include <android-base/file.h>
#include <android-base/logging.h>
#include <android-base/properties.h>

namespace aidl::com::zep::component {

namespace {

// The detailed logs are switched on and off with the property, looked at each time.
bool debuggable() {
    return android::base::GetBoolProperty("ro.debuggable", false);
}

// The matcher recurses once per character, so a long enough value would exhaust the stack of
// the one thread that serves; a longer value than this cannot be a component version anyway.
constexpr size_t kMaxComponentVersionLength = 1024;

// At least three "-", at least two characters after the third, no line end: group 1 runs to
// the first character after the third "-", group 2 is the one after it, group 3 the rest.
bool matchComponentVersion(const std::string& value, std::smatch* groups) {
    static const std::regex pattern("(.*?-.*?-.*?-.)(.)(.*)", std::regex::ECMAScript);
    return value.size() <= kMaxComponentVersionLength && std::regex_match(value, *groups, pattern);
}

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one of the two files whole (links not followed); with the detailed logs on, its path and
// text are logged under `label`.
bool readConfigFile(const std::string& path, const char* label, std::string* text) {
    if (!android::base::ReadFileToString(path, text)) {
        LOG(ERROR) << "failed reading config file " << path;
        return false;
    }
    if (debuggable()) {
        LOG(INFO) << label << " path is: " << path;
        LOG(INFO) << label << " info is: " << *text;
    }
    return true;
}

std::string withoutLeadingZeros(const std::string& digits) {
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

}  // namespace

std::string getInfoWithPrefix(const std::string& text, const std::string& prefix) {
    size_t found = text.size() < prefix.size() ? std::string::npos : text.find(prefix);
    if (found == std::string::npos) {
        LOG(ERROR) << " Message with specific prefix not found in file " << text;
        return "";
    }
    size_t start = found + prefix.size();
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool revisionIsOlder(const std::string& packageRevision, const std::string& systemRevision) {
    if (allDigits(packageRevision) && allDigits(systemRevision)) {
        std::string package = withoutLeadingZeros(packageRevision);
        std::string system = withoutLeadingZeros(systemRevision);
        if (package.size() != system.size()) return package.size() < system.size();
        return package < system;
    }
    return packageRevision < systemRevision;
}

ZepComponentService::ZepComponentService() {
    LOG(INFO) << "ZepComponentService is created.";
    acquireEachComponentInfo();
}

ZepComponentService::~ZepComponentService() {
    LOG(WARNING) << "Should not be in ~ZepComponentService.";
}

void ZepComponentService::acquireEachComponentInfo() {
    acquireComponentInfo(kComponentFile, componentInfo);
    acquireConfigVersion();
    if (debuggable()) {
        componentInfo.printCfgComponentInfo();
        LOG(INFO) << "config version is: " << configVersion;
    }
}

void ZepComponentService::acquireComponentInfo(const std::string& path, ComponentInfo& info) {
    info.version.clear();
    info.info.clear();
    std::string text;
    if (!readConfigFile(path, "component file", &text)) return;
    info.info = text;
    info.version = getInfoWithPrefix(text, kComponentVersionPrefix);
}

void ZepComponentService::acquireConfigVersion() {
    std::string text;
    if (!readConfigFile(kRevisionFile, "config file", &text)) return;
    configVersion = getInfoWithPrefix(text, kRevisionPrefix);
}

bool ZepComponentService::checkConfigComponentVersion(const std::string& otaComponentText,
                                                      const std::string& otaRevisionText) const {
    const std::string otaVersion = getInfoWithPrefix(otaComponentText, kComponentVersionPrefix);
    const std::string otaRevision = getInfoWithPrefix(otaRevisionText, kRevisionPrefix);
    if (debuggable()) {
        // Both lines carry the version's label; the second one shows the revision.
        LOG(INFO) << "otapackage component version is: " << otaVersion;
        LOG(INFO) << "otapackage component version is: " << otaRevision;
    }
    std::smatch system;
    if (!matchComponentVersion(componentInfo.version, &system)) {
        LOG(ERROR) << " system component_version format is incorrect!";
        return false;
    }
    std::smatch package;
    if (!matchComponentVersion(otaVersion, &package)) {
        LOG(ERROR) << " ota package component_version format is incorrect!";
        return false;
    }
    // The second character after the third "-" may differ; the rest must be the same.
    if (system.str(1) != package.str(1) || system.str(3) != package.str(3)) {
        LOG(ERROR) << "System component_version fails to match component_version of the OTA package";
        return false;
    }
    if (revisionIsOlder(otaRevision, configVersion)) {
        LOG(ERROR) << "System config_version fails to match config_version of the OTA package";
        return false;
    }
    return true;
}

::ndk::ScopedAStatus ZepComponentService::doGetConfigComponentVersion(std::string* _aidl_return) {
    *_aidl_return = componentInfo.version + "." + configVersion;
    return ::ndk::ScopedAStatus::ok();
}

::ndk::ScopedAStatus ZepComponentService::doGetConfigComponentInfo(std::string* _aidl_return) {
    *_aidl_return = componentInfo.info;
    return ::ndk::ScopedAStatus::ok();
}

::ndk::ScopedAStatus ZepComponentService::doCheckConfigComponentVersion(const std::string& in_otaComponent,
                                                                       const std::string& in_otaRevision,
                                                                       bool* _aidl_return) {
    *_aidl_return = checkConfigComponentVersion(in_otaComponent, in_otaRevision);
    return ::ndk::ScopedAStatus::ok();
}

}  // namespace aidl::com::zep::component
