// PanelManager: the panel, backlight and local-dimming operations of the framework. It holds
// nothing and asks tvhalAgent::getInstance() in every operation.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "PanelManager.forwards.h"
#include "agent_forward.h"
#include "agent_types.h"
#include "display_types.h"
#include "manager_common.h"

class PanelManager {
public:
    static PanelManager* getInstance();
    static void exitInstance();

#define PANEL_MANAGER_DECLARE(noAgent, name, agentName, nargs, types) \
    int name(TVHAL_AGENT_PARAMS(nargs, types));
    PANEL_MANAGER_FORWARDS(PANEL_MANAGER_DECLARE)
#undef PANEL_MANAGER_DECLARE

    // The agent's panel record, copied member by member; -1 for a null record.
    int QVL_HAL_PANEL_GetInfo(ST_PANEL_INFO_T* info);
    // Stores the agent's frequency; -1 when it is the no-answer value 8, else 0.
    int QVL_HAL_PANEL_GetFreerunVfreq(DISPLAY_FreerunVfreq* vfreq);

#define PANEL_MANAGER_DECLARE_FIXED(type, name, value, nargs, types) type name types;
    PANEL_MANAGER_FIXED_ANSWERS(PANEL_MANAGER_DECLARE_FIXED)
#undef PANEL_MANAGER_DECLARE_FIXED

private:
    friend struct ::tvhal_agent::Singleton<PanelManager>;

    PanelManager() = default;
    ~PanelManager() = default;

    static std::atomic<PanelManager*> s_pInstance;
    static std::mutex s_mutex;
};
