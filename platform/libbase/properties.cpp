// std::string property access over the shared property store.
#include <android-base/properties.h>
#include <tvhost/properties.h>

namespace android::base {

// Reads and writes go straight to the shared store, with no copy cached here; unset and empty both
// end in the default.
std::string GetProperty(const std::string& key, const std::string& default_value) {
    std::string value;
    return (tvhost::props::get(key, &value) && !value.empty()) ? value : default_value;
}

bool GetBoolProperty(const std::string& key, bool default_value) {
    // A negative result means no recognised boolean form, which selects the default.
    const int parsed = tvhost::props::parseBool(GetProperty(key, ""));
    return parsed < 0 ? default_value : parsed == 1;
}

bool SetProperty(const std::string& key, const std::string& value) {
    return tvhost::props::set(key, value) == 0;
}

}  // namespace android::base
