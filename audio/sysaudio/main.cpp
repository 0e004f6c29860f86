// SysAudioBridge: the TV's system audio service. It waits for the audio server and the vendor
// audio bridge, registers its command dispatcher with the bridge and then only serves: commands
// arrive from the bridge, the audio system's callbacks on the binder thread pool that the main
// thread joins.
#define LOG_TAG "droidaudio_sys"

#include <signal.h>
#include <unistd.h>

#include <DroidVndAudioServerHidl.h>
#include <binder/IPCThreadState.h>
#include <log/log.h>
#include <media/AudioSystem.h>
#include <media/IAudioFlinger.h>
#include <media/IAudioPolicyService.h>

#include "SysAudioBridge.h"

namespace {

constexpr useconds_t kRetryUs = 200 * 1000;

// Asks `get` until it answers, logging each miss and waiting between tries.
template <typename Get>
auto waitFor(Get get, const char* name) {
    auto reference = get();
    while (reference == nullptr) {
        ALOGD("[%s:%d] try again get %s", "main", __LINE__, name);
        usleep(kRetryUs);
        reference = get();
    }
    return reference;
}

}  // namespace

int main() {
    ALOGD("[%s:%d] enter", __FUNCTION__, __LINE__);
    android::sp<android::IAudioFlinger> flinger =
            waitFor(android::AudioSystem::get_audio_flinger, "IAudioFlinger");
    ALOGD("[%s:%d] get IAudioFlinger successfully", __FUNCTION__, __LINE__);
    android::sp<android::IAudioPolicyService> policy =
            waitFor(android::AudioSystem::get_audio_policy_service, "IAudioPolicyService");
    ALOGD("[%s:%d] get IAudioPolicyService successfully", __FUNCTION__, __LINE__);
    android::sp<DroidVndAudioServerHidl> bridge =
            waitFor(DroidVndAudioServerHidl::get_droid_audio_service, "DroidVndAudioServerHidl");
    ALOGD("[%s:%d] get DroidVndAudioServerHidl successfully, setCallback", __FUNCTION__, __LINE__);
    bridge->setCallback(dispatchCmd);

    startSignalThread();
    signal(SIGUSR1, signalHandler);
    signal(SIGUSR2, signalHandler);

    android::IPCThreadState::self()->joinThreadPool(true);
    flinger.clear();
    policy.clear();
    bridge.clear();
    return 0;
}
