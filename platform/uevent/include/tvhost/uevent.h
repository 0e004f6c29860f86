// A channel of kernel device events that its owner can stop: the kernel's uevent netlink group,
// events sent by the `uevent_inject` tool to <runtime>/uevent/<pid>.sock, and events a test
// injects in-process. stop() ends a pending next() at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace tvhost::control {
class Server;
}

namespace tvhost::uevent {

class Channel {
public:
    enum Source : unsigned {
        kKernel = 1u << 0,         // NETLINK_KOBJECT_UEVENT, group 1, kernel senders only
        kControlSocket = 1u << 1,  // what uevent_inject sends
    };

    // With no sources, only inject() brings events.
    explicit Channel(unsigned sources = kKernel | kControlSocket);
    // Stops the channel. Whoever waits in next() must have left it.
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Opens the sources; false when one of them could not be opened (the others still serve).
    bool open();
    // Waits for the next event and copies at most `length` bytes of it: the count, or -1 once
    // the channel is stopped.
    int next(char* buffer, int length);
    // The kernel socket, or -1.
    int kernelFd() const { return mNetlinkFd; }
    // True when a source is open (the kernel's or the inject socket).
    bool listening() const { return mNetlinkFd >= 0 || mControl != nullptr; }

    void inject(const std::string& event);
    void stop();

    // For tests: waits until every injected event has been taken and a reader waits in next()
    // again, i.e. the events before have been handled. False when that does not come in time.
    bool waitDrained(std::chrono::milliseconds timeout);
    // Events next() has returned.
    unsigned long delivered() const;

private:
    int readKernel(char* buffer, int length);

    unsigned mSources;
    int mNetlinkFd = -1;
    int mWakeFd = -1;
    std::unique_ptr<control::Server> mControl;

    mutable std::mutex mMutex;
    std::condition_variable mIdle;
    std::deque<std::string> mQueue;
    bool mStopped = false;
    bool mReaderWaiting = false;
    unsigned long mDelivered = 0;
};

}  // namespace tvhost::uevent
