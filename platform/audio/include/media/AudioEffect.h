// One audio effect instance of the audio server, as its creator holds it: made by set() from an
// effect type and/or an implementation id, enabled and disabled, and set and asked through
// parameter blocks. The creator's callback gets the events of the instance on a framework thread:
// EVENT_CONTROL_STATUS_CHANGED (info: bool, control granted) when another creator takes the
// effect over, EVENT_ENABLE_STATUS_CHANGED (info: bool), and EVENT_ERROR (info: status_t,
// DEAD_OBJECT) when the audio server dies. An effect must not be destroyed from inside its own
// callback.
#pragma once

#include <atomic>
#include <cstdint>

#include <android/content/AttributionSourceState.h>
#include <binder/IBinder.h>
#include <media/AudioDeviceTypeAddr.h>
#include <system/audio.h>
#include <system/audio_effect.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

class IAudioFlinger;

namespace audio_framework {
class EffectClient;
}

class AudioEffect : public RefBase {
  public:
    enum event_type {
        EVENT_CONTROL_STATUS_CHANGED = 0,
        EVENT_ENABLE_STATUS_CHANGED = 1,
        EVENT_PARAMETER_CHANGED = 2,
        EVENT_ERROR = 3,
        EVENT_FRAMES_PROCESSED = 4,
    };
    typedef void (*legacy_callback_t)(int32_t event, void* user, void* info);

    explicit AudioEffect(const content::AttributionSourceState& attributionSource);
    ~AudioEffect() override;

    // Creates the instance on the server. `type` may be null (or EFFECT_UUID_NULL) when `uuid`
    // names the implementation; `uuid` may be null when `type` is enough. INVALID_OPERATION
    // when the effect was set already; NAME_NOT_FOUND for an unknown effect.
    status_t set(const effect_uuid_t* type, const effect_uuid_t* uuid = nullptr,
                 int32_t priority = 0, legacy_callback_t cbf = nullptr, void* user = nullptr,
                 audio_session_t sessionId = AUDIO_SESSION_OUTPUT_MIX,
                 audio_io_handle_t io = AUDIO_IO_HANDLE_NONE,
                 const AudioDeviceTypeAddr& device = {}, bool probe = false);
    // The same with the ids as text ("7cb34dc0-242e-11e6-bb63-0002a5d5c51b"); BAD_VALUE for a
    // text that is not an id.
    status_t set(const char* typeStr, const char* uuidStr = nullptr, int32_t priority = 0,
                 legacy_callback_t cbf = nullptr, void* user = nullptr,
                 audio_session_t sessionId = AUDIO_SESSION_OUTPUT_MIX,
                 audio_io_handle_t io = AUDIO_IO_HANDLE_NONE,
                 const AudioDeviceTypeAddr& device = {}, bool probe = false);

    // NO_INIT before set, the failure of set after a failed one; after a successful set, whether
    // the effect engine came up (the server made the instance either way).
    status_t initCheck() const;
    // The server's id of the instance; 0 before set.
    int32_t id() const;
    int32_t priority() const;

    virtual status_t setEnabled(bool enabled);
    bool getEnabled() const;

    // Hands the block to the effect; the effect's answer goes into param->status and is returned
    // (a failed call returns its own status and leaves the block as it was).
    virtual status_t setParameter(effect_param_t* param);
    // The effect's answer goes into param->status; when it is 0 the effect also fills the value
    // (within vsize) and vsize, otherwise the value is left as it was. The status returned is the
    // call's.
    virtual status_t getParameter(effect_param_t* param);

    static status_t stringToGuid(const char* str, effect_uuid_t* guid);
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; BAD_VALUE when maxLen is below 37.
    static status_t guidToString(const effect_uuid_t* guid, char* str, size_t maxLen);

  private:
    friend class audio_framework::EffectClient;
    void deliver(int32_t event, void* info);
    // The server the instance lives on, while it is alive.
    sp<IAudioFlinger> instanceFlinger() const;

    const content::AttributionSourceState mAttribution;
    status_t mStatus = NO_INIT;
    int32_t mId = 0;
    int32_t mPriority = 0;
    // Also written by the callback thread (enable events).
    std::atomic<bool> mEnabled{false};
    legacy_callback_t mCallback = nullptr;
    void* mUser = nullptr;
    sp<audio_framework::EffectClient> mClient;
    sp<IBinder> mFlinger;
};

}  // namespace android
