// Routing of the seam's calls to the plugged nodes, and the record of sleeps.
#include <tvhost/oscalls/sim/simulated_os.h>

#include <errno.h>

#include <thread>

#include <tvhost/control.h>
#include <tvhost/runtime.h>

namespace tvhost::os::sim {

// Sends each call made through the seam either to a plugged node or on to the base class's call.
// plug() files nodes under their mapped path, open() looks a path up and ties the new descriptor
// to its node, and the later calls find the node by that descriptor. One mutex guards the maps,
// the sleeps and their settings, and it is let go before a node, a hook or the kernel is called,
// since those may block. Construction installs this object and destruction puts the earlier one
// back, so nested instances must go in reverse order.
SimulatedOs::SimulatedOs() : mPrevious(install(this)) {}

SimulatedOs::~SimulatedOs() {
    // The server's handler captures this, so the server goes first, while the members its requests
    // use still exist.
    mControl.reset();
    install(mPrevious);
}

// Plugging a path again replaces the node for later opens; descriptors already open keep the node
// they were opened on.
void SimulatedOs::plug(const std::string& fixedPath, std::shared_ptr<SimulatedNode> node) {
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string mapped = mapPath(fixedPath);
    mNodes[mapped] = std::move(node);
    mFixedPaths[mapped] = fixedPath;
}

// Only later opens are affected: mDescriptors holds its own reference, so open descriptors stay
// routed to the node until closed.
void SimulatedOs::unplug(const std::string& fixedPath) {
    std::lock_guard<std::mutex> lock(mMutex);
    mNodes.erase(mapPath(fixedPath));
    mFixedPaths.erase(mapPath(fixedPath));
}

std::shared_ptr<SimulatedNode> SimulatedOs::node(const std::string& fixedPath) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mNodes.find(mapPath(fixedPath));
    return it == mNodes.end() ? nullptr : it->second;
}

std::vector<std::chrono::microseconds> SimulatedOs::sleeps() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSleeps;
}

size_t SimulatedOs::sleepsOf(std::chrono::microseconds duration) const {
    std::lock_guard<std::mutex> lock(mMutex);
    size_t count = 0;
    for (auto sleep : mSleeps) count += sleep == duration ? 1 : 0;
    return count;
}

void SimulatedOs::clearSleeps() {
    std::lock_guard<std::mutex> lock(mMutex);
    mSleeps.clear();
}

void SimulatedOs::skipSleeps(bool skip) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSkipSleeps = skip;
}

void SimulatedOs::setSleepHook(std::function<void(std::chrono::microseconds)> hook) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSleepHook = std::move(hook);
}

// Counts every sleep recorded since the last clearSleeps(), not just new ones, and returns false
// when the timeout comes first. The wait releases the mutex, which lets sleep() add its entry.
bool SimulatedOs::waitForSleeps(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mMutex);
    return mSlept.wait_for(lock, timeout, [&] { return mSleeps.size() >= count; });
}

std::shared_ptr<SimulatedNode> SimulatedOs::byDescriptor(int fd) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mDescriptors.find(fd);
    return it == mDescriptors.end() ? nullptr : it->second;
}

int SimulatedOs::open(const char* path, int flags, mode_t mode) {
    std::shared_ptr<SimulatedNode> node;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A null path skips the lookup, because a std::string cannot be made from null.
        auto it = path != nullptr ? mNodes.find(mapPath(path)) : mNodes.end();
        if (it != mNodes.end()) node = it->second;
    }
    if (node == nullptr) return Calls::open(path, flags, mode);
    const int fd = node->open(flags);
    if (fd >= 0) {
        std::lock_guard<std::mutex> lock(mMutex);
        mDescriptors[fd] = node;
    }
    return fd;
}

int SimulatedOs::close(int fd) {
    std::shared_ptr<SimulatedNode> node;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mDescriptors.find(fd);
        if (it != mDescriptors.end()) {
            node = it->second;
            // Erased before the node closes it: once closed, the number can be given to another
            // open, whose entry a later erase would remove.
            mDescriptors.erase(it);
        }
    }
    return node != nullptr ? node->close(fd) : Calls::close(fd);
}

int SimulatedOs::ioctl(int fd, unsigned long request, unsigned long argument) {
    auto node = byDescriptor(fd);
    return node != nullptr ? node->ioctl(fd, request, argument) : Calls::ioctl(fd, request, argument);
}

int SimulatedOs::poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    // These references keep the nodes alive through the wait, even if another thread unplugs them
    // or closes their descriptors.
    std::vector<std::shared_ptr<SimulatedNode>> nodes(count);
    for (nfds_t i = 0; i < count; ++i) {
        nodes[i] = byDescriptor(fds[i].fd);
        int error = 0;
        // One refusing node fails the whole call before the kernel is asked. The other nodes'
        // polls begin only in the next loop, so a refusal leaves none of them begun without a
        // record.
        if (nodes[i] != nullptr && !nodes[i]->pollAllowed(&error)) {
            nodes[i]->pollBegins();
            nodes[i]->recordPoll(fds[i].fd, fds[i].events, timeoutMs, -1, error, 0);
            errno = error;
            return -1;
        }
    }
    for (nfds_t i = 0; i < count; ++i) {
        if (nodes[i] != nullptr) nodes[i]->pollBegins();
    }
    // The descriptors are real: the kernel waits for queued input.
    const int result = Calls::poll(fds, count, timeoutMs);
    // Saved because recording may change errno, and the caller must see the value poll left.
    const int error = errno;
    for (nfds_t i = 0; i < count; ++i) {
        if (nodes[i] != nullptr) {
            nodes[i]->recordPoll(fds[i].fd, fds[i].events, timeoutMs, result, error,
                                 result > 0 ? fds[i].revents : 0);
        }
    }
    errno = error;
    return result;
}

ssize_t SimulatedOs::read(int fd, void* buffer, size_t count) {
    auto node = byDescriptor(fd);
    return node != nullptr ? node->read(fd, buffer, count) : Calls::read(fd, buffer, count);
}

ssize_t SimulatedOs::write(int fd, const void* buffer, size_t count) {
    auto node = byDescriptor(fd);
    return node != nullptr ? node->write(fd, buffer, count) : Calls::write(fd, buffer, count);
}

void SimulatedOs::sleep(std::chrono::microseconds duration) {
    std::function<void(std::chrono::microseconds)> hook;
    bool skip;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Recorded before any waiting, so waitForSleeps() can return while the sleeper is still
        // held.
        mSleeps.push_back(duration);
        hook = mSleepHook;
        skip = mSkipSleeps;
    }
    mSlept.notify_all();
    // Runs on a copy without the lock, so a hook may block or call this object. It runs even when
    // sleeps are skipped.
    if (hook) hook(duration);
    if (!skip) std::this_thread::sleep_for(duration);
}

bool SimulatedOs::serveControl() {
    std::lock_guard<std::mutex> lock(mMutex);
    // The server is built once; later calls only start it again.
    if (mControl == nullptr) {
        mControl = std::make_unique<tvhost::control::Server>(
                "devices", [this](const tvhost::control::Request& request) { return control(request.line); });
    }
    return mControl->start();
}

}  // namespace tvhost::os::sim
