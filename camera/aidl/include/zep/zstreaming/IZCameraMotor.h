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

class IZCameraMotor : public ::android::IInterface {
public:
    DECLARE_META_INTERFACE(ZCameraMotor)

    enum Call : uint32_t {
#define ZSTREAMING_CODE(code, name, params, args) TRANSACTION_##name = code,
        ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(ZSTREAMING_CODE)
#undef ZSTREAMING_CODE
    };

#define ZSTREAMING_DECLARE(code, name, params, args) virtual ::android::binder::Status name params = 0;
    ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(ZSTREAMING_DECLARE)
#undef ZSTREAMING_DECLARE
};

class BpZCameraMotor : public ::android::BpInterface<IZCameraMotor> {
public:
    explicit BpZCameraMotor(const ::android::sp<::android::IBinder>& remote)
        : ::android::BpInterface<IZCameraMotor>(remote) {}

#define ZSTREAMING_DECLARE(code, name, params, args) ::android::binder::Status name params override;
    ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(ZSTREAMING_DECLARE)
#undef ZSTREAMING_DECLARE
};

class BnZCameraMotor : public ::android::BnInterface<IZCameraMotor> {
protected:
    ::android::status_t onTransact(uint32_t code, const ::android::Parcel& data,
                                   ::android::Parcel* reply, uint32_t flags) override;
};

}  // namespace zep::zstreaming
