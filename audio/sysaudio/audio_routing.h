// The routing state of the service: the port list of the last listing, the patch record and its
// handle, the route globals and gain steps, and the watch of the audio server's restart. The
// command thread (and the port-list handler, under gAudioCmdLock like every command) owns them.
#pragma once

#include <cstdint>
#include <vector>

#include <system/audio.h>
#include <utils/Errors.h>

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

// Lists the ports into gAudioPorts; their number (at least 1), or -1.
int updateAudioPortList();
// Prepares sinks[0] of gAudioPatch from the speaker port.
void initAudioPortConfigInfo();
// Registered with the audio system: logs the server's state and, when it died, watches for the
// new one on a thread of its own.
void audioSystemErrorCallback(android::status_t status);
void* waitAudioserverRestartThreadLoop(void* unused);
