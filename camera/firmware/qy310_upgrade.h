// The QY310 controller's framed protocol (registers 0x10, 0x20, 0x21, 0x30): its version record
// and the firmware update. Frames are 55, a length, a command, its payload and the CRC-32 of
// command and payload; each frame is acknowledged, and the update ends with a status poll.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/upgrade_image.h"
#include "motor/IMotor.h"

namespace android::zstreaming {

enum MCU_UPGRADE_KIDCMD : uint8_t {
    MCU_UPGRADE_KIDCMD_REQUEST = 1,
    MCU_UPGRADE_KIDCMD_PACKAGE_INFO = 2,
    MCU_UPGRADE_KIDCMD_PACKAGE = 3,
    MCU_UPGRADE_KIDCMD_SEND_OVER = 4,
};

struct PACKAGE_INFO {
    uint16_t totalsize;
    uint16_t totalpackage;
};

class Qy310Upgrade {
public:
    static constexpr size_t kPackageBytes = 1024;
    // A package, its command, length field and CRC.
    static constexpr size_t kFrameBytes = kPackageBytes + 8;

    explicit Qy310Upgrade(IMotor& motor) : mMotor(motor) {}

    // 0 once the controller reports the update done; 4096 otherwise.
    int run(const char* path);
    // "MOT-HR52K04-PW3C" and three digits of the version number; empty when it cannot be read.
    void readVersion(char* text, size_t size);

private:
    int send_upgrade_request();
    int send_package_info(const PACKAGE_INFO& info);
    int send_package(UpgradeImage& image, const PACKAGE_INFO& info);
    int send_finish();
    int send_acknowledged(const uint8_t* frame, size_t size, const char* step);
    int get_cmd_receive_status(uint8_t command);
    int check_upgrade_status();

    IMotor& mMotor;
};

}  // namespace android::zstreaming
