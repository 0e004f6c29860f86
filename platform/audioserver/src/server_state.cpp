// The simulated audio server's operations: what each call of the flinger (HAL parameters) and
// policy interfaces does to the server's state. Effects and tracks: server_effects.cpp.
#define LOG_TAG "audioserver_sim"

#include "server_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <log/log.h>
#include <media/AudioParameter.h>

namespace audio_sim {

using ::android::BAD_VALUE;
using ::android::DEAD_OBJECT;
using ::android::OK;

namespace {

// Carries out the flinger and policy calls on one shared state: the operations take mMutex, and
// helpers ending in Locked expect it to be held already, since the mutex is not recursive. A patch
// change raises the patch generation and posts a notice for each registered client, and the
// listing calls return the generation so a client can tell whether its count and its fill belong
// together. When a client's binder dies, the watch below passes it to dropClient, which forgets
// the client and its effects. A reset rebuilds the starting state from the initial ports.
class ClientWatch : public IBinder::DeathRecipient {
  public:
    explicit ClientWatch(std::function<void(const ::android::wp<IBinder>&)> onDeath)
        : mOnDeath(std::move(onDeath)) {}
    void binderDied(const ::android::wp<IBinder>& who) override { mOnDeath(who); }

  private:
    std::function<void(const ::android::wp<IBinder>&)> mOnDeath;
};

// Limit for both the call record and the applied configurations; at 4096 entries the oldest goes
// before a new one is added.
constexpr size_t kMaxCallRecords = 4096;

}  // namespace

// Setup goes through resetLocked, so a new server and a reset one start from the same ports, HAL
// keys and strategies.
ServerState::ServerState(std::vector<PortEntry> ports) : mInitialPorts(std::move(ports)) {
    mClientWatch = sp<ClientWatch>::make([this](const ::android::wp<IBinder>& who) { dropClient(who); });
    std::lock_guard<std::mutex> lock(mMutex);
    resetLocked();
}

ServerState::~ServerState() = default;

// Registered clients stay in mClients and no notice is posted from here. Port ids and patch
// handles start again at 1, so an id kept from before a reset may name a different port
// afterwards.
void ServerState::resetLocked() {
    // The generations keep moving forward, so a client that listed before sees the change.
    mPorts.clear();
    mPresence.clear();
    mNextPortId = 1;
    mNextArrival = 1;
    // Arrival 0 marks a starting port and keeps it out of the newest-first media route;
    // mNextArrival restarts at 1, so the mark stays distinct.
    for (const PortEntry& port : mInitialPorts) addPortLocked(port.role, port.type, port.name, true, 0);
    ++mPortGeneration;
    mChurn = 0;
    mPatchChurn = 0;
    mPatches.clear();
    mNextPatchHandle = 1;
    ++mPatchGeneration;
    mAppliedConfigs.clear();

    // A HAL that knows the keys the system reads back.
    mHalStore = {
        {"cmd_aed_master_volume_mute", "0"}, {"qvl_par_eq_enable", "0"},
        {"qvl_mb_drc_enable", "0"},          {"qvl_fb_drc_enable", "0"},
        {"hal_param_out_dev_delay_time_ms", "0"}, {"HDMIIN Audio Type", "0"},
        {"cmd_hdmiin_audio_stable", "0"},
    };
    mHalReplies.clear();
    mHalLog.clear();

    mVolumeIndex.clear();
    mVolumeDb.clear();
    mForceUse.clear();
    // The stream number doubles as the group id. The attributes are zeroed first because only
    // usage and content type are filled in.
    auto group = [](audio_stream_type_t stream, audio_usage_t usage, audio_content_type_t content) {
        audio_attributes_t attributes;
        std::memset(&attributes, 0, sizeof attributes);
        attributes.usage = usage;
        attributes.content_type = content;
        return AudioAttributes(static_cast<int32_t>(stream), stream, attributes);
    };
    // The last argument is the id that getId returns. The media id 5 must agree with
    // kMediaStrategy in strategyDevicesLocked and with the fallback in getDevicesForAttributes.
    mStrategies = {
        AudioProductStrategy("STRATEGY_PHONE",
                             {group(AUDIO_STREAM_VOICE_CALL, AUDIO_USAGE_VOICE_COMMUNICATION,
                                    AUDIO_CONTENT_TYPE_SPEECH)},
                             1),
        AudioProductStrategy("STRATEGY_SONIFICATION",
                             {group(AUDIO_STREAM_RING, AUDIO_USAGE_NOTIFICATION_TELEPHONY_RINGTONE,
                                    AUDIO_CONTENT_TYPE_SONIFICATION),
                              group(AUDIO_STREAM_NOTIFICATION, AUDIO_USAGE_NOTIFICATION,
                                    AUDIO_CONTENT_TYPE_SONIFICATION)},
                             2),
        AudioProductStrategy("STRATEGY_MEDIA",
                             {group(AUDIO_STREAM_MUSIC, AUDIO_USAGE_MEDIA, AUDIO_CONTENT_TYPE_MUSIC),
                              group(AUDIO_STREAM_MUSIC, AUDIO_USAGE_GAME, AUDIO_CONTENT_TYPE_UNKNOWN)},
                             5),
    };
    mMusicOutputSet = false;
    mMusicOutput = AUDIO_DEVICE_NONE;

    // Effects and tracks of clients stay: their owners hold them.
    resetEffectsLocked();
    mCalls.clear();
    mFailures.clear();
}

// Adds to mPorts and mPresence together. Other methods look up presence with at(), which throws if
// a port has no entry, so the two must stay in step.
void ServerState::addPortLocked(audio_port_role_t role, audio_devices_t type, const std::string& name,
                                bool available, uint64_t arrival) {
    audio_port_v7 port;
    std::memset(&port, 0, sizeof port);
    port.id = mNextPortId++;
    port.role = role;
    port.type = AUDIO_PORT_TYPE_DEVICE;
    // A name longer than the fixed array is cut and still ends in a zero.
    snprintf(port.name, sizeof port.name, "%s", name.c_str());
    port.num_gains = 1;
    // One joint gain from -10000 to 0 millibels in steps of 100, which is -100 dB to 0 dB by 1 dB,
    // with 0 as the default.
    port.gains[0] = {AUDIO_GAIN_MODE_JOINT, 0, -10000, 0, 0, 100, 0, 0};
    port.active_config.id = port.id;
    port.active_config.role = role;
    port.active_config.type = AUDIO_PORT_TYPE_DEVICE;
    port.active_config.ext.device.type = type;
    port.ext.device.hw_module = 1;
    port.ext.device.type = type;
    mPorts.push_back(port);
    mPresence[port.id] = {available, arrival};
}

// The pointer leads into mPorts, so use it only under the lock and before a port is added or
// removed.
const audio_port_v7* ServerState::findPortLocked(audio_port_handle_t id) const {
    for (const audio_port_v7& port : mPorts) {
        if (port.id == id) return &port;
    }
    return nullptr;
}

// The call is recorded before the failure lookup, so a call scripted to fail still shows in the
// record. The lookup leaves the script in place, so the same operation fails again next time.
status_t ServerState::onCall(const char* operation, const std::string& inputs) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCalls.size() == kMaxCallRecords) mCalls.pop_front();
    mCalls.push_back({operation, inputs});
    auto failure = mFailures.find(operation);
    return failure == mFailures.end() ? OK : failure->second;
}

void ServerState::notifyPortsLocked() {
    // The generation and the strong client pointer are copied into the task, so it needs neither
    // the lock nor the client list when it runs.
    const uint32_t generation = mPortGeneration;
    for (const sp<IBinder>& client : mClients) {
        mNotifier.post([client, generation] {
            ::android::interface_cast<::android::IAudioPolicyServiceClient>(client)
                    ->onAudioPortListUpdate(generation);
        });
    }
}

void ServerState::notifyPatchesLocked() {
    const uint32_t generation = mPatchGeneration;
    for (const sp<IBinder>& client : mClients) {
        mNotifier.post([client, generation] {
            ::android::interface_cast<::android::IAudioPolicyServiceClient>(client)
                    ->onAudioPatchListUpdate(generation);
        });
    }
}

// Takes the lock itself, so it must not be called with mMutex held.
void ServerState::dropClient(const ::android::wp<IBinder>& who) {
    std::lock_guard<std::mutex> lock(mMutex);
    mClients.erase(std::remove_if(mClients.begin(), mClients.end(),
                                  [&](const sp<IBinder>& client) { return who == client; }),
                   mClients.end());
    for (auto it = mEffects.begin(); it != mEffects.end();) {
        if (who == it->second.client) {
            // erase returns the next entry; advancing the erased iterator would be undefined.
            it = mEffects.erase(it);
        } else {
            ++it;
        }
    }
}

// Flinger: HAL parameters.

status_t ServerState::setParameters(audio_io_handle_t ioHandle, const String8& keyValuePairs) {
    std::lock_guard<std::mutex> lock(mMutex);
    ALOGD("setParameters(%d): %s", ioHandle, keyValuePairs.c_str());
    // The raw text is logged before parsing, so the log shows what was sent even when it yields no
    // pairs. All io handles share one key store.
    mHalLog.push_back(keyValuePairs.str());
    // Every pair of the text is kept, as the HAL takes them one by one.
    ::android::AudioParameter pairs(keyValuePairs);
    String8 key, value;
    for (size_t i = 0; pairs.getAt(i, key, value) == OK; ++i) mHalStore[key.str()] = value.str();
    return OK;
}

status_t ServerState::getParameters(audio_io_handle_t, const String8& keys, String8* reply) {
    std::lock_guard<std::mutex> lock(mMutex);
    // A scripted reply is found by the whole request text, so a script for one key does not answer
    // a request that lists it with others.
    auto scripted = mHalReplies.find(keys.str());
    if (scripted != mHalReplies.end()) {
        *reply = String8(scripted->second.c_str());
        return OK;
    }
    std::string answer;
    ::android::AudioParameter asked(keys);
    String8 key, unused;
    for (size_t i = 0; asked.getAt(i, key, unused) == OK; ++i) {
        auto found = mHalStore.find(key.str());
        // Unknown keys are left out rather than failing the call: after a reset,
        // "qvl_par_eq_enable;nosuch" gives "qvl_par_eq_enable=0", and a request with no known key
        // gives an empty reply with OK.
        if (found == mHalStore.end()) continue;
        if (!answer.empty()) answer += ';';
        answer += found->first + "=" + found->second;
    }
    *reply = String8(answer.c_str());
    return OK;
}

// Policy: ports and patches.

status_t ServerState::listAudioPorts(audio_port_role_t role, audio_port_type_t type,
                                     uint32_t capacity, uint32_t* count,
                                     std::vector<audio_port_v7>* ports, uint32_t* generation) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<audio_port_v7> listed;
    for (const audio_port_v7& port : mPorts) {
        // A role or type of NONE matches every port. The count reported below is the number of
        // matches, not of ports copied: asking for sinks among the six default ports with capacity
        // 2 gives count 3 and two ports.
        if ((role == AUDIO_PORT_ROLE_NONE || port.role == role) &&
            (type == AUDIO_PORT_TYPE_NONE || port.type == type)) {
            listed.push_back(port);
        }
    }
    // A churning list changes between a client's count and its fill.
    if (capacity > 0 && mChurn > 0) {
        // Each filling call uses up one churn and returns the raised generation. With mChurn at 2,
        // two fills disagree with the count call before them and the third can agree; calls with
        // capacity 0 use none.
        --mChurn;
        ++mPortGeneration;
    }
    *count = static_cast<uint32_t>(listed.size());
    if (listed.size() > capacity) listed.resize(capacity);
    *ports = std::move(listed);
    *generation = mPortGeneration;
    return OK;
}

status_t ServerState::listAudioPatches(uint32_t capacity, uint32_t* count,
                                       std::vector<audio_patch>* patches, uint32_t* generation) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (capacity > 0 && mPatchChurn > 0) {
        --mPatchChurn;
        ++mPatchGeneration;
    }
    patches->clear();
    // The map yields patches in ascending handle order, so a small capacity keeps the lowest
    // handles while the count still covers them all.
    for (const auto& [handle, patch] : mPatches) {
        if (patches->size() < capacity) patches->push_back(patch);
    }
    *count = static_cast<uint32_t>(mPatches.size());
    *generation = mPatchGeneration;
    return OK;
}

status_t ServerState::createAudioPatch(const audio_patch& patch, audio_patch_handle_t replaced,
                                       audio_patch_handle_t* handle) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The counts are checked first because the loops below index fixed arrays of
    // AUDIO_PATCH_PORTS_MAX entries. All checks come before any change, so a refused patch leaves
    // the state and the generation as they were.
    if (patch.num_sources < 1 || patch.num_sources > AUDIO_PATCH_PORTS_MAX || patch.num_sinks < 1 ||
        patch.num_sinks > AUDIO_PATCH_PORTS_MAX) {
        return BAD_VALUE;
    }
    // The role is taken from the server's own port record, not from the role the caller wrote into
    // the config.
    auto known = [&](const audio_port_config& config, audio_port_role_t role) {
        const audio_port_v7* port = findPortLocked(config.id);
        return port != nullptr && port->role == role;
    };
    for (unsigned int i = 0; i < patch.num_sources; ++i) {
        if (!known(patch.sources[i], AUDIO_PORT_ROLE_SOURCE)) return BAD_VALUE;
    }
    for (unsigned int i = 0; i < patch.num_sinks; ++i) {
        if (!known(patch.sinks[i], AUDIO_PORT_ROLE_SINK)) return BAD_VALUE;
    }
    if (replaced != AUDIO_PATCH_HANDLE_NONE && mPatches.count(replaced) == 0) return BAD_VALUE;
    // A replacement keeps its handle and uses up no new one: with patches 1 and 2 made, replacing
    // 1 returns 1 and the next new patch gets 3.
    audio_patch_handle_t made = replaced != AUDIO_PATCH_HANDLE_NONE ? replaced : mNextPatchHandle++;
    audio_patch stored = patch;
    // The caller's id is overwritten so that listings show the handle the server gave.
    stored.id = made;
    mPatches[made] = stored;
    ++mPatchGeneration;
    notifyPatchesLocked();
    *handle = made;
    return OK;
}

status_t ServerState::releaseAudioPatch(audio_patch_handle_t handle) {
    std::lock_guard<std::mutex> lock(mMutex);
    // An unknown or already released handle is refused before the generation moves, so clients get
    // no notice for it.
    if (mPatches.erase(handle) == 0) return BAD_VALUE;
    ++mPatchGeneration;
    notifyPatchesLocked();
    return OK;
}

status_t ServerState::setAudioPortConfig(const audio_port_config& config) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Only the port id is checked; the configuration is recorded as received and the port's
    // active_config is not changed.
    if (findPortLocked(config.id) == nullptr) return BAD_VALUE;
    if (mAppliedConfigs.size() == kMaxCallRecords) mAppliedConfigs.pop_front();
    mAppliedConfigs.push_back(config);
    return OK;
}

// Policy: volumes, connection, force use, strategies.

status_t ServerState::getStreamVolumeIndex(audio_stream_type_t stream, audio_devices_t,
                                           int32_t* index) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The device plays no part: one index is kept per stream, and 10 stands in for a stream
    // without one.
    auto found = mVolumeIndex.find(stream);
    *index = found != mVolumeIndex.end() ? found->second : 10;
    return OK;
}

status_t ServerState::getStreamVolumeDB(audio_stream_type_t stream, int32_t index, audio_devices_t,
                                        float* db) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Levels are looked up by the exact stream and index pair. Without one, index 15 gives 0 dB
    // and index 10 gives -3 * 5 = -15 dB.
    auto found = mVolumeDb.find({stream, index});
    // Without a level of its own an index is 3 dB per step below index 15.
    *db = found != mVolumeDb.end() ? found->second : -3.0f * static_cast<float>(15 - index);
    return OK;
}

status_t ServerState::getDeviceConnectionState(audio_devices_t device, const String8&, int32_t* state) {
    std::lock_guard<std::mutex> lock(mMutex);
    // One available port of the device type is enough, and the address is not compared.
    bool available = std::any_of(mPorts.begin(), mPorts.end(), [&](const audio_port_v7& port) {
        return port.type == AUDIO_PORT_TYPE_DEVICE && port.ext.device.type == device &&
               mPresence.at(port.id).available;
    });
    *state = available ? AUDIO_POLICY_DEVICE_STATE_AVAILABLE : AUDIO_POLICY_DEVICE_STATE_UNAVAILABLE;
    return OK;
}

status_t ServerState::getForceUse(audio_policy_force_use_t usage, int32_t* config) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mForceUse.find(usage);
    *config = found != mForceUse.end() ? found->second : AUDIO_POLICY_FORCE_NONE;
    return OK;
}

status_t ServerState::listAudioProductStrategies(std::vector<AudioProductStrategy>* strategies) {
    std::lock_guard<std::mutex> lock(mMutex);
    *strategies = mStrategies;
    return OK;
}

std::vector<AudioDeviceTypeAddr> ServerState::strategyDevicesLocked(int32_t strategy) const {
    constexpr int32_t kMediaStrategy = 5;
    // A scripted output replaces the whole route, speaker included, and is not checked against the
    // port list.
    if (strategy == kMediaStrategy && mMusicOutputSet) return {AudioDeviceTypeAddr(mMusicOutput, "")};
    // Media goes to the available sinks that arrived, newest first, then the speaker; everything
    // else plays on the speaker.
    std::vector<const audio_port_v7*> route;
    const audio_port_v7* speaker = nullptr;
    for (const audio_port_v7& port : mPorts) {
        const PortPresence& presence = mPresence.at(port.id);
        if (port.role != AUDIO_PORT_ROLE_SINK || port.type != AUDIO_PORT_TYPE_DEVICE || !presence.available) {
            continue;
        }
        if (port.ext.device.type == AUDIO_DEVICE_OUT_SPEAKER && speaker == nullptr) speaker = &port;
        if (strategy == kMediaStrategy && presence.arrival > 0) route.push_back(&port);
    }
    std::sort(route.begin(), route.end(), [this](const audio_port_v7* a, const audio_port_v7* b) {
        return mPresence.at(a->id).arrival > mPresence.at(b->id).arrival;
    });
    // A speaker that arrived later may already be in the route, and the search keeps it from
    // appearing twice. With starting ports plus sinks of arrival 1 and 2, media gets 2, 1,
    // speaker. Without an available speaker, the list for other strategies is empty.
    if (speaker != nullptr && std::find(route.begin(), route.end(), speaker) == route.end()) {
        route.push_back(speaker);
    }
    std::vector<AudioDeviceTypeAddr> devices;
    for (const audio_port_v7* port : route) devices.emplace_back(port->ext.device.type, port->ext.device.address);
    return devices;
}

status_t ServerState::getDevicesForAttributes(const AudioAttributes& attributes,
                                              std::vector<AudioDeviceTypeAddr>* devices) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Matching is by usage alone, and a usage found in no group is routed as media. The break
    // leaves only the inner loop, so a usage listed in two strategies would take the later one.
    int32_t strategy = 5;
    for (const AudioProductStrategy& s : mStrategies) {
        for (const AudioAttributes& group : s.getAudioAttributes()) {
            if (group.getAttributes().usage == attributes.getAttributes().usage) {
                strategy = s.getId();
                break;
            }
        }
    }
    *devices = strategyDevicesLocked(strategy);
    return OK;
}

status_t ServerState::registerClient(const sp<IBinder>& client) {
    if (client == nullptr) return BAD_VALUE;
    std::lock_guard<std::mutex> lock(mMutex);
    // Registering again succeeds without a second entry, so a client gets one notice per change
    // and one death link.
    if (std::find(mClients.begin(), mClients.end(), client) != mClients.end()) return OK;
    // The link is made under the lock and before the client is stored. A death reported right
    // after linking waits in dropClient for the lock, then finds the entry and removes it; a
    // client that is already dead is never stored.
    if (client->linkToDeath(mClientWatch) != OK) return DEAD_OBJECT;
    mClients.push_back(client);
    return OK;
}

}  // namespace audio_sim
