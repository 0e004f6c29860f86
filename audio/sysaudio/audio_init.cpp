// The start-up commands: 0x1001 prepares the routing state once, 0x1002 frees the port list.
#define LOG_TAG "SysAudioBridge"

#include <media/AudioSystem.h>

#include "SysAudioBridge.h"
#include "audio_fade.h"
#include "audio_routing.h"

// Turned on by the first 0x1001 once the port list and port configuration are prepared; from then
// on the command logs and returns 0.
bool gIsDroidAudioInit = false;

int32_t droidAudioInit(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 1);
    SYSAUDIO_LOGD("alsa_card_index = %d", static_cast<int32_t>(in[0]));
    if (gIsDroidAudioInit) {
        SYSAUDIO_LOGD("droid audio has been inited");
        return 0;
    }
    android::AudioSystem::addErrorCallback(audioSystemErrorCallback);
    {
        // The inner block frees the routing lock before the fade lock is taken below, so the two
        // are never held together here.
        std::lock_guard<std::mutex> lock(gAudioRoutingLock);
        const int ports = updateAudioPortList();
        SYSAUDIO_LOGD("updateAudioPortList, ret = %d", ports);
        initAudioPortConfigInfo();
    }
    gIsDroidAudioInit = true;
    std::lock_guard<std::mutex> lock(gAedMasterVolumeFade.lock);
    gAedMasterVolumeFade.is_fade_inited = false;
    gAedMasterVolumeFade.is_system_mute = false;
    return 0;
}

int32_t droidAudioDeInit(AUDIO_CMD_PARAMS) {
    SYSAUDIO_LOGD("enter");
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    gAudioPorts.clear();
    gAudioPorts.shrink_to_fit();
    // The count must drop with the list under the same lock, because portListCopy copies that many
    // entries from its start.
    gNumPorts = 0;
    return 0;
}
