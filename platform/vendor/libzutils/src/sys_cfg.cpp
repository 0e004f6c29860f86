// Project id of the libzutils stand-in: set by the control surface, else the host's property.
#include <zutils/sys_cfg.h>
#include <zutils/zutils_sim.h>

#include "sim_internal.h"

#include <tvhost/properties.h>

#include <cstdlib>
#include <mutex>

namespace {

// Answers the project id from an override when one was set, and otherwise from the
// ro.tvhost.project_id property, read afresh on each such call. The override is a flag and an
// optional value, both guarded by gLock.
std::mutex gLock;
// Kept apart from gProjectId because an override without a value is a state of its own: the id is
// then reported as absent and the property is not read.
bool gOverridden = false;
std::optional<uint32_t> gProjectId;

}  // namespace

extern "C" int sys_cfg_get_project_id_u32(uint32_t *out) {
    if (out == nullptr) return 0;
    std::optional<uint32_t> id;
    bool overridden;
    {
        std::lock_guard<std::mutex> guard(gLock);
        overridden = gOverridden;
        id = gProjectId;
    }
    if (!overridden) {
        std::string value;
        if (tvhost::props::get("ro.tvhost.project_id", &value) && !value.empty()) {
            // Base 0 reads 0x10 as 16 and 010 as 8.
            id = static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0));
        }
    }
    if (!id) return 0;
    *out = *id;
    return 1;
}

namespace zutils_sim {

void setProjectId(std::optional<uint32_t> id) {
    std::lock_guard<std::mutex> guard(gLock);
    gOverridden = true;
    gProjectId = id;
}

namespace internal {

void resetProjectId() {
    std::lock_guard<std::mutex> guard(gLock);
    gOverridden = false;
    gProjectId.reset();
}

}  // namespace internal
}  // namespace zutils_sim
