// The audio server's flinger interface ("media.audio_flinger"): HAL parameters, effect instances
// and tracks. One row per operation; the client proxy and the server stub expand from the table.
#pragma once

#include <binder/IInterface.h>
#include <system/audio.h>
#include <system/audio_effect.h>
#include <tvhost/audio/binder_call.h>
#include <utils/String8.h>

namespace android {

// What AudioEffect::set asks for (the package name travels beside it).
struct EffectCreateRequest {
    effect_uuid_t type;
    effect_uuid_t uuid;
    int32_t priority;
    audio_session_t session;
    audio_io_handle_t io;
    audio_devices_t deviceType;
    char deviceAddress[AUDIO_DEVICE_MAX_ADDRESS_LEN];
    int32_t probe;
    int32_t uid;
    int32_t pid;
};

// What AudioTrack::set asks for.
struct TrackCreateRequest {
    audio_stream_type_t stream;
    uint32_t sampleRate;
    audio_format_t format;
    audio_channel_mask_t channelMask;
    uint64_t frameCount;
    audio_output_flags_t flags;
    int32_t hasCallback;
    int32_t notificationFrames;
    int32_t threadCanCallJava;
    audio_session_t session;
    int32_t transferType;
    int32_t hasOffloadInfo;
    int32_t uid;
    int32_t pid;
    int32_t hasAttributes;
    audio_attributes_t attributes;
    int32_t doNotReconnect;
    float maxRequiredSpeed;
    audio_port_handle_t selectedDeviceId;
};

// Events of one effect instance (oneway): AudioEffect's event numbers; `value` is the bool of
// the control and enable events and the status of an error.
#define EFFECT_CLIENT_OPERATIONS(X) X(onEffectEvent, (int32_t event, int32_t value), (event, value))

TVHOST_AUDIO_INTERFACE(EffectClient, EFFECT_CLIENT_OPERATIONS, IBinder::FLAG_ONEWAY)

#define AUDIO_FLINGER_OPERATIONS(X)                                                              \
    X(setParameters, (audio_io_handle_t ioHandle, const String8& keyValuePairs),                  \
      (ioHandle, keyValuePairs))                                                                 \
    X(getParameters, (audio_io_handle_t ioHandle, const String8& keys, String8* reply),           \
      (ioHandle, keys, reply))                                                                   \
    /* initStatus: whether the effect engine came up (AudioEffect::initCheck). */               \
    X(createEffect,                                                                              \
      (const EffectCreateRequest& request, const String8& packageName,                          \
       const sp<IBinder>& client, int32_t* id, bool* enabled, int32_t* initStatus),             \
      (request, packageName, client, id, enabled, initStatus))                                   \
    X(releaseEffect, (int32_t id), (id))                                                         \
    X(setEffectEnabled, (int32_t id, bool enabled), (id, enabled))                               \
    /* The block as effect_param_t bytes; the effect's answer is its status word. */             \
    X(setEffectParameter, (int32_t id, const std::vector<uint8_t>& param, int32_t* effectStatus), \
      (id, param, effectStatus))                                                                 \
    /* The block asked with; the answer is a whole block (status, sizes, parameter, value). */    \
    X(getEffectParameter,                                                                        \
      (int32_t id, const std::vector<uint8_t>& param, std::vector<uint8_t>* answer),             \
      (id, param, answer))                                                                       \
    /* initStatus: whether the track came up (AudioTrack::initCheck). */                        \
    X(createTrack, (const TrackCreateRequest& request, int32_t* id, int32_t* initStatus),        \
      (request, id, initStatus))                                                                 \
    X(releaseTrack, (int32_t id), (id))                                                          \
    X(setTrackVolume, (int32_t id, float left, float right), (id, left, right))                  \
    X(startTrack, (int32_t id), (id))                                                            \
    X(stopTrack, (int32_t id), (id))

TVHOST_AUDIO_INTERFACE(AudioFlinger, AUDIO_FLINGER_OPERATIONS, 0)

}  // namespace android
