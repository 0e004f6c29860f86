// The QZ14 controller's firmware update.
#define LOG_TAG "CameraMotor-I2C"

#include "firmware/qz14_upgrade.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <log/log.h>

#include "firmware/crc32.h"
#include "firmware/little_endian.h"
#include "motor/motor_codes.h"

namespace android::zstreaming {
namespace {

// Updates a controller's firmware over I2C, with a register pair for each step: the frame goes to
// the even register and the answer is read from the odd one behind it. run opens the image,
// derives the package count and goes through request, package information, packages and finish in
// that order; the first step that fails ends it. The request is written once and then polled,
// while the other steps write their frame again until it is acknowledged or the attempts run out.
// Frames end with a CRC-32 over everything before it.
constexpr uint8_t kRequestRegister = 0xE0, kRequestAck = 0xE1, kInfoRegister = 0xE2,
                  kInfoAck = 0xE3, kPackageRegister = 0xE4, kPackageAck = 0xE5,
                  kFinishRegister = 0xE6, kFinishAck = 0xE7;
constexpr uint8_t kAck = 'P';
constexpr int kAttempts = 50;
// Slept before each of the 50 polls, so an unanswered request holds the caller for 250 seconds or
// more.
constexpr std::chrono::milliseconds kRequestPoll{5000};
constexpr std::chrono::milliseconds kPackagePause{500};
constexpr std::chrono::milliseconds kRetryPause{5};

// The request and the finish frame: 01 00 51 and its CRC-32.
void command_frame(uint8_t frame[7]) {
    frame[0] = 0x01;
    frame[1] = 0x00;
    frame[2] = 0x51;
    putLe32(frame + 3, get_crc32(0, frame, 3));
}

}  // namespace

int Qz14Upgrade::send_upgrade_request() {
    uint8_t frame[7];
    command_frame(frame);
    ALOGI("fun = %s, get_crc32 = 0x%x", __func__, le32(frame + 3));
    int ret = mMotor.motor_iic_write_data(kRequestRegister, frame, int(sizeof frame));
    ALOGI("fun = %s, iic_write ret = 0x%x", __func__, ret);
    if (ret != kMotorOk) return ret;
    // Only the answer is read again; the request is not repeated. A failed read counts like a
    // missing acknowledgement and uses up one poll.
    for (int poll = 0; poll < kAttempts; ++poll) {
        mMotor.seams().clock->sleepFor(kRequestPoll);
        uint8_t result = 0;
        ret = mMotor.motor_iic_read(kRequestAck, &result, 1);
        ALOGI("fun = %s, iic_read ret = %d, resut = 0x%x", __func__, ret, result);
        if (ret == kMotorOk && result == kAck) return kMotorOk;
    }
    return kMotorFailure;
}

int Qz14Upgrade::send_package_info(const MCU_OTA_PACKAGE_INFO& info) {
    uint8_t frame[14];
    // The leading size counts the two 32-bit fields, not itself or the CRC. A 1000-byte image in 4
    // packages starts 08 00, E8 03 00 00, 04 00 00 00.
    putLe16(frame, 8);
    putLe32(frame + 2, info.totalsize);
    putLe32(frame + 6, info.totalpackage);
    putLe32(frame + 10, get_crc32(0, frame, 10));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int ret = mMotor.motor_iic_write_data(kInfoRegister, frame, int(sizeof frame));
        ALOGI("fun = %s, iic_write ret = 0x%x", __func__, ret);
        // A failed write uses up an attempt too, and the next one follows without a pause.
        if (ret != kMotorOk) continue;
        uint8_t result = 0;
        ret = mMotor.motor_iic_read(kInfoAck, &result, 1);
        ALOGI("fun = %s, iic_read resut = 0x%x", __func__, result);
        if (ret == kMotorOk && result == kAck) return kMotorOk;
    }
    return kMotorFailure;
}

// Every package must be acknowledged, in order; one that is not after 50 attempts, or an image
// that ends early, fails the step.
int Qz14Upgrade::send_package(UpgradeImage& image, const MCU_OTA_PACKAGE_INFO& info) {
    uint8_t* frame = static_cast<uint8_t*>(malloc(kFrameBytes));
    if (frame == nullptr) {
        ALOGE("fun = %s, send_data malloc fail", __func__);
        return kMotorNoMemory;
    }
    // Failures inside the loop are carried in this variable instead of being returned, so that the
    // buffer is freed on every path.
    int result = kMotorOk;
    // The number is sent in the frame and starts at 1, so the last package is the one equal to
    // totalpackage.
    for (uint32_t number = 1; number <= info.totalpackage && result == kMotorOk; ++number) {
        // For 1000 bytes, packages 1 to 3 hold 256 bytes and package 4 holds 1000 - 768 = 232.
        // With 512 bytes, package 2 is a full one.
        size_t n = number < info.totalpackage
                           ? kPackageBytes
                           : size_t(info.totalsize - kPackageBytes * (info.totalpackage - 1));
        if (!image.read(frame + 8, n)) {
            ALOGE("func = %s, fread file size with 0.", __func__);
            result = kMotorFailure;
            break;
        }
        ALOGI("cur_send_package_index = %d", int(number));
        // The first size also counts the second size and the number, 2 + 4 bytes: 262 for a full
        // package, whose second size is 256. With the first size itself and the CRC, the frame
        // comes to n + 12 = 268.
        putLe16(frame, uint32_t(n + 6));
        putLe16(frame + 2, uint32_t(n));
        putLe32(frame + 4, number);
        putLe32(frame + 8 + n, get_crc32(0, frame, n + 8));
        bool acknowledged = false;
        // The same frame is repeated. A package that is never acknowledged costs about 25 seconds
        // of pauses, 50 times 505 ms.
        for (int attempt = 0; attempt < kAttempts && !acknowledged; ++attempt) {
            ALOGI("fun = %s, cur_data_size = %d", __func__, int(n + 6));
            int ret = mMotor.motor_iic_write_data(kPackageRegister, frame, int(n + 12));
            ALOGI("fun = %s, iic_write ret = %d", __func__, ret);
            if (ret == kMotorOk) {
                mMotor.seams().clock->sleepFor(kPackagePause);
                uint8_t status[5] = {};
                ret = mMotor.motor_iic_read(kPackageAck, status, int(sizeof status));
                ALOGI("fun = %s, iic_read ret = %d, status = 0x%x", __func__, ret, status[4]);
                // Five bytes are read, but the last one alone decides.
                acknowledged = ret == kMotorOk && status[4] == kAck;
            }
            if (!acknowledged) mMotor.seams().clock->sleepFor(kRetryPause);
        }
        if (!acknowledged) {
            ALOGE("fun = %s, package %d is not acknowledged", __func__, int(number));
            // Also ends the outer loop through its condition, so no later package is sent after a
            // lost one.
            result = kMotorFailure;
        }
    }
    free(frame);
    return result;
}

int Qz14Upgrade::send_finish() {
    uint8_t frame[7];
    // The bytes equal those of the request; the register they are written to makes the difference.
    command_frame(frame);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int ret = mMotor.motor_iic_write_data(kFinishRegister, frame, int(sizeof frame));
        ALOGI("fun = %s, iic_write ret = %d", __func__, ret);
        if (ret == kMotorOk) {
            mMotor.seams().clock->sleepFor(kRetryPause);
            uint8_t result[2] = {};
            ret = mMotor.motor_iic_read(kFinishAck, result, int(sizeof result));
            ALOGI("fun = %s, iic_read ret = %d, result_data = 0x%x", __func__, ret, result[0]);
            // Of the two bytes read, the first carries the acknowledgement.
            if (ret == kMotorOk && result[0] == kAck) return kMotorOk;
        }
        mMotor.seams().clock->sleepFor(kRetryPause);
    }
    return kMotorFailure;
}

int Qz14Upgrade::run(const char* path) {
    if (path == nullptr) {
        ALOGE("fun = %s, upgrade path is NULL", "mcu_upgrade_iic");
        return kMotorFailure;
    }
    UpgradeImage image(LOG_TAG);
    // The upper limit is what the 32-bit totalsize can carry, which keeps the cast below lossless.
    if (!image.open(path, 1, UINT32_MAX)) return kMotorFailure;
    uint32_t size = uint32_t(image.size());
    // The sum is taken in 64 bits because size + 255 could wrap in 32. lastpkgsize is the plain
    // remainder, 0 for a multiple of 256, and is only logged; send_package works out the last
    // length itself.
    MCU_OTA_PACKAGE_INFO info{size, uint32_t((uint64_t(size) + kPackageBytes - 1) / kPackageBytes),
                              uint32_t(size % kPackageBytes)};
    ALOGI("path : %s, totalsize : %d, totalpackage : %d, lastpkgsize : %d", path, int(info.totalsize),
          int(info.totalpackage), int(info.lastpkgsize));
    if (send_upgrade_request() != kMotorOk) {
        ALOGE("fun = %s, send_upgrade_request fail", "mcu_upgrade_iic");
        return kMotorFailure;
    }
    if (send_package_info(info) != kMotorOk) {
        ALOGE("fun = %s, send_package_info fail", "mcu_upgrade_iic");
        return kMotorFailure;
    }
    int ret = send_package(image, info);
    if (ret != kMotorOk) {
        ALOGE("fun = %s, send_package fail", "mcu_upgrade_iic");
        // Running out of memory keeps its own code; other failures become kMotorFailure.
        return ret == kMotorNoMemory ? kMotorNoMemory : kMotorFailure;
    }
    if (send_finish() != kMotorOk) {
        ALOGE("fun = %s, send_finish fail", "mcu_upgrade_iic");
        return kMotorFailure;
    }
    return kMotorOk;
}

}  // namespace android::zstreaming
