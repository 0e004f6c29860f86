// CQvlHalCoreWDGManger: the hardware watchdog, through the TV HAL server. Switching it goes
// through QVL_HAL_WDG_Enable; QVL_HAL_WDG_SET_ON_OFF answers 0 and does nothing.
#pragma once

#include "manager_frame.h"

// log form, name, tvhalAgent operation, argument count, (types). Start: "[function, line] start"
// before the call.
#define TVHAL_WDG_MANAGER_ROWS(ROW)                                                 \
    ROW(None, QVL_HAL_WDG_Init, QVL_HAL_WDG_Init, 0, ())                            \
    ROW(None, QVL_HAL_WDG_DeInit, QVL_HAL_WDG_DeInit, 0, ())                        \
    ROW(None, QVL_HAL_WDG_GET_ON_OFF, QVL_HAL_WDG_GET_ON_OFF, 0, ())                \
    ROW(Start, QVL_HAL_WDG_Clear, QVL_HAL_WDG_Clear, 0, ())                         \
    ROW(Start, QVL_HAL_WDG_Enable, QVL_HAL_WDG_Enable, 1, (bool))                   \
    ROW(Start, QVL_HAL_WDG_SetTimeout, QVL_HAL_WDG_SetTimeout, 1, (unsigned int))

#define TVHAL_WDG_MANAGER_FIXED_ROWS(ROW) ROW(QVL_HAL_WDG_SET_ON_OFF, 1, (int))

class CQvlHalCoreWDGManger {
    TVHAL_MANAGER_EMPTY_SINGLETON(CQvlHalCoreWDGManger)

public:
    TVHAL_WDG_MANAGER_ROWS(TVHAL_MANAGER_DECLARE)
    TVHAL_WDG_MANAGER_FIXED_ROWS(TVHAL_MANAGER_DECLARE_FIXED)
};
