// A motor driver of the pop-up camera, and the one driver of the process, chosen by the first
// model type that names one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "motor/motor_i2c.h"
#include "motor/motor_seams.h"

namespace android::zstreaming {

class IMotor {
public:
    IMotor(const char* device, int address, const MotorSeams& seams);
    virtual ~IMotor() = default;
    IMotor(const IMotor&) = delete;
    IMotor& operator=(const IMotor&) = delete;

    virtual int motor_down() = 0;
    virtual int motor_up() = 0;
    // 0..3 a position the hardware reports, 4 unknown, or a transfer's result.
    virtual int get_motor_status() = 0;
    virtual int get_rotate_time() = 0;
    virtual int motor_mcu_upgrade(std::string path) = 0;
    // A text the driver keeps and overwrites at the next call: read it under versionLock().
    virtual const char* get_mcu_version() = 0;
    virtual int get_switch_status() = 0;

    // The driver of the process: made by the first type naming a model, kept for good.
    static IMotor* getInstance(std::string type);
    static IMotor* getInstance(std::string type, const MotorSeams& seams);
    // The driver, or null before a type named one.
    static IMotor* instance();
    static bool is_support_motor();
    static int mtk_get_switch_status();

    int motor_iic_read(uint8_t reg, uint8_t* buf, int len);
    int motor_iic_write_data(int reg, const uint8_t* data, int len);
    int motor_iic_write_status(int reg, uint8_t value);

    std::mutex& versionLock() { return mVersionLock; }
    const MotorSeams& seams() const { return mSeams; }

protected:
    const char* mDevice;
    int mReadAddress;
    int mWriteAddress;
    MotorSeams mSeams;

private:
    MotorBus bus() const { return {mDevice, mReadAddress, mWriteAddress, mSeams.device}; }

    std::mutex mVersionLock;
};

}  // namespace android::zstreaming
