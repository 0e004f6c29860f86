// PlatformManager: node paths through tvhalAgent.
#include "PlatformManager.h"

// Hands a shared instance pointer and its mutex to the Singleton helper, and answers node lookups
// by fetching the agent anew on each call, so no agent pointer is kept here between calls.
std::atomic<PlatformManager*> PlatformManager::s_pInstance{nullptr};
std::mutex PlatformManager::s_mutex;

PlatformManager* PlatformManager::getInstance() {
    return tvhal_agent::Singleton<PlatformManager>::instance(s_pInstance, s_mutex);
}

void PlatformManager::exitInstance() {
    tvhal_agent::Singleton<PlatformManager>::exit(s_pInstance, s_mutex);
}

const char* PlatformManager::getSysNode(ConstCharforSysFsNodeIndex index) {
    tvhalAgent* agent = tvhalAgent::getInstance();
    // A null result means there was no agent to ask, which callers must tell apart from a path.
    if (agent == nullptr) return nullptr;
    return tvhal_agent::callAgent(agent, &tvhalAgent::getSysNode, index);
}

int PlatformManager::platformInit() {
    return 0;
}

void PlatformManager::printVersionInfo() {}
