// The camera link: one TCP connection to the USB camera, a read thread ("socketRead") that parses
// the camera's messages into the event sink and reconnects while the camera is present, and a
// write thread ("socketWrite") that sends the command frames the streaming service builds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "link/CameraMessageReader.h"
#include "link/link_settings.h"
#include "utils/IZStreamingClient.h"
#include "utils/PThreadUtil.h"
#include "utils/SignalUtil.h"
#include "utils/ThreadObject.h"

namespace android::zstreaming {

class SocketClient {
public:
    enum ConnectState { kDisconnected = 0, kConnected = 1, kConnecting = 2 };

    explicit SocketClient(IZStreamingClient* client, const LinkSettings& settings = LinkSettings());
    // uninit, then ends both threads.
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // Connects (once: concurrent callers and the read loop's reconnects are serialised) and starts
    // the read loop when it does not run; true when connected.
    bool init();
    // Ends the read loop (within the uninit wait) and the connection.
    void uninit();
    // Queues one frame for the write thread; the frame is copied, so the caller's buffer is free
    // again when this returns. Waits only until the write thread has finished the previous one.
    void process(uint32_t commandId, const uint8_t* frame, int length);
    // Sends the break command, whose answer ends a read that waits for the camera.
    void breakReadBlock();

    int connectState() const { return mConnectState.load(); }
    bool isCameraPresent() const { return mCameraPresent.load(); }
    void setCameraPresent(bool present) { mCameraPresent = present; }
    // The read loop waits on it while the camera is absent.
    SignalUtil* signalAddCamera() { return mSignalAddCamera; }
    bool isReadLoopRunning() const;

private:
    class Client : public ThreadObject {
    public:
        explicit Client(SocketClient* parent) : mParent(parent) {}
        int selfProcess(void* data1, void* data2) override;

    private:
        SocketClient* mParent;
    };

    // The connection; closed when the last of the link's threads lets go of it.
    class Connection {
    public:
        explicit Connection(int fd) : mFd(fd) {}
        ~Connection();
        int fd() const { return mFd; }
        // Ends a read or write another thread is blocked in.
        void shutdownBoth();

    private:
        int mFd;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    // A copy of the frame a sender gave, as the write thread checks and sends it.
    struct SendSlot {
        uint32_t commandId = 0;
        bool frameNull = true;
        uint8_t firstByte = 0;
        int length = 0;
        std::vector<uint8_t> frame;
    };

    bool reconnect();
    int socketRead();
    int socketWrite();
    // A new socket connected to the camera, or -1 with errno set and `socketFailed` telling
    // whether the socket or the connect failed.
    int openCameraSocket(bool* socketFailed);
    // Connects `fd` to the camera within the connect time-out; -1 with errno set on failure.
    int connectToCamera(int fd);
    ConnectionPtr currentConnection();
    int writeSlot(const SendSlot& slot);
    // Ends `connection` if it is still the link's: Disconnected, the socket let go.
    void dropConnection(const ConnectionPtr& connection);
    // Parks the read loop until the camera is present or the loop is to end.
    void parkUntilCameraPresent();
    // Whether the read loop ends now (under mConnectLock, so an init cannot slip in between).
    bool finishReadLoop();
    int socketFdForLog();

    const LinkSettings mSettings;
    const char* mThreadWriteName = "socketWrite";
    const char* mThreadReadName = "socketRead";
    Client* mWriteClient = nullptr;
    Client* mReadClient = nullptr;
    PThreadUtil* mThreadWrite = nullptr;
    PThreadUtil* mThreadRead = nullptr;

    std::mutex mSendLock;  // the send slot and whether the write thread still writes it
    std::condition_variable mSendIdle;
    bool mWriteBusy = false;
    SendSlot mSendSlot;

    CameraMessageReader mReader;
    IZStreamingClient* mZstreamingClient;

    mutable std::mutex mConnectLock;  // init, reconnect, the connection and the read loop's start and end
    ConnectionPtr mConnection;
    bool mReadLoopRunning = false;
    std::atomic<int> mConnectState{kDisconnected};
    std::atomic<bool> mCameraPresent{false};
    std::atomic<bool> mBreak{false};
    SignalUtil* mSignalUninit;      // the read loop ended
    SignalUtil* mSignalAddCamera;   // the camera came, or the loop is to end
    uint8_t mBreakFrame[64] = {};
    char mReadMarker = 1;           // the read thread's hand-off
};

}  // namespace android::zstreaming
