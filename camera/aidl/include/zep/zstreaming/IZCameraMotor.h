// The camera motor service's binder interface "zep.zstreaming.IZCameraMotor": model choice,
// moves, position, switch, a kept setting, firmware version and update.
#pragma once

#include <cstdint>
#include <string>

#include <binder/IInterface.h>
#include <binder/Status.h>

#include <zep/zstreaming/aidl_wire.h>

// X(code, name, parameters, arguments): one row per call, in transaction-code order.
#define ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(X)                                                      \
    X(1, set_client_type, (const std::string& type), (type))                                     \
    X(2, motor_down, (int32_t * _aidl_return), (_aidl_return))                                   \
    X(3, motor_up, (int32_t * _aidl_return), (_aidl_return))                                     \
    X(4, get_motor_status, (int32_t * _aidl_return), (_aidl_return))                             \
    X(5, get_rise_time, (int32_t * _aidl_return), (_aidl_return))                                \
    X(6, get_switch_status, (bool* _aidl_return), (_aidl_return))                                \
    X(7, is_support_motor, (bool* _aidl_return), (_aidl_return))                                 \
    X(8, set_status, (bool on), (on))                                                            \
    X(9, get_status, (bool* _aidl_return), (_aidl_return))                                       \
    X(10, get_mcu_version, (std::string * _aidl_return), (_aidl_return))                         \
    X(11, mcu_upgrade, (const std::string& path, int32_t* _aidl_return), (path, _aidl_return))

namespace zep::zstreaming {

ZSTREAMING_INTERFACE(ZCameraMotor, ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS)

}  // namespace zep::zstreaming
