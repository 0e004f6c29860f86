// The binder service "zstreamingservice": each request becomes one JSON command on the camera
// link and waits for the camera's reply; the camera's AI data and frames go to every listener.
// It keeps "sys.zep.usb.status" (camera present) and "zep.camera.subscribe_status" (anyone
// listening) and drives the link's keep-alive.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include <tvhost/uevent.h>
#include <zep/zstreaming/IZStreaming.h>

#include "link/SocketClient.h"
#include "link/link_settings.h"
#include "service/request_table.h"
#include "usb/USBEventInterrupt.h"
#include "utils/IZStreamingClient.h"
#include "utils/SignalUtil.h"
#include "utils/TimerUtil.h"

namespace android::zstreaming {

class ZStreamingService : public ::zep::zstreaming::BnZStreaming {
public:
    // What the service reaches the system through; tests put their own.
    struct Seams {
        USBEventInterrupt::Seams detector;  // empty members: the system's
        // Whether the keep-alive is wanted; default: the detector's flag for the camera it found.
        std::function<bool()> keepAlive;
        LinkSettings link;
        // The keep-alive timer's clock; null: the system's.
        WaitClock* keepAliveClock = nullptr;
        // Runs after a request's command went to the link, before its wait (tests).
        std::function<void(int cmdId)> beforeReplyWait;
    };

    static constexpr int kReplyWaitMs = 3000;
    static constexpr int kKeepAliveIntervalMs = 2000;

    ZStreamingService();
    explicit ZStreamingService(Seams seams);
    ~ZStreamingService() override;

#define ZSTREAMING_OVERRIDE(code, name, params, args) ::android::binder::Status name params override;
    ZEP_ZSTREAMING_STREAMING_CALLS(ZSTREAMING_OVERRIDE)
#undef ZSTREAMING_OVERRIDE

    // Reported by the detector, the link and the keep-alive timer through the sink.
    void processCameraAdd();
    void processCameraRemove();
    int processResult(uint8_t* text, int len);
    int processAiJson(uint8_t* data, int len);
    int processAiProtobuf(uint8_t* data, int len);
    int processFrame(int count, int param, uint8_t* data, int len);
    int checkAlive();
    int getCallbackSize();

    // The camera is present and the link connected (connecting it if need be).
    bool continueProcess();
    // Stops the timer, the detector and the link, and lets go of the listeners; once.
    void destroy();
    IZStreamingClient* sink();

private:
    class ZStreamingClient : public IZStreamingClient {
    public:
        explicit ZStreamingClient(ZStreamingService* service) : mService(service) {}
        void processCameraAdd() override { mService->processCameraAdd(); }
        void processCameraRemove() override { mService->processCameraRemove(); }
        int checkAlive() override { return mService->checkAlive(); }
        int processResult(uint8_t* text, int len) override { return mService->processResult(text, len); }
        int processAiJson(uint8_t* data, int len) override;
        int processAiProtobuf(uint8_t* data, int len) override;
        int processFrame(int count, int param, uint8_t* data, int len) override;
        int getCallbackSize() override { return mService->getCallbackSize(); }

    private:
        ZStreamingService* mService;
    };

    // A request that waits, and the copy of the reply that woke it.
    struct Slot {
        SignalUtil* signal = nullptr;
        bool answered = false;
        int32_t cmd = -1;
        int32_t param = -1;
        int32_t rval = -1;
        std::string text;
    };
    struct Reply {
        bool answered = false;
        int32_t cmd = -1;
        int32_t param = -1;
        int32_t rval = -1;
        std::string text;
    };

    // The request procedure: a request with its arguments, its result into `out`.
    template <typename Out, typename... In>
    ::android::binder::Status request(Request id, Out* out, const In&... in);
    // Installs the slot, sends the command and waits; the reply that woke it, or none. False when
    // a request of this kind still waits.
    bool exchange(const RequestRow& row, const std::string& text, Reply* reply, int* retWait);
    void clearReplyStore();
    void logNoSuccess(const RequestRow& row, int retWait, const Reply& reply);
    // Under mReplyLock: hands the reply fields (and the text kept) to a waiting request.
    void wake(Slot& slot);
    bool wantsKeepAlive();
    void startKeepAlive();
    // Under mListenerMutex: the entry with cb's binder.
    std::vector<::android::sp<::zep::zstreaming::IZStreamingCallback>>::iterator findListener(
            const ::android::sp<::zep::zstreaming::IZStreamingCallback>& cb);
    void insertListener(const ::android::sp<::zep::zstreaming::IZStreamingCallback>& cb);
    void removeListener(const ::android::sp<::zep::zstreaming::IZStreamingCallback>& cb);
    // Calls `deliver` on every listener in order, under the listener mutex.
    void fanOut(const std::function<void(::zep::zstreaming::IZStreamingCallback&)>& deliver);

    Seams mSeams;
    std::shared_mutex mLifeLock;  // requests share it; destroy takes it alone
    bool mDestroyed = false;

    std::mutex mListenerMutex;  // held while listeners are called
    std::vector<::android::sp<::zep::zstreaming::IZStreamingCallback>> mListeners;

    std::mutex mSendLock;  // the send buffer, from building a frame until it is handed to the link
    uint8_t mSendBuffer[200] = {};

    std::mutex mReplyLock;  // the slots, the reply fields and the reply store
    int32_t mCmd = -1;
    int32_t mParam = -1;
    int32_t mRetVal = -1;
    Slot mSlots[kRequestCount];
    char mReplyStore[100] = {};

    ZStreamingClient* mZStreamingClient = nullptr;
    SocketClient* mSocketClient = nullptr;
    TimerUtil* mSocketTimer = nullptr;
    USBEventInterrupt* mUsbEventInterrupt = nullptr;
    uint8_t mKeepAliveFrame[200] = {};
};

}  // namespace android::zstreaming
