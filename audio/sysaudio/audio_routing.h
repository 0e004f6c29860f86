// The routing state of the service: the port list of the last listing, the patch record and its
// handle, the route globals and gain steps, the route itself with its gains, and the watch of the
// audio server's restart. Commands and the port-list handler share them under gAudioRoutingLock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <system/audio.h>
#include <utils/Errors.h>

#include "SysAudioBridge.h"

extern std::vector<audio_port_v7> gAudioPorts;
extern uint32_t gNumPorts;
extern audio_patch gAudioPatch;
extern audio_patch_handle_t gAudioPatchHandle;
extern audio_devices_t gInDevice;
extern audio_devices_t gOutDevice;
extern bool gIsDtv;
extern bool gUpdateGainWhenCreateAudioPatch;
extern bool gUpdateGainUseDefaultValue;
extern int32_t gSpeakerVolumeStep;
extern int32_t gBtVolumeStep;
extern int32_t gUsbVolumeStep;
extern bool gIsStartAudioEventListener;

// Held through each routing command, the whole port-list handler and the dump's read of the
// routing globals (and by the TS player's state changes, which the decoder restart reads). Under
// it the service only calls the audio server, whose callbacks are one-way and run on the
// framework's own thread, so nothing done under it waits for it.
extern std::mutex gAudioRoutingLock;

// The gain cases: which step a gain is stored in.
enum AUDIO_SET_VOLUME {
    AUDIO_SET_VOLUME_SPEAKER = 0,
    AUDIO_SET_VOLUME_BT = 1,
    AUDIO_SET_VOLUME_USB = 2,
};

// Lists the ports into gAudioPorts; their number (at least 1), or -1.
int updateAudioPortList();
// Prepares sinks[0] of gAudioPatch from the speaker port.
void initAudioPortConfigInfo();
// Registered with the audio system: logs the server's state and, when it died, watches for the
// new one on a thread of its own.
void audioSystemErrorCallback(android::status_t status);
void* waitAudioserverRestartThreadLoop(void* unused);

// The route (all under gAudioRoutingLock). createAudioPatch releases the old patch, lists the
// ports, patches in_device to the first sink sharing a bit with out_device and sets the speaker
// gain; 0 or -1.
int createAudioPatch(audio_devices_t in_device, audio_devices_t out_device, bool is_dtv,
                     bool is_update_gain, bool is_use_default);
// Re-sends the DTV decoder start; 0 or the OR of the writes.
int reStartAdecDecoderIfPossible();
// Stores the case's step and applies the gain to the route's port configuration; 0 or -1.
int setAudioPortConfig(AUDIO_SET_VOLUME set_volume_case, int32_t volume_mb);
// createAudioPatch from the stored route to `output`; the HAL's speaker and ARC switches when
// `switchKeys` is set and the output is the speaker or HDMI ARC; the decoder restart of a DTV
// tuner route. The OR of the results.
int routeTo(audio_devices_t output, bool switchKeys);
// The speaker and ARC switches for `to_arc`: "speaker_mute", then "HDMI ARC Switch".
int writeRouteSwitchKeys(bool to_arc);
// dB × 100 toward zero, held to int32 (NaN gives 0).
int32_t volumeMbFromDb(float volume_db);

// The routing commands of the command table: id and handler.
#define AUDIO_ROUTING_COMMANDS(X)                     \
    X(0x1003, droidAudioCreateAudioPatch)             \
    X(0x1004, droidAudioReleaseAudioPatch)            \
    X(0x100a, droidSetAudioCaseMute)                  \
    X(0x100c, droidSetAudioVolume)                    \
    X(0x100e, droidSetAudioCastVolume)                \
    X(0x1018, droidSetAudioDeviceConnectionState)

#define AUDIO_ROUTING_DECLARE_HANDLER(id, name) int32_t name(AUDIO_CMD_PARAMS);
AUDIO_ROUTING_COMMANDS(AUDIO_ROUTING_DECLARE_HANDLER)
#undef AUDIO_ROUTING_DECLARE_HANDLER
