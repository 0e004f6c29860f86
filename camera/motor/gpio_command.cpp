// One request to the SoC's GPIO driver.
#define LOG_TAG "CameraMotor-QZ880Max"

#include "motor/gpio_command.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include <log/log.h>

#include "motor/motor_codes.h"

namespace android::zstreaming {
namespace {

// Opens the GPIO driver for a single request and closes it on every path after a successful open,
// so no descriptor is kept between calls.
constexpr char kGpioDevice[] = "/dev/tulma_gpio";

int _open_GPIO_Device(tvhost::devices::DeviceCalls& device) {
    int fd = device.open(kGpioDevice, O_RDWR);
    if (fd < 0) {
        // Saved at once, since logging may change errno.
        int error = errno;
        ALOGE("func = %s, gpio fd open fail!! errno = %d, %s\n", "_open_GPIO_Device", error,
              strerror(error));
    }
    return fd;
}

}  // namespace

int _GPIOExecuteCommand(tvhost::devices::DeviceCalls& device, unsigned long request, void* arg) {
    int fd = _open_GPIO_Device(device);
    if (fd < 0) return kMotorFailure;
    // Only a negative result is a failure; `arg` must fit the structure that `request` encodes,
    // because the driver may fill it in.
    if (device.ioctl(fd, request, arg) < 0) {
        // Taken before close(), which can overwrite errno.
        int error = errno;
        device.close(fd);
        ALOGE("func = %s, ioctl fail!! errno = %d, %s\n", "_GPIOExecuteCommand", error, strerror(error));
        return kMotorFailure;
    }
    device.close(fd);
    return kMotorOk;
}

}  // namespace android::zstreaming
