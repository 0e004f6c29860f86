// PlatformManager: node paths through tvhalAgent.
#include "PlatformManager.h"

TVHAL_MANAGER_SINGLETON(PlatformManager)

const char* PlatformManager::getSysNode(ConstCharforSysFsNodeIndex index) {
    tvhalAgent* agent = tvhalAgent::getInstance();
    if (agent == nullptr) return nullptr;
    return tvhal_agent::callAgent(agent, &tvhalAgent::getSysNode, index);
}

int PlatformManager::platformInit() {
    return 0;
}

void PlatformManager::printVersionInfo() {}
