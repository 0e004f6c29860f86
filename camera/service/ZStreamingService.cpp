// The streaming service: construction, the request procedure, replies, listeners and fan-out,
// keep-alive, camera add and remove, and the end of the service.
#define LOG_TAG "zstreamingservice"

#include "service/ZStreamingService.h"

#include <algorithm>
#include <cstring>

#include <cutils/properties.h>
#include <log/log.h>

#include "link/command_frame.h"
#include "service/command_json.h"

namespace android::zstreaming {

using ::android::binder::Status;
using ::zep::zstreaming::IZStreamingCallback;

namespace {

// Turns each binder call into a command frame on the camera link and blocks the caller until the
// reply arrives or the wait runs out. Replies come in through processResult on the link's side,
// which matches them by command id to slots, one per request, and wakes the waiting callers. AI
// data and frames take another path and fan out to the registered listeners. mLifeLock keeps the
// link alive during requests, mReplyLock guards slots and reply fields, mSendLock the send buffer,
// and mListenerMutex the listeners.
constexpr char kUsbStatus[] = "sys.zep.usb.status";
constexpr char kSubscribeStatus[] = "zep.camera.subscribe_status";
constexpr int kKeepAliveCmd = 254;

// Only the first character counts, and a property that is not set reads as absent.
bool isCameraPresentProperty() {
    char value[PROPERTY_VALUE_MAX] = {};
    property_get(kUsbStatus, value, "0");
    ALOGE("ZStreamingService getCamerastatus status = %s", value);
    return value[0] == '1';
}

// The call's result from the reply that woke it.
bool succeeded(const RequestRow& row, int32_t cmd, int32_t param, int32_t rval) {
    // A reply to another command is never a success, whatever its values.
    if (cmd != row.cmdId) return false;
    switch (row.rule) {
        case ResultRule::kTrueWhenParamIsOne: return param == 1 && rval == 0;
        case ResultRule::kTrueWhenOk:
        case ResultRule::kParamWhenOk: return rval == 0;
        // The text itself is the answer, so `rval` is not looked at.
        case ResultRule::kReplyText: return true;
    }
    return false;
}

// The overloads are chosen by the result type of the binder call, which lets request() serve bool,
// number and text getters alike.
void setResult(bool* out, bool success, int32_t, const std::string&) {
    *out = success;
}
// A failure gives 0, which the caller cannot tell from a reply whose parameter is 0.
void setResult(int32_t* out, bool success, int32_t param, const std::string&) {
    *out = success ? param : 0;
}
// A text getter gives the text kept for it in every case, empty without a reply of its own.
void setResult(std::string* out, bool, int32_t, const std::string& text) {
    *out = text;
}

}  // namespace

// Passes the data straight on to the service that owns this client; mService must outlive it,
// which holds because destroy() deletes the client.
int ZStreamingService::ZStreamingClient::processAiJson(uint8_t* data, int len) {
    mService->processAiJson(data, len);
    return 0;
}

int ZStreamingService::ZStreamingClient::processAiProtobuf(uint8_t* data, int len) {
    mService->processAiProtobuf(data, len);
    return 0;
}

int ZStreamingService::ZStreamingClient::processFrame(int count, int param, uint8_t* data, int len) {
    mService->processFrame(count, param, data, len);
    return 0;
}

ZStreamingService::ZStreamingService() : ZStreamingService(Seams{}) {}

ZStreamingService::ZStreamingService(Seams seams) : mSeams(std::move(seams)) {
    ALOGI("ZStreamingService START");
    ALOGI("ZStreaming now setting to false");
    property_set(kSubscribeStatus, "false");
    // Made first, because the link, the timer and the USB watcher below are all given this
    // pointer.
    mZStreamingClient = new ZStreamingClient(this);
    mSocketClient = new SocketClient(mZStreamingClient, mSeams.link);
    mSocketTimer = new TimerUtil("SocketTimer", mZStreamingClient, mSeams.keepAliveClock);
    // Moves the detector out of mSeams, so it must not be used from there afterwards.
    mUsbEventInterrupt = new USBEventInterrupt(mZStreamingClient, std::move(mSeams.detector));
}

ZStreamingService::~ZStreamingService() {
    destroy();
}

IZStreamingClient* ZStreamingService::sink() {
    return mZStreamingClient;
}

// Ends the service once; the destructor calls it again without effect after an explicit call. The
// exclusive lock waits for requests under way, which hold it shared through their reply wait, and
// later ones find mDestroyed set.
void ZStreamingService::destroy() {
    std::unique_lock<std::shared_mutex> life(mLifeLock);
    if (mDestroyed) return;
    mDestroyed = true;
    // The timer and the USB watcher go before the link, and the client goes last, since all three
    // were given a pointer to it.
    delete mSocketTimer;
    mSocketTimer = nullptr;
    delete mUsbEventInterrupt;
    mUsbEventInterrupt = nullptr;
    if (mSocketClient->connectState() != SocketClient::kDisconnected) mSocketClient->uninit();
    delete mSocketClient;  // ends a read loop that still runs, parked or reconnecting
    mSocketClient = nullptr;
    delete mZStreamingClient;
    mZStreamingClient = nullptr;
    {
        std::lock_guard<std::mutex> lock(mListenerMutex);
        mListeners.clear();
    }
    property_set(kSubscribeStatus, "false");
}

// Decides whether a request may be sent. The camera must be present and the link not in the middle
// of connecting; a disconnected link is connected here through init(), so a request may itself
// bring up the link.
bool ZStreamingService::continueProcess() {
    if (!isCameraPresentProperty()) {
        ALOGE("ZStreamingService::continueProcess camera do not exit");
        return false;
    }
    if (mSocketClient->connectState() == SocketClient::kConnecting) {
        ALOGE("ZStreamingService::continueProcess CONNECTTING return");
        return false;
    }
    if (mSocketClient->connectState() == SocketClient::kDisconnected && !mSocketClient->init()) {
        ALOGE("ZStreamingService::continueProcess DISCONNECT return");
        return false;
    }
    return true;
}

bool ZStreamingService::wantsKeepAlive() {
    // A function set in the seams replaces the USB watcher's answer altogether.
    if (mSeams.keepAlive) return mSeams.keepAlive();
    return mUsbEventInterrupt != nullptr && mUsbEventInterrupt->isKeepAlive();
}

// Runs for each request that gets past continueProcess and for each setCallback, so start() can be
// called repeatedly.
void ZStreamingService::startKeepAlive() {
    if (wantsKeepAlive()) mSocketTimer->start(kKeepAliveIntervalMs);
}

void ZStreamingService::clearReplyStore() {
    std::lock_guard<std::mutex> lock(mReplyLock);
    memset(mReplyStore, 0, sizeof mReplyStore);
}

template <typename Out, typename... In>
Status ZStreamingService::request(Request id, Out* out, const In&... in) {
    const RequestRow& row = kRequests[id];
    *out = Out();
    // Held until the reply is in or the wait ends, so destroy() cannot delete the link underneath
    // this request.
    std::shared_lock<std::shared_mutex> life(mLifeLock);
    if (row.rule == ResultRule::kReplyText) clearReplyStore();
    std::string text;
    std::string refusal;
    // The text is built before the link is touched, so a refused command neither connects nor
    // starts the keep-alive. The caller gets the default set above: false, 0 or an empty text.
    if (!commandText(row, sizeof mSendBuffer, &text, &refusal, in...)) {
        ALOGE("ZStreamingService::%s refused, nothing sent: %s", row.name, refusal.c_str());
        return Status::ok();
    }
    if (mDestroyed || !continueProcess()) {
        ALOGE("ZStreamingService::%s failed", row.name);
        return Status::ok();
    }
    startKeepAlive();
    Reply reply;
    int retWait = 0;
    // False means the same request is already waiting; the result keeps its default.
    if (!exchange(row, text, &reply, &retWait)) return Status::ok();
    // Whether a reply was recorded decides, not the wait's result, which only goes to the log.
    bool success = reply.answered && succeeded(row, reply.cmd, reply.param, reply.rval);
    setResult(out, success, reply.param, reply.text);
    if (!success) logNoSuccess(row, retWait, reply);
    return Status::ok();
}

// Sends one command and waits for its reply. Each request has one slot, so a second call of the
// same request is refused rather than queued, while different requests can wait side by side.
bool ZStreamingService::exchange(const RequestRow& row, const std::string& text, Reply* reply, int* retWait) {
    // The id is the row's place in the table, so `row` must refer to an element of kRequests and
    // not to a copy.
    const Request id = Request(&row - kRequests);
    SignalUtil* signal = nullptr;
    {
        std::lock_guard<std::mutex> lock(mReplyLock);
        mCmd = mParam = mRetVal = -1;
        Slot& slot = mSlots[id];
        if (slot.signal != nullptr) {
            ALOGE("%s nullptr != %s(last processing)", row.logName, row.slot);
            return false;
        }
        slot = Slot();
        // The signal is in its slot before the frame leaves, so even an immediate reply finds
        // someone to wake.
        slot.signal = signal = new SignalUtil();
    }
    {
        // The frame is handed to the link, which copies it, before another request builds one.
        std::lock_guard<std::mutex> lock(mSendLock);
        int length = buildCommandFrame(text.data(), text.size(), mSendBuffer, sizeof mSendBuffer);
        if (row.sendLog == SendLog::kDebugProcess) ALOGD("ZStreamingService::%s process", row.name);
        if (row.sendLog == SendLog::kInfoText) ALOGI("ZStreamingService::%s  %s", row.name, text.c_str());
        mSocketClient->process(uint32_t(row.cmdId), mSendBuffer, length);
    }
    // Runs with neither mReplyLock nor mSendLock held, so the hook may deliver a reply through
    // processResult without a deadlock.
    if (mSeams.beforeReplyWait) mSeams.beforeReplyWait(row.cmdId);
    *retWait = signal->wait(kReplyWaitMs);
    {
        // A reply that lands after the wait ran out but before this lock is still taken.
        std::lock_guard<std::mutex> lock(mReplyLock);
        Slot& slot = mSlots[id];
        reply->answered = slot.answered;
        reply->cmd = slot.cmd;
        reply->param = slot.param;
        reply->rval = slot.rval;
        reply->text = slot.text;
        // Empties the slot, so that wake() no longer finds the signal and the same request can be
        // sent again.
        slot = Slot();
    }
    // Nobody can still be using the signal: wake() runs under mReplyLock, and the slot was cleared
    // under that same lock.
    delete signal;
    return true;
}

void ZStreamingService::logNoSuccess(const RequestRow& row, int retWait, const Reply& reply) {
    switch (row.noSuccess) {
        case NoSuccessLog::kParamAndRetVal:
            ALOGD("%s retWait:%d, mCmd:%d, mParam:%d, mRetVal:%d", row.logName, retWait, reply.cmd, reply.param,
                  reply.rval);
            break;
        case NoSuccessLog::kRetVal:
            ALOGD("%s retWait:%d, mCmd:%d, mRetVal:%d", row.logName, retWait, reply.cmd, reply.rval);
            break;
        case NoSuccessLog::kNone:
            break;
    }
}

// The caller must hold mReplyLock. The reply is copied into the slot because the next one
// overwrites the shared fields, perhaps before the waiter runs. Without a signal nobody waits, and
// the reply is dropped for this request.
void ZStreamingService::wake(Slot& slot) {
    if (slot.signal == nullptr) return;
    slot.answered = true;
    slot.cmd = mCmd;
    slot.param = mParam;
    slot.rval = mRetVal;
    // Copies up to the first NUL; processResult leaves the store empty unless it kept a text for
    // this reply.
    slot.text = mReplyStore;
    slot.signal->signal();
}

// Takes one reply from the link, parses its command, parameter and result, and wakes each waiting
// request with that command id. The whole pass runs under mReplyLock, so no slot can appear or
// vanish halfway.
int ZStreamingService::processResult(uint8_t* text, int len) {
    if (text == nullptr) {
        ALOGE("ZStreamingService::processResult nullptr = data");
        return -1;
    }
    std::lock_guard<std::mutex> lock(mReplyLock);
    memset(mReplyStore, 0, sizeof mReplyStore);
    mCmd = mParam = mRetVal = -1;
    parseCmdParamFromJson(reinterpret_cast<const char*>(text), len, &mCmd, &mParam, &mRetVal);
    // A keep-alive answer has no waiting request and ends here.
    if (mCmd == kKeepAliveCmd) return 0;
    ALOGD("ZStreamingService::processResult mCmd = %d, mParam = %d, mRetVal = %d", mCmd, mParam, mRetVal);
    ALOGE("ZStreamingService::processResult len = %d, %s", len, reinterpret_cast<const char*>(text));
    int position = 0;  // first or second request of the reply's command
    // Goes from the last row to the first, so where two requests share a command id, the one
    // further down the table comes first and is the only one that can have the text stored.
    for (int id = kRequestCount - 1; id >= 0; --id) {
        const RequestRow& row = kRequests[id];
        if (row.cmdId != mCmd) continue;
        Slot& slot = mSlots[id];
        if (position++ == 0) {
            if (row.rule == ResultRule::kReplyText && slot.signal != nullptr && len > 0) {
                // At most one byte less than the store is copied, so the final zero from the
                // memset above still ends the text. The check of `len` keeps a negative length
                // from becoming a huge size.
                memcpy(mReplyStore, text, std::min(size_t(len), sizeof mReplyStore - 1));
            }
        } else if (slot.signal != nullptr) {
            ALOGD("ZStreamingService::processResult  signal");
        }
        // The reply names only its command, so every request waiting on that id is woken with the
        // same values.
        wake(slot);
    }
    return 0;
}

// Sends a keep-alive command without waiting for the answer. Gives 1 when a frame was handed to
// the link and 0 when there is no connection; unlike a request, it does not try to connect.
int ZStreamingService::checkAlive() {
    {
        std::lock_guard<std::mutex> lock(mReplyLock);
        mCmd = mParam = mRetVal = -1;
    }
    if (mSocketClient == nullptr || mSocketClient->connectState() != SocketClient::kConnected) {
        ALOGE("mSocketClient is null or not connect");
        return 0;
    }
    char text[50];
    int textLength = formatPlainCommand(kKeepAliveCmd, 1, text, sizeof text);
    // Uses a frame buffer of its own, so it needs no mSendLock and cannot disturb a request's
    // frame in mSendBuffer.
    int length = buildCommandFrame(text, size_t(textLength), mKeepAliveFrame, sizeof mKeepAliveFrame);
    mSocketClient->process(kKeepAliveCmd, mKeepAliveFrame, length);
    return 1;
}

void ZStreamingService::processCameraAdd() {
    if (mSocketClient == nullptr) {
        ALOGE("ZStreamingService::processCameraAdd mSocketClient is null");
        return;
    }
    if (!isCameraPresentProperty()) {
        ALOGE("ZStreamingService set sys.zep.usb.status 1");
        // continueProcess reads this property, so requests are let through from here on.
        property_set(kUsbStatus, "1");
    } else {
        ALOGD("ZStreamingService::processCameraAdd cameraExist");
    }
    // Also when the property was already "1" (left by an earlier run of the service).
    mSocketClient->setCameraPresent(true);
    ALOGD("SocketClient mSignalAddCamera cameraExit=%d", 1);
    ALOGD("SocketClient mSignalAddCamera signal");
    // Signalled last, so whoever wakes finds the camera already marked present.
    mSocketClient->signalAddCamera()->signal();
}

// Marks the camera absent, which makes continueProcess refuse later requests. It neither closes
// the link nor signals anyone.
void ZStreamingService::processCameraRemove() {
    if (mSocketClient == nullptr) {
        ALOGE("ZStreamingService::processCameraRemove mSocketClient is null");
        return;
    }
    if (isCameraPresentProperty()) {
        ALOGE("ZStreamingService set sys.zep.usb.status 0");
        property_set(kUsbStatus, "0");
    } else {
        ALOGD("ZStreamingService::processCameraRemove not cameraExist");
    }
    mSocketClient->setCameraPresent(false);
    ALOGD("SocketClient mSignalAddCamera cameraExit=%d", 0);
}

// Listeners.

Status ZStreamingService::setCallback(const sp<IZStreamingCallback>& cb, bool* _aidl_return) {
    ALOGD("ZStreamingService::setCallback");
    *_aidl_return = false;
    if (cb.get() == nullptr) {
        ALOGE("ZStreamingService::setCallback nullptr == cb.get() err");
        return Status::ok();
    }
    // Keeps destroy() from clearing the list between the check of mDestroyed and the insertion, so
    // no listener is left behind in an ended service.
    std::shared_lock<std::shared_mutex> life(mLifeLock);
    if (mDestroyed) return Status::ok();
    startKeepAlive();
    insertListener(cb);
    *_aidl_return = true;
    return Status::ok();
}

// Gives true for any callback that is not null, even one that was never registered.
Status ZStreamingService::removeCallback(const sp<IZStreamingCallback>& cb, bool* _aidl_return) {
    ALOGD("ZStreamingService::removeCallback");
    *_aidl_return = false;
    if (cb.get() == nullptr) {
        ALOGE("ZStreamingService::removeCallback nullptr == cb.get() err");
        return Status::ok();
    }
    removeListener(cb);
    *_aidl_return = true;
    return Status::ok();
}

// The caller must hold mListenerMutex, also while it uses the iterator. Binders are compared
// rather than interface pointers, because one client can arrive wrapped in different proxy
// objects.
std::vector<sp<IZStreamingCallback>>::iterator ZStreamingService::findListener(const sp<IZStreamingCallback>& cb) {
    const sp<IBinder> binder = IInterface::asBinder(cb);
    return std::find_if(mListeners.begin(), mListeners.end(),
                        [&](const sp<IZStreamingCallback>& entry) { return IInterface::asBinder(entry) == binder; });
}

void ZStreamingService::insertListener(const sp<IZStreamingCallback>& cb) {
    {
        std::lock_guard<std::mutex> lock(mListenerMutex);
        auto same = findListener(cb);
        if (same != mListeners.end()) {
            ALOGD("ZStreamingService::insertListener already exist, remove");
            // The old entry makes way for the new one, so a client that registers twice still gets
            // each item once. With A and B listed, adding A again leaves B, A.
            mListeners.erase(same);
        }
        mListeners.push_back(cb);
        ALOGD("ZStreamingService::insertListener size = %d ", int(mListeners.size()));
    }
    property_set(kSubscribeStatus, "true");
}

void ZStreamingService::removeListener(const sp<IZStreamingCallback>& cb) {
    bool none;
    {
        std::lock_guard<std::mutex> lock(mListenerMutex);
        auto same = findListener(cb);
        if (same != mListeners.end()) {
            ALOGD("ZStreamingService::removeListener erase");
            mListeners.erase(same);
        }
        ALOGD("ZStreamingService::removeListener size = %d ", int(mListeners.size()));
        // Worked out under the lock, as the list may change once it is released.
        none = mListeners.empty();
    }
    if (none) property_set(kSubscribeStatus, "false");
}

int ZStreamingService::getCallbackSize() {
    std::lock_guard<std::mutex> lock(mListenerMutex);
    return int(mListeners.size());
}

// Calls the listeners in list order with mListenerMutex held, so none can be removed during
// delivery. The mutex is not recursive: `deliver` must not register or remove a listener on the
// same thread.
void ZStreamingService::fanOut(const std::function<void(IZStreamingCallback&)>& deliver) {
    std::lock_guard<std::mutex> lock(mListenerMutex);
    for (const sp<IZStreamingCallback>& listener : mListeners) deliver(*listener);
}

int ZStreamingService::processAiJson(uint8_t* data, int len) {
    const char* text = reinterpret_cast<const char*>(data);
    // The data need not end in a NUL, since the search stops at `len`. Six bytes holding "{}", a
    // NUL and three more give "{}"; a negative length counts as 0 and gives an empty text.
    const std::string upToNul(text, strnlen(text, size_t(std::max(len, 0))));
    fanOut([&](IZStreamingCallback& listener) { listener.onAiData(upToNul); });
    return 0;
}

int ZStreamingService::processAiProtobuf(uint8_t* data, int len) {
    // Binary data keeps its zero bytes, unlike the JSON text. One copy is made before the lock is
    // taken and serves all listeners.
    const std::vector<uint8_t> bytes(data, data + std::max(len, 0));
    fanOut([&](IZStreamingCallback& listener) { listener.onProtoBuf(bytes); });
    return 0;
}

int ZStreamingService::processFrame(int count, int param, uint8_t* data, int len) {
    const std::vector<uint8_t> bytes(data, data + std::max(len, 0));
    fanOut([&](IZStreamingCallback& listener) { listener.onFrame(count, param, bytes); });
    return 0;
}

// The requests: each one line of the table.

Status ZStreamingService::setZoomSwitch(bool on, bool* _aidl_return) {
    ALOGD("ZStreamingService::setZoomSwitch");
    // The type of _aidl_return selects the setResult overload, so it has to suit the row's result
    // rule.
    return request(kRequest_setZoomSwitch, _aidl_return, on);
}

Status ZStreamingService::getZoomSwitch(bool* _aidl_return) {
    ALOGD("ZStreamingService::getZoomSwitch");
    return request(kRequest_getZoomSwitch, _aidl_return);
}

Status ZStreamingService::getAiAlgoList(int32_t* _aidl_return) {
    ALOGD("ZStreamingService::getAiAlgoList");
    // A result of 0 can also mean that the command was refused, not sent or not answered.
    return request(kRequest_getAiAlgoList, _aidl_return);
}

Status ZStreamingService::setAiSubscribeType(int32_t type, bool* _aidl_return) {
    ALOGD("ZStreamingService::setAiSubscribeType type:%d", type);
    return request(kRequest_setAiSubscribeType, _aidl_return, type);
}

Status ZStreamingService::getAiSubscribeStatus(int32_t* _aidl_return) {
    ALOGD("ZStreamingService::getAiSubscribeStatus");
    return request(kRequest_getAiSubscribeStatus, _aidl_return);
}

Status ZStreamingService::setAiProperty(const std::string& param, bool* _aidl_return) {
    ALOGD("ZStreamingService::setAiProperty param = %s", param.c_str());
    return request(kRequest_setAiProperty, _aidl_return, param);
}

Status ZStreamingService::getAiProperty(const std::string& param, std::string* _aidl_return) {
    ALOGD("ZStreamingService::getAiProperty is %s", param.c_str());
    // An empty text is the answer when no reply came, as the binder status is ok either way.
    return request(kRequest_getAiProperty, _aidl_return, param);
}

Status ZStreamingService::setAiSubscribe(int32_t param, const std::string& option, bool* _aidl_return) {
    ALOGD("ZStreamingService::setAiSubscribe param = %d, option = %s", param, option.c_str());
    // The arguments after the result go to commandText in this order, so they must match what the
    // table row expects.
    return request(kRequest_setAiSubscribe, _aidl_return, param, option);
}

Status ZStreamingService::getAiSubscribe(std::string* _aidl_return) {
    ALOGD("ZStreamingService::getAiSubscribe");
    return request(kRequest_getAiSubscribe, _aidl_return);
}

Status ZStreamingService::grabFrame(int32_t format, const std::string& resolution, bool* _aidl_return) {
    ALOGD("ZStreamingService::grabFrame format:%d, resolution:%s", format, resolution.c_str());
    return request(kRequest_grabFrame, _aidl_return, format, resolution);
}

Status ZStreamingService::sendDoa(const std::string& data, bool* _aidl_return) {
    ALOGD("ZStreamingService::sendDoa data:%s", data.c_str());
    return request(kRequest_sendDoa, _aidl_return, data);
}

Status ZStreamingService::setAutoFraming(int32_t param, bool* _aidl_return) {
    ALOGD("ZStreamingService::setAutoFraming param:%d", param);
    return request(kRequest_setAutoFraming, _aidl_return, param);
}

Status ZStreamingService::getAutoFraming(bool* _aidl_return) {
    ALOGD("ZStreamingService::getAutoFraming");
    return request(kRequest_getAutoFraming, _aidl_return);
}

Status ZStreamingService::setZoomMode(int32_t param, int32_t mode, bool* _aidl_return) {
    ALOGD("ZStreamingService::setZoomMode");
    return request(kRequest_setZoomMode, _aidl_return, param, mode);
}

Status ZStreamingService::getZoomMode(std::string* _aidl_return) {
    ALOGD("ZStreamingService::getZoomMode");
    return request(kRequest_getZoomMode, _aidl_return);
}

}  // namespace android::zstreaming
