// The USB camera detector: watches the kernel's device events for the camera's video node and
// USB network interface, gives the interface the service's address and a policy route, and tells
// the streaming service that the camera came or went.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "utils/IZStreamingClient.h"
#include "utils/PThreadUtil.h"
#include "utils/ThreadObject.h"

namespace tvhost::devices {
class Clock;
}
namespace tvhost::uevent {
class Channel;
}

namespace android::zstreaming {

class USBEventInterrupt {
public:
    // What the detector reaches the system through; tests put their own.
    struct Seams {
        std::unique_ptr<tvhost::uevent::Channel> events;
        // Runs a program's fixed argument vector; gives its wait status.
        std::function<int(const std::vector<std::string>&)> run;
        tvhost::devices::Clock* clock = nullptr;
    };

    enum Action { kActionNone = 0, kActionAdd = 1, kActionRemove = 2 };
    static constexpr int kCameraDevice = 2;  // checkWhatDeviceType: a known camera

    explicit USBEventInterrupt(IZStreamingClient* client);
    USBEventInterrupt(IZStreamingClient* client, Seams seams);
    // Ends the event loop and joins its thread.
    ~USBEventInterrupt();
    USBEventInterrupt(const USBEventInterrupt&) = delete;
    USBEventInterrupt& operator=(const USBEventInterrupt&) = delete;

    // The event loop (on "ThreadUEvent").
    void onProcess();
    void checkConnectedDevice();
    int getDeviceIdNum(const char* dir, const char* prefix);
    int checkWhatDeviceType(const char* classPrefix, int index);
    bool isVendorInZstreamingRange(char* productLine);
    bool setDeviceIp(const char* prefix, int index, const char* ip);
    bool getNetDevName(char* name);
    bool addRoute(const char* netDevName);
    void parseUevent(char* event);

    // The last device examined is a camera model that wants the link's keep-alive.
    bool isKeepAlive() const { return mIsKeepAlive.load(); }
    bool isNetworkSetUp() const { return mIsNetworkSetUp.load(); }
    int videoIndex() const { return mVideoIndex.load(); }
    bool isVideoSeen() const { return mIsVideoSeen.load(); }
    int action() const { return mAction.load(); }

private:
    class Client : public ThreadObject {
    public:
        explicit Client(USBEventInterrupt* parent) : mParent(parent) {}
        int selfProcess(void* data1, void* data2) override;

    private:
        USBEventInterrupt* mParent;
    };

    IZStreamingClient* mZstreamingClient;
    Seams mSeams;
    Client* mClient = nullptr;
    std::atomic<int> mVideoIndex{-1};
    std::atomic<bool> mIsVideoSeen{false};
    std::atomic<int> mAction{kActionNone};
    std::atomic<bool> mIsNetworkSetUp{false};
    std::atomic<bool> mIsRunning{false};
    std::atomic<bool> mIsKeepAlive{false};
    char usbPath[256] = {};
    PThreadUtil* mThreadUEvent = nullptr;
};

}  // namespace android::zstreaming
