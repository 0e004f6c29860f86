// The CI manager: every row logs, tests the connection and forwards to the agent's CI CAM
// operation.
#define LOG_TAG "tvhal_rawciManger"

#include "rawciManger.h"

#include "agent_log.h"
#include "tvhalAgent.h"

TVHAL_MANAGER_STATICS(rawciManger)

// Declares `agent`; when no server is held, the error line and -1.
#define RAWCI_CONNECTED_AGENT(agent)                   \
    tvhalAgent* agent = tvhalAgent::getInstance();     \
    if (!agent->isConnected()) {                       \
        TVHAL_LOGE("%s:%d ", __func__, __LINE__);      \
        return -1;                                     \
    }

#define RAWCI_DEFINE(form, name, agentName, nargs, types)                  \
    int rawciManger::name(TVHAL_AGENT_PARAMS(nargs, types)) {              \
        TVHAL_LOGD("%s:%d ", __func__, __LINE__);                          \
        RAWCI_CONNECTED_AGENT(agent)                                       \
        return agent->agentName(TVHAL_MANAGER_ARGS_##nargs);               \
    }
TVHAL_RAWCI_MANAGER_ROWS(RAWCI_DEFINE)
#undef RAWCI_DEFINE

#define RAWCI_FIXED(...) TVHAL_MANAGER_DEFINE_FIXED(rawciManger, __VA_ARGS__)
TVHAL_RAWCI_MANAGER_FIXED_ROWS(RAWCI_FIXED)
#undef RAWCI_FIXED

int rawciManger::QV_CI_read_attribute(int dev, unsigned short address, unsigned short length,
                                      unsigned char* buffer, unsigned short* read_size) {
    // The size is shown before and after the call: without a counter there is nothing to show
    // and nowhere for the agent to put the size.
    if (read_size == nullptr) {
        TVHAL_LOGE("%s:%d read_size is null", __func__, __LINE__);
        return -1;
    }
    TVHAL_LOGD("%s:%d ,*read_size:%d", __func__, __LINE__, *read_size);
    RAWCI_CONNECTED_AGENT(agent)
    agent->zhal_cam_read_attribute(dev, address, length, buffer, read_size);
    TVHAL_LOGD("%s:%d ,*read_size:%d", __func__, __LINE__, *read_size);
    return 0;
}
