// The simulated SoC GPIO node.
#include <tvhost/devices/sim/pin_device.h>

#include <cerrno>
#include <cstring>

namespace tvhost::devices::sim {

// Answers a pin read in place, taking the name from the argument and writing the value behind it,
// with mMutex held so that setValue() cannot change it midway.
int PinDevice::ioctl(unsigned long request, void* arg) {
    std::lock_guard<std::mutex> lock(mMutex);
    Request seen;
    seen.request = request;
    if (request == kReadPin && arg != nullptr) {
        auto* bytes = static_cast<uint8_t*>(arg);
        seen.argument.assign(bytes, bytes + kNameBytes + 1);
    }
    // Recorded before the checks, so failed requests are listed too.
    mRequests.push_back(seen);
    if (request != kReadPin) {
        errno = ENOTTY;
        return -1;
    }
    if (arg == nullptr) {
        errno = EFAULT;
        return -1;
    }
    auto* bytes = static_cast<uint8_t*>(arg);
    // strnlen stops at 32 bytes, so a name that fills the field needs no terminator.
    std::string name(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), kNameBytes));
    if (name != mPin) {
        errno = EINVAL;
        return -1;
    }
    bytes[kNameBytes] = mValue;
    return 0;
}

void PinDevice::setValue(uint8_t value) {
    std::lock_guard<std::mutex> lock(mMutex);
    mValue = value;
}

std::vector<PinDevice::Request> PinDevice::requests() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

}  // namespace tvhost::devices::sim
