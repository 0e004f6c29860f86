// Host version of the suspend seam: records each request and waits for the armed wake-up.
#include <tvhost/power.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include <tvhost/runtime.h>

namespace tvhost::power {
namespace {

// Holds at most one pending wake-up in a slot guarded by a mutex, and lets a suspend request
// consume it. Arming overwrites the slot and disarming empties it. A suspend checks the state
// name, takes the wake-up out, logs the request, sleeps until the due time, runs the callback and
// logs the resume. Refusals are logged too, then reported through errno and -1.
struct Wakeup {
    bool armed = false;
    std::string source;
    std::chrono::steady_clock::time_point due;
    std::function<void()> fired;
};

std::mutex gLock;
Wakeup gWakeup;

// Appends one line, creating the directory first. If the file cannot be opened the line is
// dropped, and the result of suspend() does not depend on it.
void record(const std::string& text) {
    const std::string path = requestLogPath();
    makeDirs(path.substr(0, path.rfind('/')));
    const std::string line = "pid=" + std::to_string(getpid()) + " " + text + "\n";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ssize_t ignored = ::write(fd, line.data(), line.size());
    (void)ignored;
    ::close(fd);
}

}  // namespace

std::string requestLogPath() { return runtimePath("power/requests"); }

void armWakeup(const std::string& source, std::chrono::milliseconds after, std::function<void()> fired) {
    std::lock_guard<std::mutex> lock(gLock);
    gWakeup = Wakeup{true, source, std::chrono::steady_clock::now() + after, std::move(fired)};
}

void disarmWakeup() {
    std::lock_guard<std::mutex> lock(gLock);
    gWakeup = Wakeup{};
}

int suspend(const std::string& state) {
    // Checked before the slot is touched, so a refused state leaves the armed wake-up in place.
    if (state != "mem" && state != "freeze" && state != "standby") {
        record("suspend state=" + state + " refused=unknown-state");
        // Set after record(), whose own system calls could overwrite errno.
        errno = EINVAL;
        return -1;
    }
    Wakeup wakeup;
    {
        std::lock_guard<std::mutex> lock(gLock);
        // Taken out under the lock, but slept on without it, so other threads can arm or disarm
        // meanwhile and the callback can arm the next wake-up without deadlock.
        wakeup = std::move(gWakeup);
        // Needed because moving from the slot leaves its armed flag true.
        gWakeup = Wakeup{};
    }
    if (!wakeup.armed) {
        record("suspend state=" + state + " refused=no-wake-source");
        errno = EAGAIN;
        return -1;
    }
    record("suspend state=" + state + " wake-source=" + wakeup.source);
    // A due time already past returns at once.
    std::this_thread::sleep_until(wakeup.due);
    // Calling an empty std::function would throw, so a wake-up without a callback skips this.
    if (wakeup.fired) wakeup.fired();
    record("resume state=" + state + " woken-by=" + wakeup.source);
    return 0;
}

}  // namespace tvhost::power
