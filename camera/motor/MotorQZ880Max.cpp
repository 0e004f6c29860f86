// The QZ880Max motor and its switch pin.
#define LOG_TAG "CameraMotor-QZ880Max"

#include "motor/MotorQZ880Max.h"

#include <cstring>

#include <log/log.h>

#include "motor/gpio_command.h"

namespace android::zstreaming {
namespace {

// Reuses the QZ14 register protocol on another adapter and replaces only the switch, which it
// reads by pin name through the GPIO driver.
constexpr char kDevice[] = "/dev/i2c-1";
constexpr char kSwitchPin[] = "PIN_CAM_DET_SOC";
static_assert(sizeof kSwitchPin <= sizeof(PinRequest::name), "the pin name fits its field");

}  // namespace

MotorQZ880Max::MotorQZ880Max(const MotorSeams& seams) : MotorQZ14(kDevice, seams) {
    ALOGI("func=%s", "MotorQZ880Max");
}

int MotorQZ880Max::get_switch_status() {
    PinRequest request;
    // Zeroes the padding after the 16 bytes of name and terminator, and `value` too.
    memset(&request, 0, sizeof request);
    memcpy(request.name, kSwitchPin, sizeof kSwitchPin);
    int ret = _GPIOExecuteCommand(*mSeams.device, kReadPinRequest, &request);
    // A failed request counts as 0, the same as kSwitchOff.
    int value = ret == 0 ? request.value : 0;
    ALOGI("func=%s, ret = %d, value = %d", "get_switch_status", ret, value);
    return value;
}

}  // namespace android::zstreaming
