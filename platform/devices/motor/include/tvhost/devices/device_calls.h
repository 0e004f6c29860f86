// The calls a driver makes on a device node (open, ioctl, close), behind one seam: the system's
// calls go to the kernel on the mapped path, a test's go to simulated nodes.
#pragma once

namespace tvhost::devices {

class DeviceCalls {
public:
    virtual ~DeviceCalls() = default;
    // As open(2): a descriptor, or -1 with errno set. `path` is the system's fixed path.
    virtual int open(const char* path, int flags) = 0;
    // As ioctl(2): the request's result, or -1 with errno set.
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int close(int fd) = 0;
};

// The kernel's calls, on the path as tvhost::mapPath maps it. A missing node fails to open.
DeviceCalls& systemDeviceCalls();

}  // namespace tvhost::devices
