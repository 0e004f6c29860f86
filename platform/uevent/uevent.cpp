// The event channel: kernel netlink, the inject socket and in-process events, woken by an eventfd.
#define LOG_TAG "uevent"

#include <tvhost/uevent.h>

#include <hardware_legacy/uevent.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <log/log.h>
#include <tvhost/control.h>

namespace tvhost::uevent {

// Creates just the wake descriptor; the sources are opened by open(). Non-blocking mode keeps the
// write in inject() and stop(), made under the mutex, and the read in next() from ever hanging.
Channel::Channel(unsigned sources) : mSources(sources) {
    mWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mWakeFd < 0) ALOGE("eventfd: %s", strerror(errno));
}

Channel::~Channel() {
    stop();
    // The control server goes before the descriptors are closed, since its handler calls inject(),
    // which writes to the wake descriptor.
    mControl.reset();
    if (mNetlinkFd >= 0) ::close(mNetlinkFd);
    if (mWakeFd >= 0) ::close(mWakeFd);
}

// May be called again: a source that is already open is left alone, and one that failed is tried
// anew.
bool Channel::open() {
    bool opened = true;
    if ((mSources & kKernel) && mNetlinkFd < 0) {
        int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        // A bit mask, in which the value 1 joins multicast group 1.
        address.nl_groups = 1;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ALOGW("kernel uevents are not available: %s", strerror(errno));
            if (fd >= 0) ::close(fd);
            opened = false;
        } else {
            mNetlinkFd = fd;
        }
    }
    if ((mSources & kControlSocket) && !mControl) {
        mControl = std::make_unique<control::Server>("uevent", [this](const control::Request& request) {
            inject(request.line);
            return std::string();
        });
        if (!mControl->start()) {
            // Dropping the server that did not start keeps listening() truthful and lets a later
            // open() retry.
            mControl.reset();
            opened = false;
        }
    }
    return opened;
}

void Channel::inject(const std::string& event) {
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back(event);
    // The eventfd adds up what is written: three events before a read leave 3, and a single read
    // clears it. None is lost, as next() empties the queue before it polls again.
    uint64_t one = 1;
    ssize_t ignored = ::write(mWakeFd, &one, sizeof one);
    (void)ignored;
}

void Channel::stop() {
    std::lock_guard<std::mutex> lock(mMutex);
    // Nothing resets this flag, so a stopped channel stays stopped and events still queued are not
    // delivered.
    mStopped = true;
    uint64_t one = 1;
    ssize_t ignored = ::write(mWakeFd, &one, sizeof one);
    (void)ignored;
    mIdle.notify_all();
}

// Takes one datagram without blocking. It returns 0 both when nothing could be read and when the
// sender is refused, and next() then goes on waiting.
int Channel::readKernel(char* buffer, int length) {
    sockaddr_nl sender{};
    iovec iov{buffer, size_t(length)};
    msghdr message{};
    // recvmsg() fills in the sender's address here, which the origin check below depends on.
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    ssize_t n = ::recvmsg(mNetlinkFd, &message, MSG_DONTWAIT);
    if (n < 0) {
        if (errno != EAGAIN && errno != EINTR) ALOGW("kernel uevent: %s", strerror(errno));
        return 0;
    }
    // Only the kernel speaks on this group; anything else is not a device event.
    if (sender.nl_pid != 0) return 0;
    return int(std::min<ssize_t>(n, length));
}

// A null buffer or a length below 1 also gives -1, but leaves the channel running. Injected events
// go before kernel events that are waiting at the same time.
int Channel::next(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return -1;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopped) return -1;
            if (!mQueue.empty()) {
                std::string event = std::move(mQueue.front());
                mQueue.pop_front();
                ++mDelivered;
                size_t n = std::min(event.size(), size_t(length));
                std::memcpy(buffer, event.data(), n);
                return int(n);
            }
            // Set under the same lock that found the queue empty. An event injected after the lock
            // is released raises the eventfd, so the poll below returns at once and the wakeup
            // cannot be missed.
            mReaderWaiting = true;
            mIdle.notify_all();
        }
        pollfd fds[2] = {{mWakeFd, POLLIN, 0}, {mNetlinkFd, POLLIN, 0}};
        // Without a kernel socket only the first entry is polled. The wait has no timeout, so
        // stop() has to end it through the eventfd.
        int ready = ::poll(fds, mNetlinkFd >= 0 ? 2 : 1, -1);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mReaderWaiting = false;
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            ALOGE("poll: %s", strerror(errno));
            std::lock_guard<std::mutex> lock(mMutex);
            // A failed poll ends the channel for good, and later calls return -1 as after stop().
            mStopped = true;
            return -1;
        }
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            // Clears the counter; otherwise the descriptor would stay readable and the loop would
            // spin. The queue and the stop flag are looked at on the next pass.
            ssize_t ignored = ::read(mWakeFd, &count, sizeof count);
            (void)ignored;
        }
        if (mNetlinkFd >= 0 && (fds[1].revents & POLLIN)) {
            int n = readKernel(buffer, length);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mMutex);
                ++mDelivered;
                return n;
            }
        }
    }
}

bool Channel::waitDrained(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mMutex);
    // An empty queue alone is not enough, because the reader may still be handling the event it
    // took last. Its return to waiting shows that it is done.
    return mIdle.wait_for(lock, timeout, [this] { return mQueue.empty() && mReaderWaiting; });
}

unsigned long Channel::delivered() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDelivered;
}

}  // namespace tvhost::uevent

namespace {

tvhost::uevent::Channel& processChannel() {
    // Created on first use and never deleted, so no destructor runs at process exit while a thread
    // may still wait in next().
    static auto* channel = new tvhost::uevent::Channel();
    return *channel;
}

std::mutex gOpenMutex;
bool gOpened = false;

}  // namespace

extern "C" int uevent_init(void) {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    tvhost::uevent::Channel& channel = processChannel();
    channel.open();
    // The result of open() is not used, since one working source is enough: with the kernel socket
    // refused but the inject socket up, this still reports 1.
    gOpened = channel.listening();
    return gOpened ? 1 : 0;
}

extern "C" int uevent_get_fd(void) {
    return processChannel().kernelFd();
}

extern "C" int uevent_next_event(char* buffer, int buffer_length) {
    {
        // The lock covers the check only; holding it during the wait below would block
        // uevent_init() until an event came.
        std::lock_guard<std::mutex> lock(gOpenMutex);
        if (!gOpened) return 0;
    }
    int n = processChannel().next(buffer, buffer_length);
    // The -1 of a stopped channel or a bad buffer becomes 0 for callers of the C interface.
    return n > 0 ? n : 0;
}
