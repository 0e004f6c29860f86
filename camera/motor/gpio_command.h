// Requests to the SoC's GPIO driver, "/dev/tulma_gpio".
#pragma once

#include <sys/ioctl.h>

#include <cstdint>

#include <tvhost/devices/device_calls.h>

namespace android::zstreaming {

// A pin read: the pin's name, NUL-padded, and the value the driver fills in.
struct PinRequest {
    char name[32];
    uint8_t value;
};
static_assert(sizeof(PinRequest) == 33, "the driver takes 33 bytes");

inline constexpr unsigned long kReadPinRequest = _IOR('r', 1, PinRequest);
static_assert(kReadPinRequest == 0x80217201, "read, type 'r', number 1, 33 bytes");

// Opens the driver, issues the request and closes it: 0, or 4096 on any failure.
int _GPIOExecuteCommand(tvhost::devices::DeviceCalls& device, unsigned long request, void* arg);

}  // namespace android::zstreaming
