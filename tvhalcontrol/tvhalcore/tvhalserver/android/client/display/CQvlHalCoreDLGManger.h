// CQvlHalCoreDLGManger: the panel's DLG (120 Hz) mode, its status and the mute flag, through
// tvhalAgent.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "PowerManager.forwards.h"
#include "display_types.h"
#include "manager_pattern.h"

namespace tvhal_agent {
class TestPeer;
}  // namespace tvhal_agent

class CQvlHalCoreDLGManger {
public:
    static CQvlHalCoreDLGManger* getInstance();
    static void exitInstance();

    DLG_MANAGER_FORWARDS(TVHAL_MANAGER_DECLARE)
    DLG_MANAGER_FIXED_ANSWERS(TVHAL_MANAGER_DECLARE_FIXED)

private:
    friend struct ::tvhal_agent::Singleton<CQvlHalCoreDLGManger>;
    friend class ::tvhal_agent::TestPeer;

    CQvlHalCoreDLGManger();
    ~CQvlHalCoreDLGManger() = default;

    tvhalAgent* mAgent = nullptr;

    static std::atomic<CQvlHalCoreDLGManger*> s_pInstance;
    static std::mutex s_mutex;
};
