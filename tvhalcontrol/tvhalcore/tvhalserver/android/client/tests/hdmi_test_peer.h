// Reaches inside HdmiManager from tests: the agent pointer (to take it away) and the descriptor
// holder.
#pragma once

#include "HdmiManager.h"

namespace tvhal_agent {

class HdmiTestPeer {
public:
    static void dropAgent(HdmiManager* manager) { manager->mAgent = nullptr; }
    static const int* descriptorHolder(const HdmiManager* manager) { return manager->mCecFd; }
};

}  // namespace tvhal_agent
