// PlatformManager: the platform's table of sysfs nodes, as the TV HAL server names them. It
// holds nothing and asks tvhalAgent::getInstance() in every operation.
#pragma once

#include <atomic>
#include <mutex>

#include "display_types.h"
#include "manager_common.h"

class PlatformManager {
public:
    static PlatformManager* getInstance();
    static void exitInstance();

    // The server's path for the node (valid for the life of the process); "" before the server
    // named one; null without an agent.
    const char* getSysNode(ConstCharforSysFsNodeIndex index);
    int platformInit();
    void printVersionInfo();

private:
    friend struct ::tvhal_agent::Singleton<PlatformManager>;

    PlatformManager() = default;
    ~PlatformManager() = default;

    static std::atomic<PlatformManager*> s_pInstance;
    static std::mutex s_mutex;
};
