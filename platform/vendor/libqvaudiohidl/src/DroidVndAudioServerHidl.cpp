// libqvaudiohidl: takes the bridge and hands it the service's handler. Messages come in on the
// process's binder thread pool, which the library starts.
#define LOG_TAG "libqvaudiohidl"

#include <DroidVndAudioServerHidl.h>

#include <hidl/HidlTransportSupport.h>
#include <hwbinder/ProcessState.h>
#include <log/log.h>
#include <vendor/quorvel/hardware/droidvndaudio/1.0/IDroidVndAudio.h>

using namespace vendor::quorvel::hardware::droidvndaudio::V1_0;

namespace {

// The handler as the bridge reaches it.
class HandlerCallback : public IDroidVndAudioCallback {
  public:
    explicit HandlerCallback(DroidVndAudioServerHidl::AudioCmdFunc handler) : mHandler(handler) {}

    // Runs on a binder thread, possibly several at once. Each call has its own result, so the
    // handler starts with empty out lists and calls share nothing here but the function pointer.
    CommandResult onCommand(std::vector<uint32_t>& in, std::vector<std::string>& inStr) override {
        CommandResult result;
        result.ret = mHandler(in, inStr, result.out, result.outStr);
        return result;
    }

  private:
    // Set once and const, so concurrent calls can read it without a lock.
    const DroidVndAudioServerHidl::AudioCmdFunc mHandler;
};

}  // namespace

android::sp<DroidVndAudioServerHidl> DroidVndAudioServerHidl::get_droid_audio_service() {
    std::unique_ptr<DroidVndAudioServerClient> client = DroidVndAudioServerClient::connect();
    if (client == nullptr) return nullptr;
    return android::sp<DroidVndAudioServerHidl>::make(std::move(client));
}

DroidVndAudioServerHidl::DroidVndAudioServerHidl(std::unique_ptr<DroidVndAudioServerClient> client)
    : mClient(std::move(client)) {}

// Defined here because the public header only forward-declares the client, and unique_ptr needs
// the complete type to delete it.
DroidVndAudioServerHidl::~DroidVndAudioServerHidl() = default;

int32_t DroidVndAudioServerHidl::setCallback(AudioCmdFunc handler) {
    if (handler == nullptr) return android::BAD_VALUE;
    // The threads start before the bridge gets the handler, because a message may arrive as soon
    // as it is registered.
    android::hardware::ProcessState::self()->startThreadPool();
    int32_t status = android::OK;
    // err says whether the bridge answered at all; status is its answer and counts only when err
    // is OK.
    android::status_t err = mClient->setCallback(android::sp<HandlerCallback>::make(handler), &status);
    if (err != android::OK) {
        ALOGE("setCallback: the bridge did not answer (%d)", err);
        return err;
    }
    if (status != android::OK) ALOGE("setCallback: the bridge refused the handler (%d)", status);
    return status;
}
