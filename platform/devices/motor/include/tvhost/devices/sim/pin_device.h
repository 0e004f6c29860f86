// The SoC's GPIO driver node as the motor service uses it: one read request (direction read,
// type 'r', number 1, 33 bytes) whose argument names a pin in its first 32 bytes and receives the
// pin's value in its last byte. An unknown pin fails with EINVAL.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <tvhost/devices/sim/simulated_devices.h>

namespace tvhost::devices::sim {

class PinDevice : public IoctlDevice {
public:
    static constexpr unsigned long kReadPin = 0x80217201;
    static constexpr size_t kNameBytes = 32;

    struct Request {
        unsigned long request = 0;
        std::vector<uint8_t> argument;  // as it came in
    };

    PinDevice(std::string pin, uint8_t value) : mPin(std::move(pin)), mValue(value) {}

    int ioctl(unsigned long request, void* arg) override;

    void setValue(uint8_t value);
    std::vector<Request> requests() const;

private:
    mutable std::mutex mMutex;
    std::string mPin;
    uint8_t mValue;
    std::vector<Request> mRequests;
};

}  // namespace tvhost::devices::sim
