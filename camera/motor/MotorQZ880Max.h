// The QZ880Max motor: the QZ14 controller on "/dev/i2c-1", with the camera switch read from the
// SoC's GPIO driver ("/dev/tulma_gpio", pin "PIN_CAM_DET_SOC").
#pragma once

#include "motor/MotorQZ14.h"

namespace android::zstreaming {

class MotorQZ880Max : public MotorQZ14 {
public:
    explicit MotorQZ880Max(const MotorSeams& seams = systemMotorSeams());

    int get_switch_status() override;
};

}  // namespace android::zstreaming
