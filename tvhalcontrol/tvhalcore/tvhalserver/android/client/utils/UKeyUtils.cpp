// UKeyUtils: forwards to the agent, logging each call first.
#define LOG_TAG "zhalserver_UKeyUtils"

#include "UKeyUtils.h"

#include <log/log.h>

#include "tvhalAgent.h"

// Both calls hand name, buffer and length to the shared tvhalAgent unchecked and return its result
// as is, so failure codes are the agent's own.
int UKeyUtils::readUKeyData(const char* name, uint8_t* buf, int len) {
    ALOGE("[%s, %d]", __func__, __LINE__);
    return tvhalAgent::getInstance()->readUKeyData(name, buf, len);
}

int UKeyUtils::writeUKeyData(const char* name, uint8_t* buf, int size) {
    ALOGE("[%s, %d]", __func__, __LINE__);
    return tvhalAgent::getInstance()->writeUKeyData(name, buf, size);
}
