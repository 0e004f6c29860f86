// The effect module: the effect table, the slots with their lock, effect creation, the callback
// that empties slots when control is lost or the effect service died, and the keep-alive track.
#define LOG_TAG "DroidSysAudioEffect"

#include "audio_effect.h"

#include <unistd.h>

#include <vector>

#include <android/content/AttributionSourceState.h>
#include <media/AudioDeviceTypeAddr.h>
#include <utils/String8.h>

using android::AudioEffect;
using android::AudioTrack;
using android::OK;
using android::sp;
using android::status_t;
using android::String16;
using android::String8;

// The values shared by the rows: priority 0, the output mix session, no particular output, and no
// probing.
#define AUDIO_EFFECT_ROW(index, name, type, uuid) \
    {index, String16(name), type, uuid, 0, AUDIO_SESSION_OUTPUT_MIX, AUDIO_IO_HANDLE_NONE, false}

// A row's index must equal its position: createAudioEffect picks row and slot by position, while
// effectCallback finds the slot through the row's index field. The address of a row is handed to
// the platform as callback data, so the rows must outlive the effects.
const AudioEffectInfo gAudioEffectInfo[AUDIO_EFFECT_INDEX_MAX] = {
    AUDIO_EFFECT_ROW(0, u"Balance", "7cb34dc0-242e-11e6-bb63-0002a5d5c51b", "6f33b3a0-578e-11e5-892f-0002a5d5c51b"),
    AUDIO_EFFECT_ROW(1, u"Avl", "4a959f5c-e33a-4df2-8c3f-3066f9275edf", "08246a2a-b2d3-4621-b804-42c9b478eb9d"),
    AUDIO_EFFECT_ROW(2, u"Hpeq", "ce2c14af-84df-4c36-acf5-87e428ed05fc", "049754aa-c4cf-439f-897e-37dd0c381120"),
    AUDIO_EFFECT_ROW(3, u"TrebleBass", "7e282240-242e-11e6-bb63-0002a5d5c51b", "ec7178ec-e5e1-4432-a3f4-4657e6795210"),
    AUDIO_EFFECT_ROW(4, u"True Surround HD", "1424f5a0-2457-11e6-9fe0-0002a5d5c51b",
                     "ec7178ec-e5e1-4432-a3f4-4657e6795210"),
    AUDIO_EFFECT_ROW(5, u"VirtualX", "5112a99e-b8b9-4c5e-91fd-a804d29c36b2", "61821587-ce3c-4aac-9122-86d874ea1fb1"),
    AUDIO_EFFECT_ROW(6, u"DPE", "f70bcbf4-7457-11ec-b4f0-020017000b7b", "3f16eef0-7459-11ec-9272-020017000b7b"),
    AUDIO_EFFECT_ROW(7, u"Dap", "34033483-c5e9-4ff6-8b6b-0002a5d5c51b", "86cafba6-3ff3-485d-b8df-0de96b34b272"),
    AUDIO_EFFECT_ROW(8, u"DBX", "a41cedc0-578e-11e5-9cb0-0002a5d5c51b", "07210842-7432-4624-8b97-35ac8782efa3"),
    AUDIO_EFFECT_ROW(9, u"QVLPEQ", "c70c903c-f239-6be4-5365-231c3feb135c", "2484df0d-4586-8a71-7c92-74b6543df8e6"),
    AUDIO_EFFECT_ROW(10, u"HearAid", "b03b05af-6ac4-4832-7670-01f01aa7d147", "423095c3-e160-e4e3-fdf5-6daf5064a65c"),
};

#undef AUDIO_EFFECT_ROW

std::mutex gAudioEffectLock;
sp<AudioEffect> gAudioEffects[AUDIO_EFFECT_INDEX_MAX];

namespace {

// Objects taken out of their slots. They stay alive: a command may still hold one, and the
// callback that empties a slot must not destroy the effect it is called for.
std::vector<sp<AudioEffect>> gEmptiedAudioEffects;

// The caller holds gAudioEffectLock. Moving the reference leaves the object's count unchanged, so
// nothing is destroyed here; the object is let go in resetAudioEffects.
void emptySlotLocked(int32_t index) {
    gEmptiedAudioEffects.push_back(std::move(gAudioEffects[index]));
    gAudioEffects[index] = nullptr;
}

}  // namespace

sp<AudioEffect> audioEffectAt(AUDIO_EFFECT_INDEX_E index) {
    // The unsigned comparison also refuses negative indexes: -1 becomes 4294967295.
    if (static_cast<uint32_t>(index) >= AUDIO_EFFECT_INDEX_MAX) return nullptr;
    std::lock_guard<std::mutex> lock(gAudioEffectLock);
    return gAudioEffects[index];
}

// Collects the kept objects and the current slots in one locked step, so that no object can move
// between the two groups unseen. Moving from a slot leaves it null.
void resetAudioEffects() {
    std::vector<sp<AudioEffect>> released;
    {
        std::lock_guard<std::mutex> lock(gAudioEffectLock);
        released.swap(gEmptiedAudioEffects);
        for (sp<AudioEffect>& slot : gAudioEffects) released.push_back(std::move(slot));
    }
    // Destroyed outside the lock: a callback in progress for one of them takes it.
    released.clear();
}

// Creates, enables and stores the effect of one slot. A filled slot counts as success and is left
// as it is. On failure the local reference is dropped and the slot stays empty, so the command can
// be sent again. gAudioEffectLock is not held during set and setEnabled, because effectCallback
// takes it and would block if it were called meanwhile.
int32_t createAudioEffect(AUDIO_EFFECT_INDEX_E index) {
    if (static_cast<uint32_t>(index) >= AUDIO_EFFECT_INDEX_MAX) {
        SYSAUDIO_LOGE("illegal parameter audio_effect_index = %d", static_cast<int32_t>(index));
        return -1;
    }
    const AudioEffectInfo& row = gAudioEffectInfo[index];
    const String8 name(row.name);
    SYSAUDIO_LOGD("index = %d, AudioEffect = %s", static_cast<int32_t>(index), name.c_str());
    if (audioEffectAt(index) != nullptr) {
        SYSAUDIO_LOGI("AudioEffect(%s) has been created", name.c_str());
        return 0;
    }
    android::content::AttributionSourceState attribution;
    attribution.uid = 1000;
    attribution.pid = getpid();
    attribution.packageName = "droidaudio_sys";
    const android::AudioDeviceTypeAddr device(AUDIO_DEVICE_NONE, "");
    auto effect = sp<AudioEffect>::make(attribution);
    // The row travels as the callback's user pointer, which is how effectCallback learns which
    // slot is concerned. The const_cast only satisfies the void* parameter: effectCallback casts
    // it back to const and does not write to it.
    if (effect->set(row.type, row.uuid, row.priority, effectCallback, const_cast<AudioEffectInfo*>(&row),
                    row.session, row.io, device, row.probe) != OK) {
        SYSAUDIO_LOGE("set AudioEffect(%s) parameters failed", name.c_str());
        return -1;
    }
    if (effect->initCheck() != OK) {
        SYSAUDIO_LOGE("init AudioEffect(%s) failed", name.c_str());
        return -1;
    }
    effect->setEnabled(true);
    // The state is read back for the log only; the effect is stored and 0 returned whichever state
    // it shows.
    SYSAUDIO_LOGD("AudioEffect(%d)(%s) is %s", static_cast<int32_t>(index), name.c_str(),
                  effect->getEnabled() ? "enabled" : "disabled");
    std::lock_guard<std::mutex> lock(gAudioEffectLock);
    gAudioEffects[index] = effect;
    return 0;
}

// Called by the platform, possibly on another thread than the commands. A control change empties
// the slot of the effect concerned, while a dead service empties all filled slots, since their
// remote sides are gone together. An emptied slot lets createAudioEffect build a new object. Other
// events are only logged.
void effectCallback(int32_t event, void* user, void* info) {
    const auto* row = static_cast<const AudioEffectInfo*>(user);
    const int32_t index = row != nullptr ? row->index : -1;
    SYSAUDIO_LOGD("event = %d, audio_effect_index = %d", event, index);
    std::lock_guard<std::mutex> lock(gAudioEffectLock);
    if (event == AudioEffect::EVENT_CONTROL_STATUS_CHANGED) {
        SYSAUDIO_LOGI("controlStatusChanged");
        // An index of -1, set when there is no row, becomes a huge unsigned value and is refused
        // here.
        if (static_cast<uint32_t>(index) < AUDIO_EFFECT_INDEX_MAX) {
            SYSAUDIO_LOGI("repeate create AudioEffect, so set AudioEffect object[%d] as null", index);
            emptySlotLocked(index);
        }
    } else if (event == AudioEffect::EVENT_ERROR && info != nullptr &&
               *static_cast<const status_t*>(info) == android::DEAD_OBJECT) {
        for (int32_t i = 0; i < AUDIO_EFFECT_INDEX_MAX; ++i) {
            // Skipping empty slots keeps null references out of the kept list and false reports
            // out of the log.
            if (gAudioEffects[i] == nullptr) continue;
            SYSAUDIO_LOGI("IEffect died, so set AudioEffect object[%d] as null", i);
            emptySlotLocked(i);
        }
    }
}

// The keep-alive track.

sp<AudioTrack> gAudioTrack;

// The object is made once and stays in gAudioTrack even if a later step fails, so the next call
// runs set on the same object. Each step must succeed before the next is tried, and the track is
// started last.
int32_t createAudioTrack() {
    SYSAUDIO_LOGD("enter");
    if (gAudioTrack == nullptr) {
        SYSAUDIO_LOGD("gAudioTrack is nullptr, new it");
        gAudioTrack = sp<AudioTrack>::make();
    }
    audio_attributes_t attributes = {};
    attributes.content_type = AUDIO_CONTENT_TYPE_MUSIC;
    attributes.usage = AUDIO_USAGE_MEDIA;
    attributes.source = AUDIO_SOURCE_DEFAULT;
    attributes.flags = 0;
    // Opens a 48 kHz stereo 16-bit track in a newly allocated session. The frame count of 0 leaves
    // the buffer size to the platform, and there is no callback asking for data.
    status_t status = gAudioTrack->set(AUDIO_STREAM_MUSIC, 48000, AUDIO_FORMAT_PCM_16_BIT, AUDIO_CHANNEL_OUT_STEREO,
                                       0, AUDIO_OUTPUT_FLAG_NONE, nullptr, nullptr, 0, nullptr, false,
                                       AUDIO_SESSION_ALLOCATE, AudioTrack::TRANSFER_DEFAULT, nullptr,
                                       android::content::AttributionSourceState(), &attributes, false, 1.0f,
                                       AUDIO_PORT_HANDLE_NONE);
    if (status != OK) {
        SYSAUDIO_LOGE("AudioTrack::set failed, status = %d", status);
        return -1;
    }
    SYSAUDIO_LOGD("AudioTrack::set success");
    status = gAudioTrack->initCheck();
    if (status != OK) {
        SYSAUDIO_LOGE("AudioTrack::initCheck failed, status = %d", status);
        return -1;
    }
    SYSAUDIO_LOGD("AudioTrack::initCheck success");
    status = gAudioTrack->setVolume(1.0f, 1.0f);
    if (status != OK) {
        SYSAUDIO_LOGE("AudioTrack::setVolume failed, status = %d", status);
        return -1;
    }
    SYSAUDIO_LOGD("AudioTrack::setVolume success");
    // Never written to: a started track keeps the output mix running.
    gAudioTrack->start();
    SYSAUDIO_LOGD("exit");
    return 0;
}

int32_t releaseAudioTrack() {
    SYSAUDIO_LOGD("enter");
    return 0;
}
