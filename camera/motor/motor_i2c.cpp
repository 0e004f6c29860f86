// Register transfers with the motor controllers over I2C_RDWR.
#define LOG_TAG "CameraMotor-I2C"

#include "motor/motor_i2c.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <log/log.h>

#include "motor/motor_codes.h"

namespace android::zstreaming {
namespace {

// One message of I2C_RDWR carries at most this many bytes.
constexpr int kMaxMessageBytes = 0xFFFF;

// Gives a descriptor that the caller must close, or a negative value once the failure is logged.
int open_device(const MotorBus& bus) {
    int fd = bus.calls->open(bus.device, O_RDWR);
    if (fd < 0) ALOGE("fun = %s, can't open %s, %s", "open_device", bus.device, strerror(errno));
    return fd;
}

// The messages and the buffers they point to must stay valid until the ioctl returns. On success
// I2C_RDWR gives the number of messages done, so callers test only for a negative result.
int transfer(const MotorBus& bus, int fd, i2c_msg* messages, uint32_t count) {
    i2c_rdwr_ioctl_data request{messages, count};
    return bus.calls->ioctl(fd, I2C_RDWR, &request);
}

// Sends the register number and reads the answer in one combined transfer, so no other transfer on
// the adapter can come between the two. Reading the QZ14 position, for example, writes 0x21 and
// then reads 1 byte.
int query_status(const MotorBus& bus, uint8_t reg, uint8_t* buf, int len) {
    ALOGI("fun = %s, start", "query_status");
    if (buf == nullptr || len < 0 || len > kMaxMessageBytes) return kMotorFailure;
    int fd = open_device(bus);
    if (fd < 0) return kMotorFailure;
    uint8_t regByte = reg;
    i2c_msg messages[2] = {
            {uint16_t(bus.writeAddress), 0, 1, &regByte},
            {uint16_t(bus.readAddress), I2C_M_RD, uint16_t(len), buf},
    };
    int ret = transfer(bus, fd, messages, 2);
    // Kept before close(), which may change errno.
    int error = errno;
    bus.calls->close(fd);
    if (ret < 0) {
        ALOGE("fun = %s, I2C_RDWR is failed(%d, error:%d, %s)", "query_status", ret, error,
              strerror(error));
        return ret;
    }
    return kMotorOk;
}

// One write message: the register, then `len` bytes of data. `name` is the step the log lines
// carry; a one-value write also logs the value.
int write_message(const MotorBus& bus, const char* name, int reg, const uint8_t* data, int len,
                  bool logState) {
    // The register takes one byte of the message: 65534 bytes of data still fit, 65535 do not.
    // Null data is refused even when `len` is 0.
    if (data == nullptr || len < 0 || len + 1 > kMaxMessageBytes) return kMotorFailure;
    int fd = open_device(bus);
    if (fd < 0) return kMotorFailure;
    uint8_t* message = static_cast<uint8_t*>(malloc(size_t(len) + 1));
    if (message == nullptr) {
        ALOGE("fun = %s, malloc is error", name);
        // The adapter is already open here, so this early return has to close it.
        bus.calls->close(fd);
        return kMotorNoMemory;
    }
    // Only the low byte of `reg` is sent.
    message[0] = uint8_t(reg);
    memcpy(message + 1, data, size_t(len));
    i2c_msg messages[1] = {{uint16_t(bus.writeAddress), 0, uint16_t(len + 1), message}};
    int ret = transfer(bus, fd, messages, 1);
    int error = errno;
    bus.calls->close(fd);
    free(message);
    if (ret < 0) {
        ALOGE("fun = %s, I2C_RDWR is failed(error: %s)", name, strerror(error));
        return ret;
    }
    if (logState) {
        ALOGI("fun = %s, I2C_RDWR ret = %d, state = 0x%x end", name, ret, data[0]);
    } else {
        ALOGI("fun = %s, I2C_RDWR ret = %dend", name, ret);
    }
    return kMotorOk;
}

}  // namespace

int iic_read(const MotorBus& bus, uint8_t reg, uint8_t* buf, int len) {
    ALOGI("fun = %s start", "iic_read");
    int ret = query_status(bus, reg, buf, len);
    ALOGI("fun = %s, query_status ret = %d end", "iic_read", ret);
    return ret;
}

// Passes its own copy of `value` as a one-byte array; the QZ14 down command thus goes out as 0x23,
// 0x01.
int iic_write_status(const MotorBus& bus, int reg, uint8_t value) {
    return write_message(bus, "set_status", reg, &value, 1, true);
}

int iic_write_data(const MotorBus& bus, int reg, const uint8_t* data, int len) {
    return write_message(bus, "write_data", reg, data, len, false);
}

}  // namespace android::zstreaming
