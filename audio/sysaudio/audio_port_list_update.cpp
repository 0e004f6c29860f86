// What the port-list listener does: command 0x1107 starts it; on every port-list change the
// handler logs the sinks that came and went and moves the route to the platform's music output,
// unless patches between the route's input and that output already exist.
#define LOG_TAG "SysAudioBridge"

#include <algorithm>
#include <new>
#include <vector>

#include <media/AudioSystem.h>

#include "audio_event_listener.h"
#include "audio_routing.h"

using android::AudioSystem;

namespace {

// Bounds how often listPatches starts over when the patches change while it reads them.
constexpr int kListAttempts = 6;

// The device types of the device sinks of `ports` whose id is not in `others`.
std::vector<audio_devices_t> sinksNotIn(const std::vector<audio_port_v7>& ports,
                                        const std::vector<audio_port_v7>& others) {
    // Called in both directions by the handler: with old ids {1, 2} and new ids {2, 3}, new
    // against old gives the added sink 3 and old against new the removed sink 1.
    std::vector<audio_devices_t> devices;
    for (const audio_port_v7& port : ports) {
        // `ext.device` is meaningful for device ports only, so mix and session ports must be
        // skipped before the type is read below.
        if (port.role != AUDIO_PORT_ROLE_SINK || port.type != AUDIO_PORT_TYPE_DEVICE) continue;
        const bool known = std::any_of(others.begin(), others.end(),
                                       [&](const audio_port_v7& other) { return other.id == port.id; });
        if (!known) devices.push_back(port.ext.device.type);
    }
    return devices;
}

void logDevices(const char* title, const std::vector<audio_devices_t>& devices) {
    if (devices.empty()) return;
    SYSAUDIO_LOGD("%s", title);
    for (audio_devices_t device : devices) SYSAUDIO_LOGD("%#x", device);
}

// Takes the first gNumPorts entries, so that count must not exceed the list's size. The caller
// holds gAudioRoutingLock.
std::vector<audio_port_v7> portListCopy() {
    return std::vector<audio_port_v7>(gAudioPorts.begin(), gAudioPorts.begin() + gNumPorts);
}

// The platform's patches; while the list keeps changing the last fill is used.
std::vector<audio_patch> listPatches() {
    // Any error returns an empty list. followMusicOutput takes that as no existing route and
    // builds one.
    std::vector<audio_patch> patches;
    // Counts down before each attempt, as the port listing does.
    int attempts = kListAttempts - 1;
    // Starting from 5, the test passes for 5, 4, 3, 2, 1 and 0, which makes six attempts; the
    // logged counter runs from 4 down to -1.
    while (attempts-- >= 0) {
        unsigned int numPatches = 0;
        unsigned int generation1 = 0;
        unsigned int generation = 0;
        // With no buffer this call yields just the count and the generation, which size the fill
        // that follows.
        android::status_t status = AudioSystem::listAudioPatches(&numPatches, nullptr, &generation1);
        if (status != android::OK) {
            SYSAUDIO_LOGE("listAudioPatches error = %d", status);
            break;
        }
        if (numPatches == 0) {
            // An earlier attempt may have left patches behind; they are gone by now and must not
            // be returned.
            patches.clear();
            break;
        }
        try {
            patches.resize(numPatches);
        } catch (const std::bad_alloc&) {
            SYSAUDIO_LOGE("realloc failed");
            patches.clear();
            break;
        }
        status = AudioSystem::listAudioPatches(&numPatches, patches.data(), &generation);
        SYSAUDIO_LOGD("numPatches = %d, generation1 = %d, generation = %d, attempts = %d, status = %d",
                      numPatches, generation1, generation, attempts, status);
        if (status != android::OK) {
            patches.clear();
            break;
        }
        // The platform can change between the two calls. If the fill reports 2 where 3 were
        // counted, the unused entry is cut off; if it reports 5, the 3 that had room are kept.
        patches.resize(std::min<size_t>(numPatches, patches.size()));
        // Equal generations mean that nothing changed between count and fill, so the list is
        // consistent. Otherwise the loop tries again.
        if (generation1 == generation) break;
    }
    return patches;
}

bool hasDevice(const audio_port_config* configs, unsigned int count, audio_port_role_t role,
               audio_devices_t device) {
    // The second bound keeps the index within the fixed arrays of audio_patch, whatever count the
    // patch carries.
    for (unsigned int i = 0; i < count && i < AUDIO_PATCH_PORTS_MAX; ++i) {
        if (configs[i].role == role && configs[i].type == AUDIO_PORT_TYPE_DEVICE &&
            configs[i].ext.device.type == device) {
            return true;
        }
    }
    return false;
}

// Whether some patch has the route's input as a source and some patch `output` as a sink; the
// two need not be the same patch.
bool routeExists(const std::vector<audio_patch>& patches, audio_devices_t output) {
    // Both flags stay set across patches: an input found in the first patch and an output found in
    // the third make a route.
    bool is_in_exist = false;
    bool is_out_exist = false;
    for (const audio_patch& patch : patches) {
        is_in_exist = is_in_exist || hasDevice(patch.sources, patch.num_sources, AUDIO_PORT_ROLE_SOURCE, gInDevice);
        is_out_exist = is_out_exist || hasDevice(patch.sinks, patch.num_sinks, AUDIO_PORT_ROLE_SINK, output);
        SYSAUDIO_LOGD("is_in_exist = %d, is_out_exist = %d", is_in_exist, is_out_exist);
        if (is_in_exist && is_out_exist) break;
    }
    return is_in_exist && is_out_exist;
}

// The handler's steps after the port refresh; it logs the end line itself.
void followMusicOutput() {
    // The caller holds gAudioRoutingLock, which covers the reads of gInDevice and gOutDevice and
    // the route change below.
    const audio_devices_t output = getOutputDeviceForAttributes();
    const audio_policy_dev_state_t connect_state = AudioSystem::getDeviceConnectionState(output, "");
    SYSAUDIO_LOGD("gInDevice = %#x, gOutDevice = %#x, audio_patch_output_device = %#x, connect_state = %d",
                  gInDevice, gOutDevice, output, connect_state);
    // Without an output from the policy, or before an input was chosen, there is nothing to
    // connect.
    if (output == AUDIO_DEVICE_NONE || gInDevice == AUDIO_DEVICE_NONE) return;
    // An output that is not reported as available is left alone, and gOutDevice keeps its value,
    // so a later port-list change can still move the route there.
    if (connect_state != AUDIO_POLICY_DEVICE_STATE_AVAILABLE) {
        SYSAUDIO_LOGI("AudioPatch is already exists, does not need to create again");
        return;
    }
    // Matching patches alone are not enough: they may exist for the new output while gOutDevice
    // still names the old one, and then the route is moved and recorded all the same.
    if (routeExists(listPatches(), output) && output == gOutDevice) {
        SYSAUDIO_LOGI("AudioPatch is already exists, does not need to create again");
        return;
    }
    const int ret = routeTo(output, true);
    SYSAUDIO_LOGD("createAudioPatch, ret = %d", ret);
    // Recorded on success only. After a failure gOutDevice keeps the earlier output, so if the two
    // differ the next port-list change tries again.
    if (ret == 0) gOutDevice = output;
}

}  // namespace

// Asks the policy where music plays now. The device query wants attributes and not a stream type,
// so the strategies are searched for the first group that belongs to the music stream.
audio_devices_t getOutputDeviceForAttributes() {
    android::AudioProductStrategyVector strategies;
    android::status_t status = AudioSystem::listAudioProductStrategies(strategies);
    if (status != android::OK) SYSAUDIO_LOGE("listAudioProductStrategies failed, status = %d", status);
    const android::AudioAttributes* music = nullptr;
    for (const android::AudioProductStrategy& strategy : strategies) {
        for (const android::AudioAttributes& group : strategy.getAudioAttributes()) {
            if (group.getStreamType() == AUDIO_STREAM_MUSIC) {
                music = &group;
                break;
            }
        }
        // The inner break leaves just the group loop; this one ends the search through the
        // strategies.
        if (music != nullptr) break;
    }
    android::AudioAttributes attributes;
    if (music != nullptr) {
        attributes = *music;
    } else {
        // The search failing is not fatal: the query below still runs, with default attributes.
        SYSAUDIO_LOGE("not find strategie by stream = %d", AUDIO_STREAM_MUSIC);
    }
    android::AudioDeviceTypeAddrVector devices;
    AudioSystem::getDevicesForAttributes(attributes, &devices);
    SYSAUDIO_LOGD("AudioDeviceTypeAddrVector, size = %lu", static_cast<unsigned long>(devices.size()));
    for (const android::AudioDeviceTypeAddr& device : devices) SYSAUDIO_LOGD("device = %#x", device.mType);
    // When the policy names several devices, the first one decides the route. AUDIO_DEVICE_NONE
    // makes followMusicOutput stop early.
    return devices.empty() ? AUDIO_DEVICE_NONE : devices[0].mType;
}

int32_t droidStartAudioEventListener(AUDIO_CMD_PARAMS) {
    SYSAUDIO_LOGD("enter");
    DroidSysAudioEventListener* listener = DroidSysAudioEventListener::instance();
    listener->init();
    // From here on a port-list change leads to droidOnAudioPortListUpdate, which takes
    // gAudioRoutingLock itself, so the callback must not be run with that lock held.
    listener->set_onAudioPortListUpdate_cb(droidOnAudioPortListUpdate);
    gIsStartAudioEventListener = true;
    return 0;
}

void droidOnAudioPortListUpdate() {
    // Held to the end, so that the refresh, the comparison and the route change form one step
    // against other commands. The helpers called below must not lock it again, as std::mutex is
    // not recursive.
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    SYSAUDIO_LOGD("start ---->");
    SYSAUDIO_LOGD("force_use = %d", AudioSystem::getForceUse(AUDIO_POLICY_FORCE_FOR_MEDIA));
    // Has to be copied before the refresh, which replaces the global list; afterwards the removed
    // sinks could no longer be found.
    const std::vector<audio_port_v7> lastPorts = portListCopy();
    updateAudioPortList();
    const std::vector<audio_port_v7> currentPorts = portListCopy();
    // Only logged: the route follows the policy's choice, not these lists.
    const std::vector<audio_devices_t> added = sinksNotIn(currentPorts, lastPorts);
    const std::vector<audio_devices_t> removed = sinksNotIn(lastPorts, currentPorts);
    SYSAUDIO_LOGD("LastAudioPorts_size = %lu, CurrentAudioPorts_size = %lu, added_devices_size = %lu, "
                  "removed_devices_size = %lu",
                  static_cast<unsigned long>(lastPorts.size()), static_cast<unsigned long>(currentPorts.size()),
                  static_cast<unsigned long>(added.size()), static_cast<unsigned long>(removed.size()));
    logDevices("added_devices:", added);
    logDevices("removed_devices:", removed);
    followMusicOutput();
    SYSAUDIO_LOGD("end ---->");
}
