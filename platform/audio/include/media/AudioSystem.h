// The process's view of the audio server: the flinger and policy connections, HAL parameters,
// ports and patches, volumes, routing queries, and the callbacks for server loss and port changes.
//
// The connections are made on demand and never wait: while the server is not registered the
// getters answer null and the calls DEAD_OBJECT. Callbacks run on a framework thread, one at a
// time and in order, never inside the call that caused them. When the server dies the error
// callbacks get DEAD_OBJECT, the port callbacks onServiceDied and every live effect an error
// event; once a new server answers (a call or checkAudioFlinger finds it) the error callbacks get
// NO_ERROR. While error or port callbacks are registered, a connection made to either interface
// makes the other too, so that a restarted server is watched and tells of its ports again.
#pragma once

#include <cstdint>

#include <media/AudioAttributes.h>
#include <media/AudioDeviceTypeAddr.h>
#include <media/AudioProductStrategy.h>
#include <media/IAudioFlinger.h>
#include <media/IAudioPolicyService.h>
#include <system/audio.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

namespace android {

typedef void (*audio_error_callback)(status_t err);

class AudioSystem {
  public:
    // Null while the server is not registered; never waits.
    static const sp<IAudioFlinger> get_audio_flinger();
    static const sp<IAudioPolicyService> get_audio_policy_service();

    // The same callback added twice is called once. Returns a key for removeErrorCallback.
    static uintptr_t addErrorCallback(audio_error_callback cb);
    static void removeErrorCallback(uintptr_t cb);
    // NO_ERROR when the audio server answers, DEAD_OBJECT otherwise.
    static status_t checkAudioFlinger();

    // HAL parameters: io handle 0 is the global HAL. getParameters answers "" when the server
    // cannot be reached.
    static status_t setParameters(audio_io_handle_t ioHandle, const String8& keyValuePairs);
    static String8 getParameters(audio_io_handle_t ioHandle, const String8& keys);

    // With *num_ports 0 only the count is reported; otherwise up to *num_ports records are filled.
    // On return *num_ports is the number of ports (the filled count when the buffer was smaller)
    // and *generation the list's generation, which moves with every change of the list.
    static status_t listAudioPorts(audio_port_role_t role, audio_port_type_t type,
                                   unsigned int* num_ports, struct audio_port_v7* ports,
                                   unsigned int* generation);
    static status_t listAudioPatches(unsigned int* num_patches, struct audio_patch* patches,
                                     unsigned int* generation);
    // A *handle other than AUDIO_PATCH_HANDLE_NONE replaces that patch; the handle of the patch
    // made is returned in *handle.
    static status_t createAudioPatch(const struct audio_patch* patch, audio_patch_handle_t* handle);
    static status_t releaseAudioPatch(audio_patch_handle_t handle);
    static status_t setAudioPortConfig(const struct audio_port_config* config);

    static status_t getStreamVolumeIndex(audio_stream_type_t stream, int* index,
                                         audio_devices_t device);
    // The level of the index in dB; 0 when the server cannot be reached.
    static float getStreamVolumeDB(audio_stream_type_t stream, int index, audio_devices_t device);
    static audio_policy_dev_state_t getDeviceConnectionState(audio_devices_t device,
                                                             const char* device_address);
    static audio_policy_forced_cfg_t getForceUse(audio_policy_force_use_t usage);
    static status_t listAudioProductStrategies(AudioProductStrategyVector& strategies);
    static status_t getDevicesForAttributes(const AudioAttributes& aa,
                                            AudioDeviceTypeAddrVector* devices);

    class AudioPortCallback : public virtual RefBase {
      public:
        AudioPortCallback() = default;
        ~AudioPortCallback() override = default;
        virtual void onAudioPortListUpdate() = 0;
        virtual void onAudioPatchListUpdate() = 0;
        virtual void onServiceDied() = 0;
    };
    // The framework keeps a reference until the callback is removed. BAD_VALUE for null,
    // INVALID_OPERATION when it is there already.
    static status_t addAudioPortCallback(const sp<AudioPortCallback>& callback);
    static status_t removeAudioPortCallback(const sp<AudioPortCallback>& callback);

  private:
    AudioSystem() = delete;
};

}  // namespace android
