// The eleven audio effects of the output mix: their table, the slot of each (the object made for
// it, or nothing), the callback through which the platform empties slots, and the keep-alive
// track that keeps the output mix running. A slot is read, tested and stored only under
// gAudioEffectLock, and only a copy of its reference is used outside it; an object taken out of
// its slot is kept, never destroyed, so that a command holding it still has a valid object.
#pragma once

#include <cstdint>
#include <mutex>

#include <media/AudioEffect.h>
#include <media/AudioTrack.h>
#include <utils/String16.h>

#include "SysAudioBridge.h"

enum AUDIO_EFFECT_INDEX_E : int32_t {
    AUDIO_EFFECT_INDEX_BALANCE = 0,
    AUDIO_EFFECT_INDEX_AVL = 1,
    AUDIO_EFFECT_INDEX_HPEQ = 2,
    AUDIO_EFFECT_INDEX_TREBLE_BASS = 3,
    AUDIO_EFFECT_INDEX_TRUE_SURROUND_HD = 4,
    AUDIO_EFFECT_INDEX_VIRTUALX = 5,
    AUDIO_EFFECT_INDEX_DPE = 6,
    AUDIO_EFFECT_INDEX_DAP = 7,
    AUDIO_EFFECT_INDEX_DBX = 8,
    AUDIO_EFFECT_INDEX_QVLPEQ = 9,
    AUDIO_EFFECT_INDEX_HEARAID = 10,
    AUDIO_EFFECT_INDEX_MAX = 11,
};

struct AudioEffectInfo {
    int32_t index;
    android::String16 name;
    const char* type;
    const char* uuid;
    int32_t priority;
    audio_session_t session;
    audio_io_handle_t io;
    bool probe;
};

extern const AudioEffectInfo gAudioEffectInfo[AUDIO_EFFECT_INDEX_MAX];

// Taken by the callback while it empties slots, and by every read and store of a slot.
extern std::mutex gAudioEffectLock;
extern android::sp<android::AudioEffect> gAudioEffects[AUDIO_EFFECT_INDEX_MAX];

// The object of a slot (nullptr when it is empty), copied under the lock.
android::sp<android::AudioEffect> audioEffectAt(AUDIO_EFFECT_INDEX_E index);

// Empties every slot and lets go of the emptied objects: the slots as the process starts. Not
// from inside an effect's callback.
void resetAudioEffects();

int32_t createAudioEffect(AUDIO_EFFECT_INDEX_E index);
void effectCallback(int32_t event, void* user, void* info);

extern android::sp<android::AudioTrack> gAudioTrack;
int32_t createAudioTrack();
int32_t releaseAudioTrack();

// 0x2003, 0x2004 and the eleven ids of 0x2005..0x200f (the effect comes from in[0]).
int32_t droidCreateAudioTrackBeforeCreateAudioEffect(AUDIO_CMD_PARAMS);
int32_t droidReleaseAudioTrackAfterCreateAudioEffect(AUDIO_CMD_PARAMS);
int32_t droidCreateAudioEffect(AUDIO_CMD_PARAMS);

#define AUDIO_EFFECT_COMMANDS(X)                                    \
    X(0x2003, droidCreateAudioTrackBeforeCreateAudioEffect)         \
    X(0x2004, droidReleaseAudioTrackAfterCreateAudioEffect)         \
    X(0x2005, droidCreateAudioEffect)                               \
    X(0x2006, droidCreateAudioEffect)                               \
    X(0x2007, droidCreateAudioEffect)                               \
    X(0x2008, droidCreateAudioEffect)                               \
    X(0x2009, droidCreateAudioEffect)                               \
    X(0x200a, droidCreateAudioEffect)                               \
    X(0x200b, droidCreateAudioEffect)                               \
    X(0x200c, droidCreateAudioEffect)                               \
    X(0x200d, droidCreateAudioEffect)                               \
    X(0x200e, droidCreateAudioEffect)                               \
    X(0x200f, droidCreateAudioEffect)
