// Result codes shared by the motor drivers, their transfers and the firmware update; a negative
// value is the result of a failed I2C transfer request and is passed on as it is.
#pragma once

namespace android::zstreaming {

inline constexpr int kMotorOk = 0;
inline constexpr int kMotorFailure = 4096;
inline constexpr int kMotorNoMemory = 257;
// A GPIO value file that cannot be opened or read.
inline constexpr int kGpioUnreadable = 256;

// get_motor_status: position unknown or unreadable.
inline constexpr int kMotorStatusUnknown = 4;
// get_switch_status of a driver.
inline constexpr int kSwitchOff = 0;
inline constexpr int kSwitchOn = 1;
inline constexpr int kSwitchUnknown = 2;

}  // namespace android::zstreaming
