// The camera's private network as the detector sets it up.
#pragma once

#include <chrono>

namespace android::zstreaming {

inline constexpr char kServiceAddress[] = "192.168.111.3";
inline constexpr char kCameraNetwork[] = "192.168.111.0/24";
inline constexpr char kRouteTable[] = "100";
inline constexpr char kInterfacePrefix[] = "usb";
inline constexpr char kVideoPrefix[] = "video";
// Lets the kernel finish the device's nodes before they are looked at.
inline constexpr std::chrono::milliseconds kDetectionPause{200};

}  // namespace android::zstreaming
