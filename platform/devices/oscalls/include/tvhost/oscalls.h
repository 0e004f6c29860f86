// The calls a library makes on device nodes (open, close, ioctl, poll, read, write) and its
// sleeps, behind one seam in a shared library of the platform: by default the C library's, with
// the system's fixed paths mapped by tvhost::mapPath; a test installs simulated nodes in their
// place (tvhost/oscalls/sim/simulated_os.h).
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace tvhost::os {

// The C library's calls; a replacement overrides what it simulates and calls these for the rest.
class Calls {
public:
    virtual ~Calls() = default;
    // As open(2) on tvhost::mapPath(path); `path` is the system's fixed path ("/dev/cec").
    virtual int open(const char* path, int flags, mode_t mode);
    virtual int close(int fd);
    // As ioctl(2); `argument` is the third argument as the caller passed it: a value, or a
    // pointer converted to an integer.
    virtual int ioctl(int fd, unsigned long request, unsigned long argument);
    virtual int poll(struct pollfd* fds, nfds_t count, int timeoutMs);
    virtual ssize_t read(int fd, void* buffer, size_t count);
    virtual ssize_t write(int fd, const void* buffer, size_t count);
    virtual void sleep(std::chrono::microseconds duration);
};

// The calls in force: the installed ones, else the C library's.
Calls& calls();
// Puts `replacement` in force (null: the C library's again) and returns what was installed
// before (null for the C library's). The caller keeps `replacement` alive while it is in force.
Calls* install(Calls* replacement);

// What the library's code calls.
int open(const char* path, int flags, mode_t mode = 0);
int close(int fd);
// An ioctl whose third argument is a value.
int ioctl(int fd, unsigned long request, unsigned long value);
// An ioctl whose third argument points to the request's data.
int ioctl(int fd, unsigned long request, void* data);
int poll(struct pollfd* fds, nfds_t count, int timeoutMs);
ssize_t read(int fd, void* buffer, size_t count);
ssize_t write(int fd, const void* buffer, size_t count);
// As usleep(3) and sleep(3).
int usleep(useconds_t microseconds);
unsigned int sleep(unsigned int seconds);

}  // namespace tvhost::os
