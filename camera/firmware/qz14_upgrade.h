// The QZ14 controller's firmware update (registers 0xE0..0xE7, used by QZ14 and QZ880Max): a
// request, the package information, packages of up to 256 bytes and a finish frame, each
// acknowledged with the character 'P'.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/upgrade_image.h"
#include "motor/IMotor.h"

namespace android::zstreaming {

struct MCU_OTA_PACKAGE_INFO {
    uint32_t totalsize;
    uint32_t totalpackage;
    uint32_t lastpkgsize;
};

class Qz14Upgrade {
public:
    static constexpr size_t kPackageBytes = 256;
    // Two sizes, the package number, the data and the CRC.
    static constexpr size_t kFrameBytes = kPackageBytes + 12;

    explicit Qz14Upgrade(IMotor& motor) : mMotor(motor) {}

    // 0 once every step was acknowledged; 4096 (or 257 without memory) otherwise.
    int run(const char* path);

private:
    int send_upgrade_request();
    int send_package_info(const MCU_OTA_PACKAGE_INFO& info);
    int send_package(UpgradeImage& image, const MCU_OTA_PACKAGE_INFO& info);
    int send_finish();

    IMotor& mMotor;
};

}  // namespace android::zstreaming
