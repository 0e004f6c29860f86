// The GPIO-driven motor of QY310 and QZ7.
#define LOG_TAG "CameraMotor-GPIO"

#include "motor/MotorQY310.h"

#include <chrono>
#include <cstring>

#include <log/log.h>

#include "firmware/qy310_upgrade.h"
#include "motor/motor_codes.h"
#include "motor/motor_gpio.h"

namespace android::zstreaming {
namespace {

// Moves the camera by pulsing one of two GPIO lines low through move(), which both directions
// share, and tells the position from two other lines. Firmware version and update go to a
// Qy310Upgrade made for each call on this driver.
constexpr char kDevice[] = "/dev/i2c-2";
constexpr int kAddress = 0x42;
constexpr std::chrono::milliseconds kPulse{200};

}  // namespace

MotorQY310::MotorQY310(const MotorSeams& seams) : IMotor(kDevice, kAddress, seams) {}

// `pulsed` is compared by address, so it must be kGpio146 or kGpio147 itself; a copy of the path
// would match neither and pull no line low.
int MotorQY310::move(const char* pulsed) {
    bool written = true;
    for (const char* line : {kGpio146, kGpio147}) {
        // The write stands left of && so that it still runs after a failed one. Success is exactly
        // 1, as 256 means the file did not open.
        written = set_gpio_value(line, line == pulsed ? '0' : '1') == 1 && written;
    }
    mSeams.clock->sleepFor(kPulse);
    // The rest level goes back even when a write before failed.
    written = set_gpio_value(pulsed, '1') == 1 && written;
    return written ? kMotorOk : kMotorFailure;
}

int MotorQY310::motor_down() {
    return move(kGpio147);
}

int MotorQY310::motor_up() {
    return move(kGpio146);
}

int MotorQY310::get_motor_status() {
    char line151 = 0;
    char line150 = 0;
    if (get_gpio_value(kGpio151, &line151) != kMotorOk ||
        get_gpio_value(kGpio150, &line150) != kMotorOk) {
        return kMotorStatusUnknown;
    }
    if (line151 == '0') return 0;
    if (line150 == '0') return 3;
    return kMotorStatusUnknown;
}

int MotorQY310::get_rotate_time() {
    return 0;
}

int MotorQY310::motor_mcu_upgrade(std::string path) {
    return mcu_upgrade_gpio(path.c_str());
}

int MotorQY310::mcu_upgrade_gpio(const char* path) {
    return Qy310Upgrade(*this).run(path);
}

const char* MotorQY310::get_mcu_version() {
    Qy310Upgrade(*this).readVersion(mVersion, sizeof mVersion);
    return mVersion;
}

int MotorQY310::get_switch_status() {
    return mtk_get_switch_status();
}

}  // namespace android::zstreaming
