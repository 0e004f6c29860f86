// The seam's C-library side and the switch between it and an installed replacement.
#include <tvhost/oscalls.h>

#include <fcntl.h>
#include <sys/ioctl.h>

#include <atomic>
#include <thread>

#include <tvhost/runtime.h>

namespace tvhost::os {
namespace {

// Sends the library's free functions to whichever object is in force when each call is made: the
// installed replacement, or a shared one that uses the C library. The choice hangs on this one
// atomic pointer, so install() may swap it while other threads are calling. A call that has
// already fetched the old object finishes on it, so that object must outlive such calls.
std::atomic<Calls*> gInstalled{nullptr};

// Never destroyed: a thread may still make a call while the process exits.
Calls& libc() {
    static Calls* calls = new Calls();
    return *calls;
}

}  // namespace

int Calls::open(const char* path, int flags, mode_t mode) {
    return ::open(mapPath(path).c_str(), flags | O_CLOEXEC, mode);
}

int Calls::close(int fd) {
    return ::close(fd);
}

int Calls::ioctl(int fd, unsigned long request, unsigned long argument) {
    return ::ioctl(fd, request, argument);
}

int Calls::poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}

ssize_t Calls::read(int fd, void* buffer, size_t count) {
    return ::read(fd, buffer, count);
}

ssize_t Calls::write(int fd, const void* buffer, size_t count) {
    return ::write(fd, buffer, count);
}

void Calls::sleep(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

Calls& calls() {
    // The acquire pairs with the release in install(), so a thread that sees the new pointer also
    // sees the object behind it fully built.
    Calls* installed = gInstalled.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : libc();
}

Calls* install(Calls* replacement) {
    // Swapping and fetching in one step lets a caller keep the previous pointer and install it
    // again later.
    return gInstalled.exchange(replacement, std::memory_order_acq_rel);
}

int open(const char* path, int flags, mode_t mode) {
    return calls().open(path, flags, mode);
}

int close(int fd) {
    return calls().close(fd);
}

int ioctl(int fd, unsigned long request, unsigned long value) {
    return calls().ioctl(fd, request, value);
}

int ioctl(int fd, unsigned long request, void* data) {
    // The pointer travels as an integer, so both overloads end in the same virtual call.
    return calls().ioctl(fd, request, reinterpret_cast<uintptr_t>(data));
}

int poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    return calls().poll(fds, count, timeoutMs);
}

ssize_t read(int fd, void* buffer, size_t count) {
    return calls().read(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    return calls().write(fd, buffer, count);
}

int usleep(useconds_t microseconds) {
    calls().sleep(std::chrono::microseconds(microseconds));
    return 0;
}

unsigned int sleep(unsigned int seconds) {
    // Seconds convert to the seam's microseconds without loss: 2 becomes 2000000.
    calls().sleep(std::chrono::seconds(seconds));
    return 0;
}

}  // namespace tvhost::os
