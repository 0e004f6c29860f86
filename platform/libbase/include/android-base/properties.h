// System properties as std::string values, over the shared property store.
#pragma once

#include <android-base/parseint.h>

#include <cstdint>
#include <limits>
#include <string>

namespace android::base {

// The value, or `default_value` when the property is unset or empty.
std::string GetProperty(const std::string& key, const std::string& default_value);

// Boolean forms "1", "y", "yes", "on", "true" / "0", "n", "no", "off", "false"; else the default.
bool GetBoolProperty(const std::string& key, bool default_value);

// The value parsed as an integer within [min, max]; else the default.
template <typename T>
T GetIntProperty(const std::string& key, T default_value,
                 T min = std::numeric_limits<T>::min(), T max = std::numeric_limits<T>::max()) {
    T result;
    const std::string value = GetProperty(key, "");
    return (!value.empty() && ParseInt(value, &result, min, max)) ? result : default_value;
}

template <typename T>
T GetUintProperty(const std::string& key, T default_value, T max = std::numeric_limits<T>::max()) {
    T result;
    const std::string value = GetProperty(key, "");
    return (!value.empty() && ParseUint(value, &result, max)) ? result : default_value;
}

// False when the store refused the value (invalid key, too long, "ro." already set).
bool SetProperty(const std::string& key, const std::string& value);

}  // namespace android::base
