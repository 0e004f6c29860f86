// Who asks for an audio resource: uid, pid and package (all unset by default).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace android::content {

struct AttributionSourceState {
    int32_t pid = -1;
    int32_t uid = -1;
    std::optional<std::string> packageName;
    std::optional<std::string> attributionTag;
};

}  // namespace android::content
