// Register transfers with a motor controller: each opens the I2C adapter, issues one combined
// transfer (I2C_RDWR) and closes it again.
#pragma once

#include <cstdint>

#include <tvhost/devices/device_calls.h>

namespace android::zstreaming {

struct MotorBus {
    const char* device;
    int readAddress;
    int writeAddress;
    tvhost::devices::DeviceCalls* calls;
};

// Writes `reg`, then reads `len` bytes. 0, 4096 without the device, or the transfer's result.
int iic_read(const MotorBus& bus, uint8_t reg, uint8_t* buf, int len);
// Writes [reg, value]. 0, 4096, 257, or the transfer's result.
int iic_write_status(const MotorBus& bus, int reg, uint8_t value);
// Writes [reg, data...] as one message. 0, 4096, 257, or the transfer's result.
int iic_write_data(const MotorBus& bus, int reg, const uint8_t* data, int len);

}  // namespace android::zstreaming
