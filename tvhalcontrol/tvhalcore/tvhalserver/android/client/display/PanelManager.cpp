// PanelManager: its forwarding rows, the panel record and free-run frequency, and the
// operations that only answer.
#define LOG_TAG "zhalserver_PanelManager"

#include "PanelManager.h"

#include <cstring>

#include <log/log.h>

#include "agent_log.h"

using tvhal_agent::kNoTest;

// Offers the panel operations as a singleton in front of tvhalAgent. Two tables from
// PanelManager.forwards.h are expanded here, one into methods that call the agent and one into
// methods that return a constant. Two operations are written by hand because they convert data:
// one copies the agent's panel record into the caller's structure, the other splits a returned
// frequency into an output value and a status. Both call the agent without a test for its absence.
std::atomic<PanelManager*> PanelManager::s_pInstance{nullptr};
std::mutex PanelManager::s_mutex;

PanelManager* PanelManager::getInstance() {
    return tvhal_agent::Singleton<PanelManager>::instance(s_pInstance, s_mutex);
}

void PanelManager::exitInstance() {
    tvhal_agent::Singleton<PanelManager>::exit(s_pInstance, s_mutex);
}

// No comma stands before TVHAL_AGENT_NAMES_n, because that macro has to bring its own; with no
// arguments the call then ends cleanly after the member pointer. This differs from
// TVHAL_MANAGER_ARGS_n in manager_frame.h, which has no leading comma. For example,
// QVL_HAL_GET_VRR_FREQ passes 0 as the no-agent value together with &tvhalAgent::getVrrFrameRate.
#define PANEL_MANAGER_DEFINE(noAgent, name, agentName, nargs, types)                             \
    int PanelManager::name(TVHAL_AGENT_PARAMS(nargs, types)) {                                  \
        return tvhal_agent::forwardOr(tvhalAgent::getInstance(), noAgent,                       \
                                      &tvhalAgent::agentName TVHAL_AGENT_NAMES_##nargs);        \
    }
// The rows write kNoTest without a namespace, so this expansion relies on the using-declaration
// near the top.
PANEL_MANAGER_FORWARDS(PANEL_MANAGER_DEFINE)
#undef PANEL_MANAGER_DEFINE

int PanelManager::QVL_HAL_PANEL_GetInfo(ST_PANEL_INFO_T* info) {
    // Rejected before the agent is called, since every copy below writes through info.
    if (info == nullptr) return -1;
    // Starts zeroed, so a field the agent does not fill reaches the caller as zero rather than as
    // stack contents.
    ST_PANEL_INFO_T_hidl panel{};
    const int ret = tvhalAgent::getInstance()->QVL_HAL_PANEL_GetInfo(&panel);
    // The two record types are copied field by field, so a field added to both needs its own line
    // here. The length is that of the destination, which means the source array must be at least
    // as long; the same holds for model.
    memcpy(info->name, panel.name, sizeof info->name);
    info->id = panel.id;
    info->width = panel.width;
    info->height = panel.height;
    memcpy(info->model, panel.model, sizeof info->model);
    info->type = panel.type;
    info->flags = panel.flags;
    // The agent's result is passed on unchanged and is not tested before the copy, so info is
    // overwritten even when the call fails. Callers should look at the result before using the
    // record.
    return ret;
}

int PanelManager::QVL_HAL_PANEL_GetFreerunVfreq(DISPLAY_FreerunVfreq* vfreq) {
    // The agent returns the frequency itself, not a status, so the status is worked out from the
    // value below.
    const auto value = static_cast<DISPLAY_FreerunVfreq>(tvhalAgent::getInstance()->QVL_HAL_PANEL_GetFreerunVfreq());
    // A null pointer is accepted, and the caller then learns only whether a frequency is set.
    // DISPLAY_FREERUN_VFREQ_NONE is stored like any other value, even though the method then
    // returns -1.
    if (vfreq != nullptr) *vfreq = value;
    TVHAL_LOGD("[%s:%d] vfreq=%d value=%d", __func__, __LINE__, value, value);
    return value == DISPLAY_FREERUN_VFREQ_NONE ? -1 : 0;
}

// The parenthesised type list serves directly as the parameter list, so the parameters have no
// names and the body cannot use them. The row's count is not used here. The first row becomes a
// QVL_HAL_PANEL_GetIniPath(char*) that returns -1.
#define PANEL_MANAGER_DEFINE_FIXED(type, name, value, nargs, types) \
    type PanelManager::name types { return value; }
PANEL_MANAGER_FIXED_ANSWERS(PANEL_MANAGER_DEFINE_FIXED)
#undef PANEL_MANAGER_DEFINE_FIXED
