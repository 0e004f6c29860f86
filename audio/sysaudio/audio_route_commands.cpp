// The one audio patch and its gains: creating the route from a source to an output, the DTV
// decoder restart that follows a tuner route, the gain on the route's port configuration, and the
// routing commands 0x1003, 0x1004, 0x100a, 0x100c, 0x100e and 0x1018.
#define LOG_TAG "SysAudioBridge"

#include <climits>
#include <cmath>

#include <media/AudioSystem.h>
#include <utils/String8.h>

#include "audio_event_listener.h"
#include "audio_hal_params.h"
#include "audio_routing.h"

using android::AudioSystem;
using android::String8;

// Keeps a single route from one source to one sink alive and sends gains to it. The command
// handlers take gAudioRoutingLock, store what was asked in the routing globals and call routeTo,
// which builds the patch with createAudioPatch and then writes the HAL switches and restarts the
// DTV decoder. Gain commands pass through setAudioPortConfig, which remembers the value, to
// applyPortGain, which sends it. The helpers take no lock themselves and read the globals, so a
// caller must hold the lock and set the globals first; the lock is a plain mutex and cannot be
// taken twice by one thread.
std::mutex gAudioRoutingLock;

namespace {

// In hundredths of a dB, the scale of volumeMbFromDb: -10000 is -100 dB.
constexpr int32_t kMuteGainMb = -10000;
// Output types by the bits of their device type (Bluetooth: in the low 16 bits).
constexpr audio_devices_t kBluetoothOutputBits = 0x3f0;
// Three separate bits, 0x4000000, 0x4000 and 0x2000; castVolumeCase accepts a sink that has at
// least one of them.
constexpr audio_devices_t kUsbOutputBits = 0x4006000;
// The route's port configurations: sample rate, channel mask, format and gain valid.
constexpr unsigned int kRouteSampleRate = 48000;
constexpr audio_channel_mask_t kRouteChannelMask = AUDIO_CHANNEL_IN_STEREO;

// Both tests are needed: mix ports can be sinks too, and for them ext.device is not the valid
// member of the union.
bool isDeviceSink(const audio_port_v7& port) {
    return port.role == AUDIO_PORT_ROLE_SINK && port.type == AUDIO_PORT_TYPE_DEVICE;
}

// Writes the requested device as the type, not the port's own, and the two can differ for a sink
// found by the bit test. The gain values are not written: they stay as the last gain call left
// them, zero at start.
void fillRouteConfig(audio_port_config* config, const audio_port_v7& port, audio_devices_t device) {
    config->id = port.id;
    config->role = port.role;
    config->type = port.type;
    config->config_mask = AUDIO_PORT_CONFIG_ALL;
    config->sample_rate = kRouteSampleRate;
    config->channel_mask = kRouteChannelMask;
    config->format = AUDIO_FORMAT_PCM_16_BIT;
    config->ext.device.type = device;
}

// The configuration a gain goes to: the route's source while a route is requested, else the
// sink record (the speaker prepared at start, or the last route's sink).
int applyPortGain(int32_t volume_mb) {
    // A reference into the stored patch, so the id, role and type filled in by fillRouteConfig or
    // initAudioPortConfigInfo tell the audio server which port is meant. Without such a fill the
    // record names no port.
    audio_port_config& config = gInDevice != AUDIO_DEVICE_NONE ? gAudioPatch.sources[0] : gAudioPatch.sinks[0];
    config.gain.values[0] = volume_mb;
    // Narrowed to the gain, so that the call leaves rate, mask and format alone. The next route
    // sets the full mask again in fillRouteConfig.
    config.config_mask = AUDIO_PORT_CONFIG_GAIN;
    // Joint mode applies one value to all channels, which is why only values[0] is set.
    config.gain.mode = AUDIO_GAIN_MODE_JOINT;
    if (AudioSystem::setAudioPortConfig(&config) != android::OK) {
        SYSAUDIO_LOGE("setAudioPortConfig failed");
        return -1;
    }
    SYSAUDIO_LOGD("setAudioPortConfig success");
    return 0;
}

// The speaker gain of a new speaker route: the music stream's level, or the stored step.
void applySpeakerRouteGain(bool is_use_default) {
    // Relies on sources[0] having just been filled by createAudioPatch. The outcome is only
    // logged, and the level read from the music stream is not copied into gSpeakerVolumeStep.
    audio_port_config& source = gAudioPatch.sources[0];
    source.config_mask = AUDIO_PORT_CONFIG_GAIN;
    int32_t volume_mb = gSpeakerVolumeStep;
    if (is_use_default) {
        int index = 0;
        android::status_t status_gain =
                AudioSystem::getStreamVolumeIndex(AUDIO_STREAM_MUSIC, &index, AUDIO_DEVICE_OUT_DEFAULT);
        if (status_gain != android::OK) {
            SYSAUDIO_LOGE("getStreamVolumeIndex failed, status_gain = %d", status_gain);
            source.gain.mode = AUDIO_GAIN_MODE_JOINT;
            // Without an index there is no level to convert, so no gain is sent and the new route
            // stays up.
            return;
        }
        // The index is turned into dB for the same stream and device, then into the gain's unit:
        // -20.5 dB becomes -2050.
        const float volume_db = AudioSystem::getStreamVolumeDB(AUDIO_STREAM_MUSIC, index, AUDIO_DEVICE_OUT_DEFAULT);
        volume_mb = volumeMbFromDb(volume_db);
        SYSAUDIO_LOGD("getStreamVolumeIndex success, ui_index = %d, volume_db = %f, volume_mb = %d", index,
                      static_cast<double>(volume_db), volume_mb);
    }
    source.gain.values[0] = volume_mb;
    source.gain.mode = AUDIO_GAIN_MODE_JOINT;
    android::status_t status_gain = AudioSystem::setAudioPortConfig(&source);
    if (status_gain != android::OK) {
        SYSAUDIO_LOGE("setAudioPortConfig failed, status_gain = %d", status_gain);
    } else {
        SYSAUDIO_LOGD("setAudioPortConfig success");
    }
}

// The case of a Bluetooth (mode 0) or USB (mode 1) gain, when such a sink is listed.
bool castVolumeCase(uint32_t usb_bt_mode, AUDIO_SET_VOLUME* set_volume_case) {
    // Looks in the ports of the last listing and does not refresh them. The case is written before
    // the search, so it means something to the caller only when the result is true; a mode other
    // than 0 or 1 leaves it untouched.
    audio_devices_t bits = 0;
    if (usb_bt_mode == 1) {
        bits = kUsbOutputBits;
        *set_volume_case = AUDIO_SET_VOLUME_USB;
    } else if (usb_bt_mode == 0) {
        bits = kBluetoothOutputBits;
        *set_volume_case = AUDIO_SET_VOLUME_BT;
    } else {
        return false;
    }
    for (uint32_t i = 0; i < gNumPorts; ++i) {
        // One common bit is enough: a sink of type 0x80 matches 0x3f0, while the speaker, 0x2,
        // does not.
        if (isDeviceSink(gAudioPorts[i]) && (gAudioPorts[i].ext.device.type & bits) != 0) return true;
    }
    return false;
}

}  // namespace

int32_t volumeMbFromDb(float volume_db) {
    // The fraction is cut toward zero: -12.345 dB gives -1234, not -1235. The product is a double,
    // so that large floats can be compared with the int32 limits below.
    const double volume_mb = std::trunc(static_cast<double>(volume_db) * 100.0);
    // NaN is caught first because it fails both range comparisons and would reach the cast.
    // Converting NaN or an out-of-range double to an integer is undefined; minus infinity ends at
    // INT32_MIN.
    if (std::isnan(volume_mb)) return 0;
    if (volume_mb >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (volume_mb <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(volume_mb);
}

int createAudioPatch(audio_devices_t in_device, audio_devices_t out_device, bool is_dtv, bool is_update_gain,
                     bool is_use_default) {
    // The old patch goes before the arguments are checked, so a call with a bad device or a
    // missing port still ends with the previous route gone.
    if (gAudioPatchHandle != AUDIO_PATCH_HANDLE_NONE) {
        android::status_t status = AudioSystem::releaseAudioPatch(gAudioPatchHandle);
        if (status != android::OK) {
            SYSAUDIO_LOGE("release last audio patch failed, status = %d", status);
        } else {
            SYSAUDIO_LOGD("release last audio patch success");
        }
        // Cleared even when the release failed: the handle is not tried again, and the create call
        // below starts from no handle and so asks for a new patch instead of changing an old one.
        gAudioPatchHandle = AUDIO_PATCH_HANDLE_NONE;
    }
    if (updateAudioPortList() < 1) return -1;
    if (!audio_is_input_device(in_device)) {
        SYSAUDIO_LOGE("illegal input device %#x", in_device);
        return -1;
    }
    if (!audio_is_output_device(out_device)) {
        SYSAUDIO_LOGE("illegal output device %#x", out_device);
        return -1;
    }
    SYSAUDIO_LOGD("in_device = %#x, out_device = %#x, is_dtv = %d, is_update_gain = %d, is_use_default = %d",
                  in_device, out_device, is_dtv, is_update_gain, is_use_default);

    gAudioPatch.num_sinks = 0;
    gAudioPatch.num_sources = 0;
    // Takes the first match for each end in listing order and stops once both are found. The
    // counts double as "found" flags, so they must be zero before the loop.
    for (uint32_t i = 0; i < gNumPorts && (gAudioPatch.num_sources == 0 || gAudioPatch.num_sinks == 0); ++i) {
        const audio_port_v7& port = gAudioPorts[i];
        if (port.type != AUDIO_PORT_TYPE_DEVICE) continue;
        // Compared for equality, unlike the sink: input device types share a direction bit, so a
        // bit test would accept an unrelated input.
        if (gAudioPatch.num_sources == 0 && port.role == AUDIO_PORT_ROLE_SOURCE &&
            port.ext.device.type == in_device) {
            fillRouteConfig(&gAudioPatch.sources[0], port, in_device);
            gAudioPatch.num_sources = 1;
            SYSAUDIO_LOGD("find audio input device");
        } else if (gAudioPatch.num_sinks == 0 && port.role == AUDIO_PORT_ROLE_SINK &&
                   (port.ext.device.type & out_device) != 0) {
            // A bit test: an eARC output also takes an ARC or earpiece sink.
            fillRouteConfig(&gAudioPatch.sinks[0], port, out_device);
            gAudioPatch.num_sinks = 1;
            SYSAUDIO_LOGD("find audio output device");
        }
    }
    // Both ends are required. The counts in the log tell which one was not listed.
    if (gAudioPatch.num_sources == 0 || gAudioPatch.num_sinks == 0) {
        SYSAUDIO_LOGE("illegal parameter, num_sinks = %d, num_sources = %d", gAudioPatch.num_sinks,
                      gAudioPatch.num_sources);
        return -1;
    }

    android::status_t status = AudioSystem::createAudioPatch(&gAudioPatch, &gAudioPatchHandle);
    if (status != android::OK) {
        SYSAUDIO_LOGE("createAudioPatch failed, status = %d", status);
        return -1;
    }
    SYSAUDIO_LOGD("createAudioPatch success, gAudioPatchHandle = %d", gAudioPatchHandle);

    // Sent only once the patch exists, and only for the tuner; other inputs leave the HAL's tuner
    // mode as it was.
    if (in_device == AUDIO_DEVICE_IN_TV_TUNER) {
        AudioSystem::setParameters(0, String8(is_dtv ? "hal_param_tuner_in=dtv" : "hal_param_tuner_in=atv"));
    }
    // A gain failure does not fail the route.
    if (out_device == AUDIO_DEVICE_OUT_SPEAKER && is_update_gain) applySpeakerRouteGain(is_use_default);
    SYSAUDIO_LOGD("exit");
    return 0;
}

int reStartAdecDecoderIfPossible() {
    // Goes out even when the TS player is not running; only the three writes below depend on
    // gTsPlayerStarted.
    AudioSystem::setParameters(0, String8("tuner_in=dtv"));
    if (!gTsPlayerStarted) return 0;
    // The format and the video flag are written before the command so that they are in place when
    // it arrives. The OR lets each write run even if an earlier one failed, and a single failure
    // still makes the result non-zero.
    int ret = AudioSystem_setParameters("fmt", gTsPlayerFmt);
    ret |= AudioSystem_setParameters("has_dtv_video", gTsPlayerHasDtvVideo);
    ret |= AudioSystem_setParameters("cmd", 1);
    return ret;
}

int setAudioPortConfig(AUDIO_SET_VOLUME set_volume_case, int32_t volume_mb) {
    SYSAUDIO_LOGD("set_volume_case = %d, volume_mb = %d", set_volume_case, volume_mb);
    // The case decides only which step is remembered. The gain itself goes to the one
    // configuration that applyPortGain picks, whatever the case. The step is stored first, so it
    // is kept even when the audio server refuses the gain.
    switch (set_volume_case) {
        case AUDIO_SET_VOLUME_SPEAKER:
            gSpeakerVolumeStep = volume_mb;
            break;
        case AUDIO_SET_VOLUME_BT:
            gBtVolumeStep = volume_mb;
            break;
        default:
            gUsbVolumeStep = volume_mb;
            break;
    }
    return applyPortGain(volume_mb);
}

int writeRouteSwitchKeys(bool to_arc) {
    // The speaker is muted before ARC is switched on. In the other direction the same order
    // unmutes the speaker before ARC goes off.
    int ret = AudioSystem_setParameters("speaker_mute", to_arc ? 1 : 0);
    ret |= AudioSystem_setParameters("HDMI ARC Switch", to_arc ? 1 : 0);
    return ret;
}

int routeTo(audio_devices_t output, bool switchKeys) {
    // A failed patch does not end the function: the switches and the decoder restart still run,
    // and their results are folded into a value that is already non-zero.
    int ret = createAudioPatch(gInDevice, output, gIsDtv, gUpdateGainWhenCreateAudioPatch,
                               gUpdateGainUseDefaultValue);
    // Exact comparisons: an output other than these two leaves both switches as they are.
    if (switchKeys && (output == AUDIO_DEVICE_OUT_HDMI_ARC || output == AUDIO_DEVICE_OUT_SPEAKER)) {
        ret |= writeRouteSwitchKeys(output == AUDIO_DEVICE_OUT_HDMI_ARC);
    }
    // Comes after the patch, so the decoder parameters are sent once the tuner route has been set
    // up.
    if (gInDevice == AUDIO_DEVICE_IN_TV_TUNER && gIsDtv) ret |= reStartAdecDecoderIfPossible();
    return ret;
}

int32_t droidAudioCreateAudioPatch(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 3);
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    // Set before routeTo, which reads it, and kept if the route fails; later gains then go to
    // sources[0], and an ARC change tries the route again.
    gInDevice = in[0];
    // Once the listener runs the route follows the platform's music output.
    const audio_devices_t output = gIsStartAudioEventListener ? getOutputDeviceForAttributes() : in[1];
    gIsDtv = in[2] != 0;
    // The two gain flags are taken only as a pair: with three or four values the earlier flags
    // stay in force, also for later reroutes.
    if (in.size() >= 5) {
        gUpdateGainWhenCreateAudioPatch = in[3] != 0;
        gUpdateGainUseDefaultValue = in[4] != 0;
    }
    SYSAUDIO_LOGD("before createAudioPatch, in_device = %#x, out_device = %#x", in[0], in[1]);
    const int ret = routeTo(output, true);
    SYSAUDIO_LOGD("createAudioPatch, ret = %d", ret);
    if (ret != 0) return ret;
    // Reached only on success, so gOutDevice keeps the last output that worked and the sender gets
    // a handle only for a complete route.
    gOutDevice = output;
    out.push_back(static_cast<uint32_t>(gAudioPatchHandle));
    return 0;
}

int32_t droidAudioReleaseAudioPatch(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 1);
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    SYSAUDIO_LOGD("last real handle = %d, want to release handle = %d", gAudioPatchHandle,
                  static_cast<int32_t>(in[0]));
    // The stored handle is released, whatever the sender named.
    const android::status_t status = AudioSystem::releaseAudioPatch(gAudioPatchHandle);
    // The state is cleared whether or not the release succeeded. With gInDevice at none, gains go
    // to the sink record and an ARC change no longer builds a route.
    gAudioPatchHandle = AUDIO_PATCH_HANDLE_NONE;
    gInDevice = AUDIO_DEVICE_NONE;
    gIsDtv = false;
    return status != android::OK ? -1 : 0;
}

int32_t droidSetAudioVolume(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 1);
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    // The word carries a signed gain: 0xfffff830 is read as -2000, which is -20 dB.
    const int32_t volume_mb = static_cast<int32_t>(in[0]);
    SYSAUDIO_LOGD("volume_mb = %d", volume_mb);
    return setAudioPortConfig(AUDIO_SET_VOLUME_SPEAKER, volume_mb);
}

int32_t droidSetAudioCastVolume(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 2);
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    const int32_t volume = static_cast<int32_t>(in[1]);
    SYSAUDIO_LOGD("usb_bt_mode = %d, volume = %d", static_cast<int32_t>(in[0]), volume);
    AUDIO_SET_VOLUME set_volume_case;
    // No such sink is not an error: the sender gets 0, and neither the stored step nor the gain
    // changes.
    if (!castVolumeCase(in[0], &set_volume_case)) return 0;
    return setAudioPortConfig(set_volume_case, volume);
}

int32_t droidSetAudioCaseMute(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 2);
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    SYSAUDIO_LOGD("usb_bt_mode = %d, mute = %d", static_cast<int32_t>(in[0]), static_cast<int32_t>(in[1]));
    AUDIO_SET_VOLUME set_volume_case;
    if (!castVolumeCase(in[0], &set_volume_case)) return 0;
    // A mute keeps the step, so that the unmute brings it back.
    if (in[1] != 0) return applyPortGain(kMuteGainMb);
    return setAudioPortConfig(set_volume_case,
                              set_volume_case == AUDIO_SET_VOLUME_USB ? gUsbVolumeStep : gBtVolumeStep);
}

int32_t droidSetAudioDeviceConnectionState(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 1);
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    const bool is_connect = in[0] != 0;
    const audio_policy_dev_state_t state = AudioSystem::getDeviceConnectionState(AUDIO_DEVICE_OUT_HDMI_ARC, "");
    SYSAUDIO_LOGD("is_connect = %d, current_state = %d", static_cast<int32_t>(in[0]), state);
    // A repeated notice stops here, so it does not rewrite the switches or tear down a running
    // route.
    if ((is_connect && state == AUDIO_POLICY_DEVICE_STATE_AVAILABLE) ||
        (!is_connect && state == AUDIO_POLICY_DEVICE_STATE_UNAVAILABLE)) {
        SYSAUDIO_LOGI("current status is correct, do nothing");
        return 0;
    }
    SYSAUDIO_LOGD("setDeviceConnectionState success");
    // Only logged: a failed switch write does not change what the command returns.
    const int keys = writeRouteSwitchKeys(is_connect);
    SYSAUDIO_LOGD("set speaker_mute, HDMI ARC Switch, ret = %d", keys);
    // The refreshed list also serves castVolumeCase when no route is built. A failure is not fatal
    // here, since createAudioPatch lists the ports again.
    if (updateAudioPortList() < 1) SYSAUDIO_LOGE("updateAudioPortList failed");
    if (gInDevice == AUDIO_DEVICE_NONE) return 0;
    // The route goes to the device the HAL was just switched to: HDMI ARC when it comes, the
    // speaker when it goes.
    const audio_devices_t output = is_connect ? AUDIO_DEVICE_OUT_HDMI_ARC : AUDIO_DEVICE_OUT_SPEAKER;
    // The keys were written above, so routeTo is told not to write them a second time.
    const int ret = routeTo(output, false);
    if (ret == 0) gOutDevice = output;
    return ret;
}
