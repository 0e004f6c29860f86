// The QY310 controller's version read and firmware update.
#define LOG_TAG "CameraMotor-GPIO"

#include "firmware/qy310_upgrade.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <log/log.h>

#include "firmware/crc32.h"
#include "firmware/little_endian.h"
#include "motor/motor_codes.h"

namespace android::zstreaming {
namespace {

// Takes a motor controller through a firmware update over I2C and reads its version. run opens the
// image, works out the package count, then sends the request, the package information, the
// packages and the send-over frame in that order, and polls the status register at the end.
// Commands share one register and their acknowledgements another, so an acknowledgement is read
// before the next command goes out and is matched by its command byte. The CRC starts at offset 3
// in both directions and leaves out the head and the length field.
constexpr uint8_t kVersionRegister = 0x10;
constexpr uint8_t kCommandRegister = 0x20;
constexpr uint8_t kAckRegister = 0x21;
constexpr uint8_t kStatusRegister = 0x30;
constexpr uint8_t kHead = 0x55;
constexpr size_t kAckBytes = 9;
constexpr size_t kStatusBytes = 8;
constexpr size_t kVersionBytes = 9;
// totalsize is 16 bits wide.
constexpr uint64_t kLargestImage = 0xFFFF;
// Counts the first write as well as the repeats.
constexpr int kPackageWrites = 5;
// With kStepPause after each poll, 50 polls give the controller about five seconds to report
// success.
constexpr int kStatusPolls = 50;
constexpr uint8_t kUpdateDone = 1;
constexpr std::chrono::milliseconds kStepPause{100};
constexpr std::chrono::milliseconds kRetryPause{5};

// 55, length (command + payload + CRC), command, payload, CRC-32 of command and payload.
size_t build_frame(uint8_t command, const uint8_t* payload, size_t n, uint8_t* frame) {
    frame[0] = kHead;
    // The length leaves out the head and the length field itself: a 4-byte payload gives 4 + 5 = 9
    // in a frame of 12 bytes, a full package 1029 in a frame of 1032.
    putLe16(frame + 1, uint32_t(n + 5));
    frame[3] = command;
    // send_package reads the image straight into its place in the frame, and memcpy must not get
    // overlapping ranges. A null payload comes with n = 0 and is skipped.
    if (n > 0 && payload != frame + 4) memcpy(frame + 4, payload, n);
    putLe32(frame + 4 + n, get_crc32(0, frame + 3, n + 1));
    return n + 8;
}

// Only logs; check_upgrade_status decides by itself what a status means for the polling.
void upgrade_status_print(uint8_t status) {
    switch (status) {
        case 0: ALOGI("func=%s,do not update", __func__); break;
        case 1: ALOGI("func=%s,update success", __func__); break;
        case 2: ALOGI("func=%s,update filesize err", __func__); break;
        case 3: ALOGI("func=%s,update crc err", __func__); break;
        default: ALOGI("func=%s,update unknow err", __func__); break;
    }
}

}  // namespace

void Qy310Upgrade::readVersion(char* text, size_t size) {
    // Cleared first, so that each early return below leaves an empty string. The whole text needs
    // 20 bytes with its NUL; snprintf cuts it to fit a smaller size.
    memset(text, 0, size);
    uint8_t data[kVersionBytes] = {};
    if (mMotor.motor_iic_read(kVersionRegister, data, int(sizeof data)) != kMotorOk) {
        ALOGE("fun = %s, iic_read fail", "get_mcu_version");
        return;
    }
    if (data[0] != kHead) {
        ALOGE("fun = %s, data[0] = 0x%x", "get_mcu_version", data[0]);
        return;
    }
    // The record is 9 bytes long: the two version bytes lie at 3 and 4, and the CRC over just
    // these two follows at 5.
    uint32_t received = le32(data + 5);
    uint32_t computed = get_crc32(0, data + 3, 2);
    if (received != computed) {
        ALOGE("fun = %s, crc error, ori_crc = %x, crc = %x", "get_mcu_version", received, computed);
        return;
    }
    // Low byte first: 7B 00 is version 123 and ends the text with "123". The division yields three
    // decimal digits for versions up to 999.
    unsigned version = unsigned(data[3]) | unsigned(data[4]) << 8;
    snprintf(text, size, "MOT-HR52K04-PW3C%c%c%c", char('0' + version / 100),
             char('0' + (version % 100) / 10), char('0' + version % 10));
    ALOGI("fun = %s, version = %s", "get_mcu_version", text);
}

// Reads one acknowledgement and returns kMotorOk only if the head, the echoed command, the CRC and
// the status are all right. A refusal and a bus error both come back as kMotorFailure, so callers
// cannot tell them apart.
int Qy310Upgrade::get_cmd_receive_status(uint8_t command) {
    uint8_t data[kAckBytes] = {};
    if (mMotor.motor_iic_read(kAckRegister, data, int(sizeof data)) != kMotorOk) {
        ALOGE("func=%s,iic read fail\n", __func__);
        return kMotorFailure;
    }
    if (data[0] != kHead) {
        ALOGE("func=%s,data head=%x err", __func__, data[0]);
        return kMotorFailure;
    }
    // The register serves all commands, so the echoed command byte is what ties the answer to the
    // frame just sent.
    if (data[3] != command) {
        ALOGE("func=%s,receive_kidcmd=%x, read_kidcmd=%x \n", __func__, command, data[3]);
        return kMotorFailure;
    }
    uint32_t received = le32(data + 5);
    uint32_t computed = get_crc32(0, data + 3, 2);
    if (received != computed) {
        ALOGE("func=%s,ori_crc=%x,crc=%x ", __func__, received, computed);
        return kMotorFailure;
    }
    ALOGE("func=%s, read_status=%d\n", __func__, data[4]);
    return data[4] == 0 ? kMotorOk : kMotorFailure;
}

// Writes a command frame; the controller must acknowledge it. `step` names the caller in the log.
int Qy310Upgrade::send_acknowledged(const uint8_t* frame, size_t size, const char* step) {
    int ret = mMotor.motor_iic_write_data(kCommandRegister, frame, int(size));
    ALOGI("fun = %s, iic_write ret = 0x%x", step, ret);
    if (ret != kMotorOk) return ret;
    // frame[3] is where build_frame puts the command, so the frame itself says which
    // acknowledgement to expect.
    ret = get_cmd_receive_status(frame[3]);
    if (ret != kMotorOk) ALOGE("func=%s, get_cmd_receive_status fail", step);
    return ret;
}

int Qy310Upgrade::send_upgrade_request() {
    // Without a payload a frame is 8 bytes: head, two length bytes, command and four CRC bytes,
    // which start at offset 4.
    uint8_t frame[8];
    build_frame(MCU_UPGRADE_KIDCMD_REQUEST, nullptr, 0, frame);
    ALOGI("fun = %s, get_crc32 = 0x%x", __func__, le32(frame + 4));
    return send_acknowledged(frame, sizeof frame, __func__);
}

int Qy310Upgrade::send_package_info(const PACKAGE_INFO& info) {
    // Both fields go out low byte first: an image of 2500 bytes in 3 packages becomes C4 09 03 00.
    uint8_t payload[4];
    putLe16(payload, info.totalsize);
    putLe16(payload + 2, info.totalpackage);
    uint8_t frame[12];
    build_frame(MCU_UPGRADE_KIDCMD_PACKAGE_INFO, payload, sizeof payload, frame);
    return send_acknowledged(frame, sizeof frame, __func__);
}

// Does not read the acknowledgement. After a complete transfer run reads it; when send_package
// uses this to break off, the step has failed anyway and the result is ignored.
int Qy310Upgrade::send_finish() {
    uint8_t frame[8];
    build_frame(MCU_UPGRADE_KIDCMD_SEND_OVER, nullptr, 0, frame);
    int ret = mMotor.motor_iic_write_data(kCommandRegister, frame, int(sizeof frame));
    ALOGI("fun = %s, iic_write stop_package ret = %d", __func__, ret);
    return ret;
}

// A package counts as sent once the controller acknowledges it; a failed write and a refused
// package are tried again, five times in all. A package that does not get through, or an image
// that ends early, ends the transfer with the send-over frame.
int Qy310Upgrade::send_package(UpgradeImage& image, const PACKAGE_INFO& info) {
    uint8_t frame[kFrameBytes];
    for (unsigned index = 0; index < info.totalpackage; ++index) {
        bool last = index + 1 == info.totalpackage;
        // The last package takes what is left: 2500 bytes make 3 packages of 1024, 1024 and 452.
        // An exact multiple such as 2048 ends with a full package, not an empty one.
        size_t n = last ? info.totalsize - kPackageBytes * (info.totalpackage - 1u) : kPackageBytes;
        memset(frame, 0, sizeof frame);
        // Offset 4 is the payload's place behind head, length and command, which build_frame fills
        // in afterwards.
        if (!image.read(frame + 4, n)) {
            ALOGE("func = %s, fread file size with 0.", __func__);
            send_finish();
            return kMotorFailure;
        }
        // The frame carries no package number, so the packages have to go out strictly in file
        // order. It is built once and repeated unchanged.
        size_t size = build_frame(MCU_UPGRADE_KIDCMD_PACKAGE, frame + 4, n, frame);
        bool accepted = false;
        for (int write = 0; write < kPackageWrites && !accepted; ++write) {
            if (write > 0) mMotor.seams().clock->sleepFor(kRetryPause);
            ALOGI("fun = %s, cur_send_package_size = %d", __func__, int(size));
            int ret = mMotor.motor_iic_write_data(kCommandRegister, frame, int(size));
            ALOGI("fun = %s, iic_write ret = %d", __func__, ret);
            // A failed write has no acknowledgement to wait for, so it goes straight to the next
            // try after the short pause.
            if (ret != kMotorOk) continue;
            mMotor.seams().clock->sleepFor(kStepPause);
            accepted = get_cmd_receive_status(MCU_UPGRADE_KIDCMD_PACKAGE) == kMotorOk;
        }
        if (!accepted) {
            send_finish();
            return kMotorFailure;
        }
    }
    return kMotorOk;
}

// 0 only when a poll reports the update done.
int Qy310Upgrade::check_upgrade_status() {
    // Status 1 ends the polling with success; other values are logged and polled again until the
    // count runs out. A failed read, a wrong head or a wrong CRC gives up at once.
    for (int wait_cnt = kStatusPolls - 1; wait_cnt >= 0; --wait_cnt) {
        ALOGI("fun = %s, wait_cnt = %d", __func__, wait_cnt);
        uint8_t data[kStatusBytes] = {};
        if (mMotor.motor_iic_read(kStatusRegister, data, int(sizeof data)) != kMotorOk) {
            ALOGE("func=%s,iic read fail", __func__);
            ALOGE("func=%s,get upgrade status fail", __func__);
            return kMotorFailure;
        }
        if (data[0] != kHead) {
            ALOGE("func=%s,data_head=%x,err", __func__, data[0]);
            ALOGE("func=%s,get upgrade status fail", __func__);
            return kMotorFailure;
        }
        // Here the CRC covers the single status byte at 3, so it starts at 4, one byte earlier
        // than in an acknowledgement.
        uint32_t received = le32(data + 4);
        uint32_t computed = get_crc32(0, data + 3, 1);
        if (received != computed) {
            ALOGE("func=%s,ori_crc=%x,crc=%x,err", __func__, received, computed);
            ALOGE("func=%s,get upgrade status fail", __func__);
            return kMotorFailure;
        }
        upgrade_status_print(data[3]);
        if (data[3] == kUpdateDone) return kMotorOk;
        mMotor.seams().clock->sleepFor(kStepPause);
    }
    return kMotorFailure;
}

int Qy310Upgrade::run(const char* path) {
    if (path == nullptr) {
        ALOGE("fun = %s, upgrade path is NULL", "mcu_upgrade_gpio");
        return kMotorFailure;
    }
    UpgradeImage image(LOG_TAG);
    // The minimum of 1 guarantees at least one package, and the maximum lets the size fit uint16_t
    // without loss.
    if (!image.open(path, 1, kLargestImage)) return kMotorFailure;
    // The count is rounded up: 1024 bytes make 1 package, 1025 make 2, and the largest image of
    // 65535 makes 64.
    PACKAGE_INFO info{uint16_t(image.size()),
                      uint16_t((image.size() + kPackageBytes - 1) / kPackageBytes)};
    ALOGI("path : %s, totalsize : %d, totalpackage : %d", path, info.totalsize, info.totalpackage);
    if (send_upgrade_request() != kMotorOk) {
        ALOGE("fun = %s, send_upgrade_request fail", "mcu_upgrade_gpio");
        return kMotorFailure;
    }
    mMotor.seams().clock->sleepFor(kStepPause);
    if (send_package_info(info) != kMotorOk) {
        ALOGE("fun = %s, send_package_info fail", "mcu_upgrade_gpio");
        return kMotorFailure;
    }
    if (send_package(image, info) != kMotorOk) {
        ALOGE("fun = %s, send_package fail", "mcu_upgrade_gpio");
        return kMotorFailure;
    }
    mMotor.seams().clock->sleepFor(kStepPause);
    if (send_finish() != kMotorOk) {
        ALOGE("fun = %s, send_finish fail", "mcu_upgrade_gpio");
        return kMotorFailure;
    }
    // send_finish leaves its acknowledgement unread, so it is collected here before the status is
    // polled.
    if (get_cmd_receive_status(MCU_UPGRADE_KIDCMD_SEND_OVER) != kMotorOk) {
        ALOGE("func=%s, get_cmd_receive_status MCU_UPGRADE_KIDCMD_SEND_OVER fail", "mcu_upgrade_gpio");
        return kMotorFailure;
    }
    return check_upgrade_status();
}

}  // namespace android::zstreaming
