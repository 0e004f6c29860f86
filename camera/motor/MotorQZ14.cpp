// The I2C-driven motor of QZ14 (and, on another bus, QZ880Max).
#define LOG_TAG "CameraMotor-I2C"

#include "motor/MotorQZ14.h"

#include <cstring>

#include <log/log.h>

#include "firmware/qz14_upgrade.h"
#include "motor/motor_codes.h"

namespace android::zstreaming {
namespace {

// Turns each motor call into a transfer on one controller register: moves write a command byte,
// while status, rise time and version are read back. The constructor that takes a device lets a
// derived driver use the same registers on another adapter.
constexpr char kDevice[] = "/dev/i2c-2";
constexpr int kAddress = 0x28;
constexpr uint8_t kPositionRegister = 0x21;
constexpr uint8_t kRiseTimeRegister = 0x22;
constexpr uint8_t kCommandRegister = 0x23;
constexpr uint8_t kVersionRegister = 0x16;
constexpr uint8_t kCommandDown = 1;
constexpr uint8_t kCommandUp = 2;
constexpr int kRiseTimeUnreadable = 10000;
// The controller's position byte 0..4 as a motor status.
constexpr int kPositions[] = {0, 1, 0, 2, 3};

}  // namespace

MotorQZ14::MotorQZ14(const MotorSeams& seams) : MotorQZ14(kDevice, seams) {}

MotorQZ14::MotorQZ14(const char* device, const MotorSeams& seams) : IMotor(device, kAddress, seams) {
    ALOGI("func=%s", "MotorQZ14");
}

int MotorQZ14::motor_down() {
    return motor_iic_write_status(kCommandRegister, kCommandDown);
}

int MotorQZ14::motor_up() {
    return motor_iic_write_status(kCommandRegister, kCommandUp);
}

int MotorQZ14::get_motor_status() {
    uint8_t position = 0;
    int ret = motor_iic_read(kPositionRegister, &position, 1);
    // A failed read is passed on as it is, so callers can see 4096 or a negative value besides
    // 0..4.
    if (ret != kMotorOk) return ret;
    // Position 4 gives 3 and position 2 gives 0; 5 or more lies past the table and gives 4,
    // unknown.
    if (position < sizeof kPositions / sizeof kPositions[0]) return kPositions[position];
    return kMotorStatusUnknown;
}

int MotorQZ14::get_rotate_time() {
    uint8_t time = 0;
    // A byte reaches at most 255, so 10000 cannot be mistaken for a time that was read.
    if (motor_iic_read(kRiseTimeRegister, &time, 1) != kMotorOk) return kRiseTimeUnreadable;
    return time;
}

int MotorQZ14::motor_mcu_upgrade(std::string path) {
    return mcu_upgrade_iic(path.c_str());
}

int MotorQZ14::mcu_upgrade_iic(const char* path) {
    return Qz14Upgrade(*this).run(path);
}

const char* MotorQZ14::get_mcu_version() {
    // Clearing all 19 bytes drops the previous text and keeps the last byte NUL, since the read
    // asks for 18 at most.
    memset(mVersion, 0, sizeof mVersion);
    motor_iic_read(kVersionRegister, reinterpret_cast<uint8_t*>(mVersion), kVersionBytes);
    ALOGI("fun = %s version = %s", "get_mcu_version", mVersion);
    return mVersion;
}

int MotorQZ14::get_switch_status() {
    return mtk_get_switch_status();
}

}  // namespace android::zstreaming
