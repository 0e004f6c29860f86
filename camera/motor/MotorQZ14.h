// The QZ14 motor: a controller on I2C (0x28 on "/dev/i2c-2") that moves the camera on a command
// in register 0x23 and reports its position (0x21), rise time (0x22) and firmware version (0x16).
#pragma once

#include "motor/IMotor.h"

namespace android::zstreaming {

class MotorQZ14 : public IMotor {
public:
    explicit MotorQZ14(const MotorSeams& seams = systemMotorSeams());

    int motor_down() override;
    int motor_up() override;
    int get_motor_status() override;
    int get_rotate_time() override;
    int motor_mcu_upgrade(std::string path) override;
    const char* get_mcu_version() override;
    int get_switch_status() override;

    int mcu_upgrade_iic(const char* path);

protected:
    MotorQZ14(const char* device, const MotorSeams& seams);

private:
    static constexpr int kVersionBytes = 18;
    // The version bytes and their terminator.
    char mVersion[kVersionBytes + 1] = {};
};

}  // namespace android::zstreaming
