// The audio server's policy interface ("media.audio_policy"): ports, patches, port
// configurations, volumes, connection states, strategies and routing, and the registration of
// the clients told of port and patch changes (IAudioPolicyServiceClient, oneway).
#pragma once

#include <binder/IInterface.h>
#include <media/AudioAttributes.h>
#include <media/AudioDeviceTypeAddr.h>
#include <media/AudioProductStrategy.h>
#include <system/audio.h>
#include <tvhost/audio/binder_call.h>
#include <utils/String8.h>

namespace android {

// Each row gives X a method name, its parameter list and the same names again as a bare argument
// list, so one table can yield both declarations and forwarding calls. The third entry must repeat
// the names of the second in the same order. The parentheses keep their commas from splitting a
// row into more than three macro arguments. Notes inside the table have to be block comments,
// because a line comment would run on through the backslashes and swallow the rows after it.
// Results go out through trailing pointers; createAudioPatch takes the replaced handle and returns
// the new one separately, where AudioSystem::createAudioPatch uses one in-out handle.
#define AUDIO_POLICY_OPERATIONS(X)                                                                \
    /* capacity 0 asks for the count only; *count is the number of ports of the list. */         \
    X(listAudioPorts,                                                                             \
      (audio_port_role_t role, audio_port_type_t type, uint32_t capacity, uint32_t* count,        \
       std::vector<audio_port_v7>* ports, uint32_t* generation),                                  \
      (role, type, capacity, count, ports, generation))                                           \
    X(listAudioPatches,                                                                           \
      (uint32_t capacity, uint32_t* count, std::vector<audio_patch>* patches,                     \
       uint32_t* generation),                                                                     \
      (capacity, count, patches, generation))                                                     \
    X(createAudioPatch,                                                                           \
      (const audio_patch& patch, audio_patch_handle_t replaced, audio_patch_handle_t* handle),   \
      (patch, replaced, handle))                                                                  \
    X(releaseAudioPatch, (audio_patch_handle_t handle), (handle))                                 \
    X(setAudioPortConfig, (const audio_port_config& config), (config))                            \
    X(getStreamVolumeIndex, (audio_stream_type_t stream, audio_devices_t device, int32_t* index), \
      (stream, device, index))                                                                    \
    X(getStreamVolumeDB,                                                                          \
      (audio_stream_type_t stream, int32_t index, audio_devices_t device, float* db),            \
      (stream, index, device, db))                                                                \
    X(getDeviceConnectionState,                                                                   \
      (audio_devices_t device, const String8& address, int32_t* state),                           \
      (device, address, state))                                                                   \
    X(getForceUse, (audio_policy_force_use_t usage, int32_t* config), (usage, config))            \
    X(listAudioProductStrategies, (std::vector<AudioProductStrategy>* strategies), (strategies))  \
    X(getDevicesForAttributes,                                                                    \
      (const AudioAttributes& attributes, std::vector<AudioDeviceTypeAddr>* devices),             \
      (attributes, devices))                                                                      \
    X(registerClient, (const sp<IBinder>& client), (client))

// Flags of 0 leave out FLAG_ONEWAY, so a caller waits for the reply. Rows such as getForceUse or
// listAudioPorts depend on that, since their pointer parameters are filled from what comes back; a
// oneway call has no reply to carry them. The client interface below can be oneway because its
// rows only pass a generation in. As registerClient takes a plain IBinder, this expansion does not
// need the client interface to be declared first.
TVHOST_AUDIO_INTERFACE(AudioPolicyService, AUDIO_POLICY_OPERATIONS, 0)

// Told of changes; the generation is the list's after the change.
#define AUDIO_POLICY_CLIENT_OPERATIONS(X)                                        \
    X(onAudioPortListUpdate, (uint32_t generation), (generation))                \
    X(onAudioPatchListUpdate, (uint32_t generation), (generation))

TVHOST_AUDIO_INTERFACE(AudioPolicyServiceClient, AUDIO_POLICY_CLIENT_OPERATIONS, IBinder::FLAG_ONEWAY)

}  // namespace android
