// A playback track on the audio server. set() creates it once; the server refuses nothing that
// the stand-in cannot play, but a second set() on the same object is INVALID_OPERATION and leaves
// the first track as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include <android/content/AttributionSourceState.h>
#include <binder/IBinder.h>
#include <media/IMemory.h>
#include <system/audio.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

struct audio_offload_info_t;
class IAudioFlinger;

class AudioTrack : public RefBase {
  public:
    enum transfer_type {
        TRANSFER_DEFAULT,
        TRANSFER_CALLBACK,
        TRANSFER_OBTAIN,
        TRANSFER_SYNC,
        TRANSFER_SHARED,
    };
    typedef void (*legacy_callback_t)(int event, void* user, void* info);

    AudioTrack();
    ~AudioTrack() override;

    status_t set(audio_stream_type_t streamType, uint32_t sampleRate, audio_format_t format,
                 audio_channel_mask_t channelMask, size_t frameCount = 0,
                 audio_output_flags_t flags = AUDIO_OUTPUT_FLAG_NONE,
                 legacy_callback_t cbf = nullptr, void* user = nullptr,
                 int32_t notificationFrames = 0, const sp<IMemory>& sharedBuffer = nullptr,
                 bool threadCanCallJava = false, audio_session_t sessionId = AUDIO_SESSION_ALLOCATE,
                 transfer_type transferType = TRANSFER_DEFAULT,
                 const audio_offload_info_t* offloadInfo = nullptr,
                 const content::AttributionSourceState& attributionSource = {},
                 const audio_attributes_t* pAttributes = nullptr, bool doNotReconnect = false,
                 float maxRequiredSpeed = 1.0f,
                 audio_port_handle_t selectedDeviceId = AUDIO_PORT_HANDLE_NONE);

    // NO_INIT before set, the failure of set after a failed one; after a successful set, whether
    // the track came up on the server.
    status_t initCheck() const;
    int32_t id() const { return mId; }
    // BAD_VALUE outside 0.0 .. 1.0.
    status_t setVolume(float left, float right);
    status_t start();
    void stop();

  private:
    // The server the track lives on, while it is alive.
    sp<IAudioFlinger> instanceFlinger() const;

    status_t mStatus = NO_INIT;
    int32_t mId = 0;
    sp<IBinder> mFlinger;
};

}  // namespace android
