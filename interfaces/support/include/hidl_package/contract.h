// How a stub treats an implementation that breaks its contract: the process ends with a fatal
// log assertion under the package's tag.
#pragma once

#include <string>

#include <hidl/Status.h>
#include <log/log.h>

namespace hidl_package {

[[noreturn]] inline void fatal(const char* tag, const std::string& message) {
    __android_log_assert(nullptr, tag, "%s", message.c_str());
}

// A local implementation's Return is always OK; anything else ends the process.
inline void requireOk(const char* tag, const char* method,
                      const ::android::hardware::details::return_status& ret) {
    if (!ret.isOk()) fatal(tag, std::string(method) + ": implementation failed: " + ret.description());
}

}  // namespace hidl_package
