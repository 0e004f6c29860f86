// The GPIO manager: each row logs its entry, tests the connection and forwards.
#define LOG_TAG "tvhal_gpio_manger"

#include "CQvlHalCoreGPIOManger.h"

#include "agent_log.h"
#include "tvhalAgent.h"

// Puts board GPIO operations behind a process-wide singleton whose instance pointer and mutex are
// defined here. A call reaches the hardware side only through the tvhalAgent singleton, which is
// asked isConnected() first, so a missing server costs a log line and a fixed answer rather than a
// forwarded call. The direction setter is written by hand because its answer without a server
// differs from that of the table rows.
TVHAL_MANAGER_STATICS(CQvlHalCoreGPIOManger)

int CQvlHalCoreGPIOManger::QVL_HAL_GPIO_SetDir(unsigned int gpio, unsigned int direction) {
    TVHAL_LOGD("%s:%d ", __func__, __LINE__);
    tvhalAgent* agent = tvhalAgent::getInstance();
    // The -1 here sets this method apart from the rows below, which answer 0 in the same case.
    if (!agent->isConnected()) {
        TVHAL_LOGE("%s:%d ", __func__, __LINE__);
        return -1;
    }
    return agent->gPIOSetDir(gpio, direction);
}

// Not connected: 0, nothing further logged.
#define GPIO_DEFINE(form, name, agentName, nargs, types)                         \
    int CQvlHalCoreGPIOManger::name(TVHAL_AGENT_PARAMS(nargs, types)) {          \
        TVHAL_LOGD("");                                                          \
        tvhalAgent* agent = tvhalAgent::getInstance();                           \
        if (!agent->isConnected()) return 0;                                     \
        return agent->agentName(TVHAL_MANAGER_ARGS_##nargs);                     \
    }
// The row's log form is ignored here, as the macro body has its own log call. The ReadBit row, for
// example, becomes a method with one unsigned int a1 that returns agent->gpioReadBit(a1). A 0 from
// a row does not by itself show that the agent was called.
TVHAL_GPIO_MANAGER_ROWS(GPIO_DEFINE)
#undef GPIO_DEFINE
