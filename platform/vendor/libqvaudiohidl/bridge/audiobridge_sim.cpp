// audiobridge_sim: the vendor audio bridge service, IDroidVndAudioServer "default". Senders send
// audio command messages; the bridge hands each to the one registered handler on the thread that
// serves the sender, serialising nothing, and passes ret, out and outStr back. Without a handler a
// sender gets NO_INIT.
//   audiobridge_sim [--delay-ms N]    N: wait this long before registering (a late start)
#define LOG_TAG "audiobridge_sim"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>
#include <hidl/ServiceManagement.h>
#include <log/log.h>
#include <vendor/quorvel/hardware/droidvndaudio/1.0/IDroidVndAudio.h>

using namespace vendor::quorvel::hardware::droidvndaudio::V1_0;
using ::android::hardware::IBinder;

namespace {

constexpr int kManagerWaitMs = 10000;

class Bridge : public IDroidVndAudioServer, public IBinder::DeathRecipient {
  public:
    int32_t setCallback(const sp<IBinder>& callback) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mHandler != nullptr) mHandler->unlinkToDeath(this);
        mHandler = callback;
        if (callback != nullptr && callback->linkToDeath(this) != ::android::OK) {
            ALOGE("the handler died while it registered");
            mHandler = nullptr;
            return ::android::DEAD_OBJECT;
        }
        ALOGI("%s", callback != nullptr ? "handler registered" : "handler cleared");
        return ::android::OK;
    }

    status_t sendCommand(const std::vector<uint32_t>& in, const std::vector<std::string>& inStr,
                         CommandResult* result) override {
        sp<IBinder> handler;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            handler = mHandler;
        }
        if (handler == nullptr) {
            ALOGW("command %#x: no handler is registered", in.empty() ? 0u : in[0]);
            return ::android::NO_INIT;
        }
        status_t err = callOnCommand(handler, in, inStr, result);
        if (err != ::android::OK) {
            ALOGE("command %#x: the handler did not answer (%d)", in.empty() ? 0u : in[0], err);
            return ::android::DEAD_OBJECT;
        }
        return ::android::OK;
    }

    void binderDied(const ::android::wp<IBinder>& who) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (who == mHandler) {
            mHandler = nullptr;
            ALOGW("the handler died");
        }
    }

  private:
    std::mutex mMutex;
    sp<IBinder> mHandler;
};

}  // namespace

int main(int argc, char** argv) {
    long delayMs = 0;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (std::strcmp(argv[i], "--delay-ms") == 0 && i + 1 < argc &&
            (delayMs = std::strtol(argv[++i], &end, 10)) >= 0 && *end == '\0') {
            continue;
        }
        fprintf(stderr, "usage: audiobridge_sim [--delay-ms N]\n");
        return 2;
    }
    for (int waited = 0; ::android::hardware::defaultServiceManager() == nullptr; waited += 20) {
        if (waited >= kManagerWaitMs) {
            ALOGE("no hardware service manager");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Senders are served side by side; the handler sees them at once.
    ::android::hardware::configureRpcThreadpool(16, true /* callerWillJoin */);
    sp<Bridge> bridge = new Bridge();
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    status_t err = IDroidVndAudioServer::registerAsService(bridge);
    if (err != ::android::OK) {
        ALOGE("cannot register IDroidVndAudioServer/default: %d", err);
        return 1;
    }
    ALOGI("IDroidVndAudioServer/default registered");
    ::android::hardware::joinRpcThreadpool();
    return 1;
}
