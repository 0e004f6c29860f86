// The camera motor service: each call goes to the driver, or gives its default without one.
#define LOG_TAG "CameraMotor-I2C"

#include "service/CameraMotorService.h"

#include <mutex>

#include <cutils/properties.h>
#include <log/log.h>

#include "motor/IMotor.h"
#include "motor/motor_codes.h"

namespace android::zstreaming {
namespace {

using ::android::binder::Status;

// Passes binder calls on to the process's motor driver, which set_client_type may create; until
// then each motor call gives a fixed default. The status flag lives in a system property and needs
// no driver. Every call returns an ok binder status, so a motor failure shows only in the result
// value. Version reads and updates are guarded by separate locks.
constexpr char kStatusProperty[] = "persist.sys.zep.camera.status";

// Two updates at once would interleave their frames on the controller's bus.
std::mutex gUpgradeLock;

// The driver's result, or `fallback` without a driver.
template <typename Result>
Status answer(Result* out, Result fallback, int (IMotor::*call)()) {
    // Looked up on every call, as a driver may appear between two calls.
    IMotor* motor = IMotor::instance();
    *out = motor != nullptr ? Result((motor->*call)()) : fallback;
    return Status::ok();
}

}  // namespace

CameraMotorService::CameraMotorService(const MotorSeams& seams) : mSeams(seams) {
    ALOGI("CameraMotorService::start camera motor service");
}

Status CameraMotorService::set_client_type(const std::string& type) {
    // The returned driver is not used here; later calls find it through instance(). Once a driver
    // exists, another type does not replace it.
    IMotor::getInstance(type, mSeams);
    return Status::ok();
}

Status CameraMotorService::motor_down(int32_t* _aidl_return) {
    return answer(_aidl_return, 0, &IMotor::motor_down);
}

Status CameraMotorService::motor_up(int32_t* _aidl_return) {
    return answer(_aidl_return, 0, &IMotor::motor_up);
}

Status CameraMotorService::get_motor_status(int32_t* _aidl_return) {
    return answer(_aidl_return, kMotorStatusUnknown, &IMotor::get_motor_status);
}

Status CameraMotorService::get_rise_time(int32_t* _aidl_return) {
    // Without a driver the rise time is 4, a plain number here and not kMotorStatusUnknown.
    return answer(_aidl_return, 4, &IMotor::get_rotate_time);
}

// True without a driver. With one, only kSwitchOn counts, so an unknown switch (2) reads as false.
Status CameraMotorService::get_switch_status(bool* _aidl_return) {
    IMotor* motor = IMotor::instance();
    *_aidl_return = motor == nullptr || motor->get_switch_status() == kSwitchOn;
    return Status::ok();
}

Status CameraMotorService::is_support_motor(bool* _aidl_return) {
    *_aidl_return = IMotor::is_support_motor();
    return Status::ok();
}

// Stores a flag only and does not move the motor; the "persist." prefix keeps it across reboots.
Status CameraMotorService::set_status(bool on) {
    property_set(kStatusProperty, on ? "1" : "0");
    return Status::ok();
}

Status CameraMotorService::get_status(bool* _aidl_return) {
    char value[PROPERTY_VALUE_MAX];
    // A property never set reads as "0", hence false.
    property_get(kStatusProperty, value, "0");
    *_aidl_return = value[0] == '1';
    return Status::ok();
}

Status CameraMotorService::get_mcu_version(std::string* _aidl_return) {
    IMotor* motor = IMotor::instance();
    if (motor == nullptr) {
        ALOGD("CameraMotorService::get_mcu_version motorInstance is null");
        _aidl_return->clear();
        return Status::ok();
    }
    // The driver's text is overwritten by the next read: read and copy it under its lock.
    std::lock_guard<std::mutex> lock(motor->versionLock());
    *_aidl_return = motor->get_mcu_version();
    ALOGD("CameraMotorService::get_mcu_version %s", _aidl_return->c_str());
    return Status::ok();
}

Status CameraMotorService::mcu_upgrade(const std::string& path, int32_t* _aidl_return) {
    IMotor* motor = IMotor::instance();
    // Without a driver the answer is 0, the same value as kMotorOk, though nothing was updated.
    if (motor == nullptr) {
        *_aidl_return = 0;
        return Status::ok();
    }
    // Does not wait: a second caller gets 4096 at once while the first update runs. The lock is
    // held until this call returns.
    std::unique_lock<std::mutex> lock(gUpgradeLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        ALOGE("CameraMotorService::mcu_upgrade an update is running already");
        *_aidl_return = kMotorFailure;
        return Status::ok();
    }
    *_aidl_return = motor->motor_mcu_upgrade(path);
    return Status::ok();
}

}  // namespace android::zstreaming
