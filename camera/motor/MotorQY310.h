// The QY310 and QZ7 motor: moved by 200 ms low pulses on GPIO 146 (up) and 147 (down), its
// position read from GPIO 150 and 151, and a small controller on I2C (0x42 on "/dev/i2c-2") for
// the firmware version and update.
#pragma once

#include "motor/IMotor.h"

namespace android::zstreaming {

class MotorQY310 : public IMotor {
public:
    explicit MotorQY310(const MotorSeams& seams = systemMotorSeams());

    int motor_down() override;
    int motor_up() override;
    int get_motor_status() override;
    int get_rotate_time() override;
    int motor_mcu_upgrade(std::string path) override;
    const char* get_mcu_version() override;
    int get_switch_status() override;

    int mcu_upgrade_gpio(const char* path);

private:
    // Both lines rest at '1'; `pulsed` goes low for the pulse.
    int move(const char* pulsed);

    char mVersion[20] = {};
};

}  // namespace android::zstreaming
