// Test helper: sends a parcel through the byte image the transport carries (descriptors
// duplicated, as the socket does), so readers see exactly what a peer process would.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <hwbinder/Parcel.h>

namespace hidltest {

inline android::status_t sendThroughWire(const android::hardware::Parcel& from,
                                         android::hardware::Parcel* to) {
    android::hardware::ParcelWire wire;
    android::status_t err = from.flatten(&wire);
    if (err != android::OK) return err;
    for (int& fd : wire.fds) fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return to->unflatten(std::move(wire));
}

}  // namespace hidltest
