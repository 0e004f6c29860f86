// Names of status codes, for logs.
#include <utils/Errors.h>

#include <cstring>

namespace android {

std::string statusToString(status_t status) {
    switch (status) {
#define TVHOST_STATUS_NAME(name, value) \
    case name:                          \
        return #name;
        // Expands to one case per listed code, each returning its own name as text.
        TVHOST_STATUS_CODES(TVHOST_STATUS_NAME)
#undef TVHOST_STATUS_NAME
        default:
            break;
    }
    // Unnamed values from -4095 to -1 are treated as negated errno numbers; -5000 becomes "status
    // -5000".
    if (status < 0 && status > -4096) {
        return std::string("-") + std::to_string(-status) + " (" + strerror(-status) + ")";
    }
    return "status " + std::to_string(status);
}

}  // namespace android
