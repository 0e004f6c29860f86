// A device as the policy names it: its type and its address (empty for most devices).
#pragma once

#include <string>
#include <vector>

#include <system/audio.h>

namespace android {

struct AudioDeviceTypeAddr {
    AudioDeviceTypeAddr() = default;
    AudioDeviceTypeAddr(audio_devices_t type, const std::string& address)
        : mType(type), mAddress(address) {}

    audio_devices_t getType() const { return mType; }
    const char* getAddress() const { return mAddress.c_str(); }
    bool operator==(const AudioDeviceTypeAddr& other) const {
        return mType == other.mType && mAddress == other.mAddress;
    }

    audio_devices_t mType = AUDIO_DEVICE_NONE;
    std::string mAddress;
};

using AudioDeviceTypeAddrVector = std::vector<AudioDeviceTypeAddr>;

}  // namespace android
