// CQvlHalCoreGPIOManger: the board's GPIO lines, through the TV HAL server. Every operation but
// the direction setter gives 0 when no server is held.
#pragma once

#include "manager_frame.h"

// name, tvhalAgent operation, argument count, (types)
#define TVHAL_GPIO_MANAGER_ROWS(ROW)                                               \
    ROW(Entry, QVL_HAL_GPIO_Init, gpioInit, 0, ())                                 \
    ROW(Entry, QVL_HAL_GPIO_DeInit, gpioDeInit, 0, ())                             \
    ROW(Entry, QVL_HAL_GPIO_ReadBit, gpioReadBit, 1, (unsigned int))               \
    ROW(Entry, QVL_HAL_GPIO_WriteBit, gpioWriteBit, 2, (unsigned int, unsigned int)) \
    ROW(Entry, QVL_HAL_GPIO_GetDir, gpioGetDir, 1, (unsigned int))                 \
    ROW(Entry, QVL_HAL_GPIO_SetGpioOutput, gpioSetGpioOutput, 2, (unsigned int, unsigned int)) \
    ROW(Entry, QVL_HAL_GPIO_GetGpioOutput, gpioGetGpioOutput, 1, (unsigned int))   \
    ROW(Entry, QVL_HAL_GET_GPIOID_BY_GPIONAME, gpioGetGpioByName, 1, (char*))      \
    ROW(Entry, create_gpio_num, gpioCreateGpioNum, 1, (unsigned int))              \
    ROW(Entry, get_gpioid_base_address_type, gpioGetGpioIdBaseAddrType, 1, (char*)) \
    ROW(Entry, get_gpioid_base_address, gpioGetGpioIdBaseAddr, 1, (char*))         \
    ROW(Entry, init_gpioid_base_address, gpioInitGpioIdBaseAddr, 0, ())            \
    ROW(Entry, gpio_belong_to_which_bank, gpioBelong2WhichBank, 1, (char*))        \
    ROW(Entry, storage_gpio_msg, gpiopStoreMessage, 1, (char*))                    \
    ROW(Entry, init_gpio_msg_list, gpioInitMessageList, 0, ())                     \
    ROW(Entry, deinit_gpio_msg_list, gpioDeInitMessageList, 0, ())                 \
    ROW(Entry, print_gpio_msg_list, gpioPrintMessageList, 0, ())

class CQvlHalCoreGPIOManger {
    TVHAL_MANAGER_EMPTY_SINGLETON(CQvlHalCoreGPIOManger)

public:
    // Logs, then -1 with an error line when no server is held.
    int QVL_HAL_GPIO_SetDir(unsigned int gpio, unsigned int direction);
    TVHAL_GPIO_MANAGER_ROWS(TVHAL_MANAGER_DECLARE)
};
