// The I2C manager: forwards; reads and writes log each slave address byte first. Logs carry no tag.
#define LOG_TAG nullptr

#include "CQvlHalCoreI2cManger.h"

#include <android/log.h>

#include "tvhalAgent.h"

TVHAL_MANAGER_STATICS(CQvlHalCoreI2cManger)

#define I2C_DEFINE(...) TVHAL_MANAGER_DEFINE_FORWARD(CQvlHalCoreI2cManger, __VA_ARGS__)
TVHAL_I2C_MANAGER_ROWS(I2C_DEFINE)
#undef I2C_DEFINE

namespace {

// "[function, line]", then one line per address byte. A null buffer has no bytes to show.
void logSlaveAddress(const char* function, int line, const unsigned char* slave, unsigned int count) {
    __android_log_print(ANDROID_LOG_DEBUG, LOG_TAG, "[%s, %d]", function, line);
    if (slave == nullptr) return;
    for (unsigned int i = 0; i < count; ++i) {
        __android_log_print(ANDROID_LOG_DEBUG, LOG_TAG, "%s, slave_addr[%d]:0x%x.", function,
                            static_cast<int>(i), slave[i]);
    }
}

}  // namespace

int CQvlHalCoreI2cManger::QVL_HAL_I2C_Write(unsigned int bus, unsigned char mode,
                                            unsigned char* slave, unsigned int slaveLength,
                                            unsigned char* data, unsigned int dataLength) {
    logSlaveAddress(__func__, __LINE__, slave, slaveLength);
    return tvhalAgent::getInstance()->QVL_HAL_I2C_Write(bus, mode, slave, slaveLength, data, dataLength);
}

int CQvlHalCoreI2cManger::QVL_HAL_I2C_Read(unsigned int bus, unsigned char mode,
                                           unsigned char* slave, unsigned int slaveLength,
                                           unsigned char* data, unsigned int dataLength) {
    logSlaveAddress(__func__, __LINE__, slave, slaveLength);
    return tvhalAgent::getInstance()->QVL_HAL_I2C_Read(bus, mode, slave, slaveLength, data, dataLength);
}
