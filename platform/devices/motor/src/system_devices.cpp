// The real side of the device seams: kernel calls on mapped paths, and real sleeps.
#include <tvhost/devices/clock.h>
#include <tvhost/devices/device_calls.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <thread>

#include <tvhost/runtime.h>

namespace tvhost::devices {
namespace {

// Gives the device seams their real side: opens go through mapPath to the kernel, and sleeps block
// the calling thread. Callers reach both through accessors that build one shared instance on first
// use.
class KernelDeviceCalls : public DeviceCalls {
public:
    int open(const char* path, int flags) override {
        // O_CLOEXEC joins whatever flags the caller passes, so the descriptor is not inherited by
        // a program started with exec.
        return ::open(mapPath(path).c_str(), flags | O_CLOEXEC);
    }
    int ioctl(int fd, unsigned long request, void* arg) override { return ::ioctl(fd, request, arg); }
    int close(int fd) override { return ::close(fd); }
};

class SleepingClock : public Clock {
public:
    void sleepFor(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace

DeviceCalls& systemDeviceCalls() {
    // Allocated once and not deleted, so the reference stays usable while other statics are
    // destroyed at exit.
    static KernelDeviceCalls* calls = new KernelDeviceCalls();
    return *calls;
}

Clock& systemClock() {
    static SleepingClock* clock = new SleepingClock();
    return *clock;
}

}  // namespace tvhost::devices
