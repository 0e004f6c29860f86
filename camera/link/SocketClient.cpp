// The camera link: connect, the read loop, the write thread and the end of the link.
#define LOG_TAG "zstreamingservice"

#include "link/SocketClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <log/log.h>
#include <tvhost/runtime.h>

#include "link/command_frame.h"
#include "utils/deadline.h"

namespace android::zstreaming {

// Runs one TCP link to the camera on two worker threads, with init and uninit called from outside.
// init connects and starts the read loop, which hands each message to the reader, drops a failed
// connection and reconnects; process hands one frame at a time to the write thread. mConnectLock
// guards the connection and the loop's start and end, while mSendLock guards the single send slot.
// Threads hold the connection by shared pointer, so its descriptor closes when the last holder
// lets go. init must succeed before process sends anything, and uninit must run before the threads
// are deleted.
SocketClient::Connection::~Connection() {
    close(mFd);
}

// Unlike close, this wakes a blocked thread but keeps the descriptor number taken, so that thread
// cannot end up on an unrelated file that reuses the number.
void SocketClient::Connection::shutdownBoth() {
    shutdown(mFd, SHUT_RDWR);
}

// Picks the work by the text in data2; data1 is only checked for null. An unknown name gives -2.
int SocketClient::Client::selfProcess(void* data1, void* data2) {
    if (data1 == nullptr || data2 == nullptr) {
        ALOGE("SocketClient::Client::selfProcess nullptr == data1 || nullptr == data2 err");
        return -1;
    }
    const char* name = static_cast<const char*>(data2);
    if (strcmp(name, "socketRead") == 0) return mParent->socketRead();
    if (strcmp(name, "socketWrite") == 0) return mParent->socketWrite();
    return -2;
}

SocketClient::SocketClient(IZStreamingClient* client, const LinkSettings& settings)
    : mSettings(settings), mReader(settings), mZstreamingClient(client) {
    mSignalUninit = new SignalUtil();
    mSignalAddCamera = new SignalUtil();
    mWriteClient = new Client(this);
    mReadClient = new Client(this);
    mThreadWrite = new PThreadUtil(mThreadWriteName, mWriteClient);
    mThreadRead = new PThreadUtil(mThreadReadName, mReadClient);
}

SocketClient::~SocketClient() {
    // The read loop uses the reader, the sink and both signals, so it is asked to end before any
    // of them goes.
    uninit();
    delete mThreadRead;
    delete mThreadWrite;
    delete mReadClient;
    delete mWriteClient;
    delete mSignalAddCamera;
    delete mSignalUninit;
}

bool SocketClient::isReadLoopRunning() const {
    std::lock_guard<std::mutex> lock(mConnectLock);
    return mReadLoopRunning;
}

// Copies the pointer under the lock; the caller's copy keeps the descriptor open even if the link
// drops it a moment later.
SocketClient::ConnectionPtr SocketClient::currentConnection() {
    std::lock_guard<std::mutex> lock(mConnectLock);
    return mConnection;
}

int SocketClient::socketFdForLog() {
    ConnectionPtr connection = currentConnection();
    return connection ? connection->fd() : -1;
}

int SocketClient::openCameraSocket(bool* socketFailed) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    *socketFailed = fd < 0;
    if (fd < 0 || connectToCamera(fd) == 0) return fd;
    // close may overwrite errno, and the callers log the reason the connect failed.
    int error = errno;
    close(fd);
    errno = error;
    return -1;
}

int SocketClient::connectToCamera(int fd) {
    const tvhost::InetEndpoint endpoint = tvhost::mapInetEndpoint(mSettings.cameraAddress, mSettings.cameraPort);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(endpoint.port));
    if (inet_pton(AF_INET, endpoint.host.c_str(), &address.sin_addr) != 1) {
        errno = EINVAL;
        return -1;
    }
    ALOGD("SocketClient connecting to %s:%d", endpoint.host.c_str(), endpoint.port);
    const int flags = fcntl(fd, F_GETFL);
    // A non-blocking connect returns at once, so the poll below can bound the wait by
    // mSettings.connectTimeoutMs instead of the kernel's own retries.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (result < 0 && errno == EINPROGRESS) {
        const timespec deadline = deadlineAfter(mSettings.connectTimeoutMs);
        for (;;) {
            // The remaining time is worked out afresh in each round, so interrupted polls do not
            // stretch the total: after 1000 of 3000 ms, the next poll gets at most 2000.
            int left = millisecondsUntil(deadline);
            if (left <= 0) {
                errno = ETIMEDOUT;
                return -1;
            }
            pollfd ready{fd, POLLOUT, 0};
            int polled = poll(&ready, 1, left);
            if (polled < 0 && errno == EINTR) continue;
            if (polled < 0) return -1;
            if (polled == 0) continue;
            int error = 0;
            socklen_t size = sizeof error;
            // A socket also becomes writable when its connect fails; only SO_ERROR tells success
            // (0) from a refusal or an unreachable host.
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) {
                errno = error;
                return -1;
            }
            result = 0;
            break;
        }
    }
    if (result < 0) return -1;
    // Back to the original flags, so that later reads and sends block rather than return EAGAIN.
    fcntl(fd, F_SETFL, flags);
    return 0;
}

bool SocketClient::init() {
    // Held through the whole connect, so a second caller waits and then finds the link connected
    // instead of opening another socket.
    std::lock_guard<std::mutex> lock(mConnectLock);
    if (mConnectState == kConnected) {
        ALOGD("SocketClient::init connectState:%d ", int(mConnectState));
        return true;
    }
    mConnectState = kConnecting;
    if (mThreadRead == nullptr || !mThreadRead->isInited()) {
        ALOGE("SocketClient::init nullptr == mThreadRead err");
        mConnectState = kDisconnected;
        return false;
    }
    bool socketFailed = false;
    int fd = openCameraSocket(&socketFailed);
    if (fd < 0) {
        int error = errno;
        if (socketFailed) {
            ALOGE("SocketClient::init socket mSocketFD:%d failed!(%s,%d)", fd, strerror(error), error);
        } else {
            ALOGE("SocketClient::init connect retSocket:%d failed!(%s,%d)", fd, strerror(error), error);
        }
        mConnectState = kDisconnected;
        return false;
    }
    mConnection = std::make_shared<Connection>(fd);
    // Cleared before the state turns connected; finishReadLoop needs both to keep a loop that was
    // about to end.
    mBreak = false;
    mConnectState = kConnected;
    // A loop that still runs (parked, or between reconnects) takes the new connection itself.
    if (!mReadLoopRunning) {
        ALOGD("SocketClient::init mThreadRead->process");
        // Set under the lock before the hand-off, so another init cannot start a second loop
        // before the thread gets going.
        mReadLoopRunning = true;
        // The marker's content is not used; selfProcess only requires a pointer that is not null.
        mThreadRead->process(&mReadMarker);
    }
    return true;
}

bool SocketClient::reconnect() {
    std::lock_guard<std::mutex> lock(mConnectLock);
    ALOGD("SocketClient::reconnect start");
    if (mConnectState == kConnected) return true;  // an init connected meanwhile
    if (mBreak) return false;                      // the link is being ended
    mConnectState = kConnecting;
    ALOGD("SocketClient::reconnect connect ");
    bool socketFailed = false;
    int fd = openCameraSocket(&socketFailed);
    if (fd < 0) {
        int error = errno;
        if (socketFailed) {
            ALOGE("SocketClient::reconnect socket socketFD:%d failed!(%s,%d)", fd, strerror(error), error);
        } else {
            ALOGE("SocketClient::reconnect connect ret:%d failed!(%s,%d)", fd, strerror(error), error);
        }
        mConnectState = kDisconnected;
        return false;
    }
    mConnection = std::make_shared<Connection>(fd);
    mConnectState = kConnected;
    ALOGD("SocketClient::reconnect success");
    return true;
}

void SocketClient::dropConnection(const ConnectionPtr& connection) {
    std::lock_guard<std::mutex> lock(mConnectLock);
    // After an uninit and a new init, the loop may still hold the old connection; its failure must
    // not tear down the new one.
    if (mConnection != connection) return;  // already replaced or ended
    mConnection.reset();
    mConnectState = kDisconnected;
}

// Lets go of the connection first, so when the camera returns the loop goes through reconnect. The
// conditions are tested again after each wake-up, since a signal alone does not prove either of
// them.
void SocketClient::parkUntilCameraPresent() {
    {
        std::lock_guard<std::mutex> lock(mConnectLock);
        mConnection.reset();
        mConnectState = kDisconnected;
    }
    ALOGE("SocketClient camera do not exit, wait");
    while (!mCameraPresent && !mBreak) mSignalAddCamera->wait();
}

bool SocketClient::finishReadLoop() {
    {
        std::lock_guard<std::mutex> lock(mConnectLock);
        // False only when an init has cleared mBreak and connected since the loop decided to end.
        // That init saw the loop running and started none, so this one must carry on.
        if (!mBreak && mConnectState == kConnected) return false;
        mReadLoopRunning = false;
    }
    mSignalUninit->signal();
    return true;
}

int SocketClient::socketRead() {
    int result = 0;
    if (mConnectState != kConnected) {
        ALOGE("SocketClient::socketRead connectState:%d err", int(mConnectState));
        result = -1;
    } else if (currentConnection() == nullptr) {
        ALOGE("SocketClient::socketRead 0 > mSocketFD:%d err", -1);
        result = -2;
    }
    if (result != 0) {
        {
            std::lock_guard<std::mutex> lock(mConnectLock);
            // init had already marked the loop as running; without this reset, uninit would wait
            // for a loop that never began.
            mReadLoopRunning = false;
        }
        mSignalUninit->signal();
        return result;
    }
    int reconnectCount = 0;
    // Asked by the reader between blocks, so an absent camera or an ended link stops a long
    // message early.
    const auto mayGoOn = [this] { return mCameraPresent && mConnectState != kDisconnected; };
    for (;;) {
        if (mBreak) {
            if (finishReadLoop()) break;
            reconnectCount = 0;
            continue;
        }
        if (!mCameraPresent) {
            parkUntilCameraPresent();
            continue;
        }
        if (mConnectState != kConnected && !reconnect()) {
            ALOGE("SocketClient::socketRead reconnectSts:%d reconnectCount:%d", 0, reconnectCount);
            // Counting from 0 with 10 failures allowed, the first ten each pause and raise the
            // count; the eleventh finds it at 10 and ends the loop.
            if (reconnectCount >= mSettings.reconnectFailuresAllowed) {
                if (finishReadLoop()) break;
                reconnectCount = 0;  // an init connected meanwhile: its run goes on here
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(mSettings.reconnectPauseMs));
            ++reconnectCount;
            continue;
        }
        ConnectionPtr connection = currentConnection();
        if (connection == nullptr) continue;  // ended meanwhile
        SocketByteSource source(connection->fd());
        // A dropped header or an aborted read keeps the connection, and the next round simply
        // reads again.
        if (mReader.readMessage(source, mZstreamingClient, mayGoOn) ==
            CameraMessageReader::Outcome::kDisconnected) {
            dropConnection(connection);
        }
    }
    return 0;
}

void SocketClient::process(uint32_t commandId, const uint8_t* frame, int length) {
    if (mConnectState != kConnected) {
        ALOGE("SocketClient::process connectState:%d err", int(mConnectState));
        return;
    }
    if (mThreadWrite == nullptr || !mThreadWrite->isInited()) {
        ALOGE("SocketClient::process nullptr == mThreadWrite err");
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mSendLock);
        // There is one slot, so a sender waits here until the previous frame has been sent or has
        // failed.
        mSendIdle.wait(lock, [this] { return !mWriteBusy; });
        mSendSlot.commandId = commandId;
        mSendSlot.frameNull = frame == nullptr;
        mSendSlot.firstByte = frame != nullptr ? frame[0] : 0;
        mSendSlot.length = length;
        if (frame != nullptr && length > 0) {
            mSendSlot.frame.assign(frame, frame + length);
        } else {
            mSendSlot.frame.clear();
        }
        // From here the slot belongs to the write thread, which reads it without mSendLock; this
        // flag alone keeps other senders out until socketWrite clears it.
        mWriteBusy = true;
    }
    mThreadWrite->process(&mSendSlot);
}

int SocketClient::socketWrite() {
    int result = writeSlot(mSendSlot);
    {
        std::lock_guard<std::mutex> lock(mSendLock);
        // Cleared after a failed write too, or the next sender would wait forever.
        mWriteBusy = false;
    }
    mSendIdle.notify_all();
    return result;
}

int SocketClient::writeSlot(const SendSlot& slot) {
    if (mConnectState != kConnected) {
        ALOGE("SocketClient::socketWrite connectState:%d err", int(mConnectState));
        return -1;
    }
    ConnectionPtr connection = currentConnection();
    if (connection == nullptr) {
        ALOGE("SocketClient::socketWrite mSocketFD:%d < 0 err", -1);
        return -2;
    }
    // A command frame starts with 0xFF, so a first byte of 0 is taken as an empty frame.
    if (slot.frameNull || slot.firstByte == 0) {
        ALOGE("SocketClient::socketWrite nullptr == pSendInfo->jsonData err");
        return -3;
    }
    if (slot.length <= 0) {
        ALOGE("SocketClient::socketWrite pSendInfo->jsonDataLen:%d <= 0 err", slot.length);
        return -4;
    }
    // Every byte, or the frame counts as not sent.
    size_t sent = 0;
    while (sent < slot.frame.size()) {
        // send may take only part: if 60 of 100 bytes go, the next round sends 40 from offset 60.
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE that would end the
        // process.
        ssize_t n = send(connection->fd(), slot.frame.data() + sent, slot.frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int error = n < 0 ? errno : EPIPE;
            ALOGE("SocketClient::socketWrite write ret:%d < 0 failed!(%s,%d)", int(n), strerror(error), error);
            return -5;
        }
        sent += size_t(n);
    }
    return 0;
}

void SocketClient::breakReadBlock() {
    if (mConnectState != kConnected) {
        ALOGE("SocketClient::breakReadBlock connectState:%d err", int(mConnectState));
        return;
    }
    if (mThreadWrite == nullptr || !mThreadWrite->isInited()) {
        ALOGE("SocketClient::breakReadBlock nullptr == mThreadWrite err");
        return;
    }
    // The text {"cmd_id":1,"param":0} has 22 characters, which makes a 30-byte frame, well within
    // the 64 bytes of mBreakFrame.
    char text[50];
    int textLength = formatPlainCommand(1, 0, text, sizeof text);
    int length = buildCommandFrame(text, size_t(textLength), mBreakFrame, sizeof mBreakFrame);
    process(1, mBreakFrame, length);
}

void SocketClient::uninit() {
    {
        std::lock_guard<std::mutex> lock(mConnectLock);
        if (mConnectState == kDisconnected && !mReadLoopRunning) {
            ALOGD("SocketClient::uninit connectState:%d ", int(mConnectState));
            return;
        }
        // Set before the wake-ups below, so a loop that wakes sees it; it also makes reconnect
        // refuse.
        mBreak = true;
    }
    mSignalAddCamera->signal();  // a parked loop ends
    breakReadBlock();            // a read waiting for the camera gets its answer
    const timespec deadline = deadlineAfter(mSettings.uninitWaitMs);
    while (isReadLoopRunning() && !isPast(deadline)) mSignalUninit->wait(std::max(1, millisecondsUntil(deadline)));
    std::lock_guard<std::mutex> lock(mConnectLock);
    if (mReadLoopRunning) {
        ALOGE("SocketClient::uninit read loop still running after %d ms, connection shut down", mSettings.uninitWaitMs);
        // Last resort when the break command brought no end in time: the shutdown makes a blocked
        // read return.
        if (mConnection) mConnection->shutdownBoth();
    }
    mConnection.reset();
    mConnectState = kDisconnected;
    ALOGD("uninit finish");
}

}  // namespace android::zstreaming
