// The UART and watchdog managers: rows that forward (the watchdog's "start" rows log first, with
// no tag) and rows with a fixed answer.
#include "CQvlHalCoreUARTManger.h"
#include "CQvlHalCoreWDGManger.h"

#include "tvhalAgent.h"

TVHAL_MANAGER_STATICS(CQvlHalCoreUARTManger)
TVHAL_MANAGER_STATICS(CQvlHalCoreWDGManger)

#define UART_DEFINE(...) TVHAL_MANAGER_DEFINE_FORWARD(CQvlHalCoreUARTManger, __VA_ARGS__)
#define WDG_DEFINE(...) TVHAL_MANAGER_DEFINE_FORWARD(CQvlHalCoreWDGManger, __VA_ARGS__)
TVHAL_UART_MANAGER_ROWS(UART_DEFINE)
TVHAL_WDG_MANAGER_ROWS(WDG_DEFINE)

#define UART_FIXED(...) TVHAL_MANAGER_DEFINE_FIXED(CQvlHalCoreUARTManger, __VA_ARGS__)
#define WDG_FIXED(...) TVHAL_MANAGER_DEFINE_FIXED(CQvlHalCoreWDGManger, __VA_ARGS__)
TVHAL_UART_MANAGER_FIXED_ROWS(UART_FIXED)
TVHAL_WDG_MANAGER_FIXED_ROWS(WDG_FIXED)
