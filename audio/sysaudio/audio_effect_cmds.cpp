// The effect and keep-alive track commands: 0x2003, 0x2004, and 0x2005..0x200f, which all create
// the effect that in[0] names.
#define LOG_TAG "SysAudioBridge"

#include "audio_effect.h"

int32_t droidCreateAudioTrackBeforeCreateAudioEffect(AUDIO_CMD_PARAMS) {
    SYSAUDIO_LOGD("enter");
    return createAudioTrack();
}

int32_t droidReleaseAudioTrackAfterCreateAudioEffect(AUDIO_CMD_PARAMS) {
    SYSAUDIO_LOGD("enter");
    return releaseAudioTrack();
}

int32_t droidCreateAudioEffect(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 1);
    // Compared as sent: 0xFFFFFFFF is no index either.
    if (in[0] >= AUDIO_EFFECT_INDEX_MAX) {
        SYSAUDIO_LOGE("illegal parameter audio_effect_index = %d", static_cast<int32_t>(in[0]));
        return -1;
    }
    return createAudioEffect(static_cast<AUDIO_EFFECT_INDEX_E>(in[0]));
}
