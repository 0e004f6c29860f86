// CQvlHalCoreI2cManger: the board's I2C buses, through the TV HAL server (no connection test:
// the agent answers -1 when no server is held). Reads and writes log the slave address bytes.
#pragma once

#include "manager_frame.h"

// log form, name, tvhalAgent operation, argument count, (types)
#define TVHAL_I2C_MANAGER_ROWS(ROW)                                             \
    ROW(None, QVL_HAL_I2C_Open, QVL_HAL_I2C_Open, 1, (unsigned int))            \
    ROW(None, QVL_HAL_I2C_Close, QVL_HAL_I2C_Close, 1, (unsigned int))          \
    ROW(None, QVL_HAL_I2C_SetRate, QVL_HAL_I2C_SetRate, 2, (unsigned int, unsigned int))

class CQvlHalCoreI2cManger {
    TVHAL_MANAGER_EMPTY_SINGLETON(CQvlHalCoreI2cManger)

public:
    TVHAL_I2C_MANAGER_ROWS(TVHAL_MANAGER_DECLARE)
    // `slave` holds `slaveLength` address bytes; `data` the bytes to write or the place to read.
    int QVL_HAL_I2C_Write(unsigned int bus, unsigned char mode, unsigned char* slave,
                          unsigned int slaveLength, unsigned char* data, unsigned int dataLength);
    int QVL_HAL_I2C_Read(unsigned int bus, unsigned char mode, unsigned char* slave,
                         unsigned int slaveLength, unsigned char* data, unsigned int dataLength);
};
