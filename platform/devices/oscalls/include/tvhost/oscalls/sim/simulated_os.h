// The seam's calls with simulated nodes plugged in at mapped paths: opens of a plugged path and
// every call on the descriptors they return go to the node; everything else goes to the C
// library. Sleeps are recorded and, when asked, skipped. Made, it is in force; destroyed, the
// calls in force before it are again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <tvhost/oscalls.h>
#include <tvhost/oscalls/sim/simulated_node.h>

namespace tvhost::control {
class Server;
}

namespace tvhost::os::sim {

class SimulatedOs : public Calls {
public:
    SimulatedOs();
    ~SimulatedOs() override;
    SimulatedOs(const SimulatedOs&) = delete;
    SimulatedOs& operator=(const SimulatedOs&) = delete;

    // Plugs `node` in at the system's fixed path (as tvhost::mapPath maps it now).
    void plug(const std::string& fixedPath, std::shared_ptr<SimulatedNode> node);
    // Later opens of the path fail as on a set without the device; open descriptors stay.
    void unplug(const std::string& fixedPath);
    std::shared_ptr<SimulatedNode> node(const std::string& fixedPath) const;

    // ---- Sleeps ----
    std::vector<std::chrono::microseconds> sleeps() const;
    size_t sleepsOf(std::chrono::microseconds duration) const;
    void clearSleeps();
    // Skipped sleeps return at once (after the hook); the others take their time.
    void skipSleeps(bool skip);
    // Runs on the sleeping thread, after the sleep is recorded; may block to hold the sleeper.
    void setSleepHook(std::function<void(std::chrono::microseconds)> hook);
    bool waitForSleeps(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Serves the control socket <runtime>/devices/<pid>.sock for devicectl; true when it serves.
    bool serveControl();
    // One control request, as the socket serves it.
    std::string control(const std::string& line);

    // ---- Calls ----
    int open(const char* path, int flags, mode_t mode) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, unsigned long argument) override;
    int poll(struct pollfd* fds, nfds_t count, int timeoutMs) override;
    ssize_t read(int fd, void* buffer, size_t count) override;
    ssize_t write(int fd, const void* buffer, size_t count) override;
    void sleep(std::chrono::microseconds duration) override;

private:
    std::shared_ptr<SimulatedNode> byDescriptor(int fd) const;

    Calls* mPrevious;
    mutable std::mutex mMutex;
    mutable std::condition_variable mSlept;
    std::map<std::string, std::shared_ptr<SimulatedNode>> mNodes;  // by mapped path
    std::map<std::string, std::string> mFixedPaths;                // mapped path -> fixed path
    std::map<int, std::shared_ptr<SimulatedNode>> mDescriptors;
    std::vector<std::chrono::microseconds> mSleeps;
    bool mSkipSleeps = false;
    std::function<void(std::chrono::microseconds)> mSleepHook;
    std::unique_ptr<tvhost::control::Server> mControl;
};

}  // namespace tvhost::os::sim
