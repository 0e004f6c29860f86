// CQvlHalCoreUARTManger: the board's UART through the TV HAL server; the serial-port operations
// answer 0 and do nothing. It does not log.
#pragma once

#include "manager_frame.h"

// log form, name, tvhalAgent operation, argument count, (types)
#define TVHAL_UART_MANAGER_ROWS(ROW)                                                  \
    ROW(None, QVL_HAL_Open_Uart, QVL_HAL_Open_Uart, 0, ())                            \
    ROW(None, QVL_HAL_Close_Uart, QVL_HAL_Close_Uart, 0, ())                          \
    ROW(None, QVL_HAL_UART_Read, QVL_HAL_UART_Read, 3, (unsigned int, char*, unsigned int)) \
    ROW(None, QVL_HAL_UART_Write, QVL_HAL_UART_Write, 3, (unsigned int, char*, unsigned int)) \
    ROW(None, QVL_HAL_Set_Uart, QVL_HAL_Set_Uart, 1, (int))                           \
    ROW(None, QVL_HAL_Get_Uart, QVL_HAL_Get_Uart, 0, ())

// name, argument count, (types): 0, nothing done.
#define TVHAL_UART_MANAGER_FIXED_ROWS(ROW)                      \
    ROW(QVL_HAL_UART_Init, 0, ())                               \
    ROW(QVL_HAL_UART_DeInit, 0, ())                             \
    ROW(QVL_HAL_UART_DebugOnoff, 2, (unsigned int, int))        \
    ROW(QVL_HAL_UART_SetUartDebug, 1, (int))                    \
    ROW(QVL_HAL_SERIAL_OPEN, 0, ())                             \
    ROW(QVL_HAL_SERIAL_CLOSE, 1, (int))                         \
    ROW(QVL_HAL_SERIAL_Read, 3, (int, char*, unsigned int))     \
    ROW(QVL_HAL_SERIAL_Write, 3, (int, char*, unsigned int))

class CQvlHalCoreUARTManger {
    TVHAL_MANAGER_EMPTY_SINGLETON(CQvlHalCoreUARTManger)

public:
    TVHAL_UART_MANAGER_ROWS(TVHAL_MANAGER_DECLARE)
    TVHAL_UART_MANAGER_FIXED_ROWS(TVHAL_MANAGER_DECLARE_FIXED)
};
