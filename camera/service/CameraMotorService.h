// The binder service "cameramotorservice": the pop-up camera's motor through the process's one
// motor driver, which the first client type that names a model chooses.
#pragma once

#include <zep/zstreaming/IZCameraMotor.h>

#include "motor/motor_seams.h"

namespace android::zstreaming {

class CameraMotorService : public ::zep::zstreaming::BnZCameraMotor {
public:
    explicit CameraMotorService(const MotorSeams& seams = systemMotorSeams());

#define ZSTREAMING_OVERRIDE(code, name, params, args) ::android::binder::Status name params override;
    ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(ZSTREAMING_OVERRIDE)
#undef ZSTREAMING_OVERRIDE

private:
    MotorSeams mSeams;
};

}  // namespace android::zstreaming
