// Everything the simulated audio server holds: device ports with their list generation, whether
// each device is available and when it arrived, patches with their handles, every applied port
// configuration, the HAL key store and its write log, the music volume, force-use settings,
// product strategies and the media route (scripted, or the newest available sink), effect
// instances with every parameter block they received and their scripted answers, tracks, the
// clients told of changes, the record of every call that arrived and the scripted failures. One lock guards it all; the
// operations of both interfaces are its methods, named and shaped as in the interface tables.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <media/IAudioFlinger.h>
#include <media/IAudioPolicyService.h>

#include "notifier.h"

namespace audio_sim {

using ::android::AudioAttributes;
using ::android::AudioDeviceTypeAddr;
using ::android::AudioProductStrategy;
using ::android::EffectCreateRequest;
using ::android::IBinder;
using ::android::sp;
using ::android::status_t;
using ::android::String8;
using ::android::TrackCreateRequest;

// A device port the server starts with (from the default list or a ports file).
struct PortEntry {
    audio_port_role_t role;
    audio_devices_t type;
    std::string name;
};

// What the server knows of a device port beyond its record: whether the device is available,
// and when it arrived (0 for the ports the server started with), which orders the media route.
struct PortPresence {
    bool available;
    uint64_t arrival;
};

// The list used without a ports file.
std::vector<PortEntry> defaultPorts();
// Reads "sink|source TYPE [NAME...]" lines ("#" starts a comment); false with a reason on a bad
// line or an unreadable file.
bool readPortsFile(const std::string& path, std::vector<PortEntry>* ports, std::string* error);

#define TVHOST_AUDIO_DECLARE(name, params, args) status_t name params;

class ServerState : public tvhost::audio::CallObserver {
  public:
    explicit ServerState(std::vector<PortEntry> ports);
    ~ServerState() override;

    status_t onCall(const char* operation, const std::string& inputs) override;

    AUDIO_FLINGER_OPERATIONS(TVHOST_AUDIO_DECLARE)
    AUDIO_POLICY_OPERATIONS(TVHOST_AUDIO_DECLARE)

    // One control request, decoded into words; the reply text ("error: ..." or "usage: ..."
    // when refused).
    std::string control(const std::vector<std::string>& words);

  private:
    // What an effect answers for one parameter instead of what was stored: a status and, for a
    // get with status 0, the value it fills in.
    struct EffectScript {
        status_t status;
        bool fills;
        std::vector<uint8_t> value;
    };
    // Scripts by the parameter's bytes (hex).
    using EffectScripts = std::map<std::string, EffectScript>;
    struct EffectInstance {
        int32_t id;
        effect_uuid_t uuid;
        effect_uuid_t type;
        std::string name;
        // As asked: priority, session, io, device, probe and the creator's uid and pid.
        ::android::EffectCreateRequest request;
        std::string package;
        bool enabled;
        bool hasControl;
        sp<::android::IBinder> client;
        // The value last set for each parameter (by its bytes, hex).
        std::map<std::string, std::vector<uint8_t>> values;
        EffectScripts scripts;
    };
    // One parameter block an effect received, byte for byte.
    struct EffectRecord {
        int32_t effect;
        std::string type;
        bool isSet;
        std::vector<uint8_t> block;
    };
    struct TrackInstance {
        ::android::TrackCreateRequest request;
        float left;
        float right;
        bool started;
    };
    struct CallRecord {
        std::string operation;
        std::string inputs;
    };
    using ControlHandler = std::string (ServerState::*)(const std::vector<std::string>&);
    struct ControlCommand {
        const char* name;
        const char* usage;
        size_t minWords;
        size_t maxWords;
        ControlHandler handler;
    };
    static const ControlCommand kControlCommands[];

    void resetLocked();
    void addPortLocked(audio_port_role_t role, audio_devices_t type, const std::string& name,
                       bool available, uint64_t arrival);
    const audio_port_v7* findPortLocked(audio_port_handle_t id) const;
    void notifyPortsLocked();
    void notifyPatchesLocked();
    void notifyEffectLocked(const sp<::android::IBinder>& client, int32_t event, int32_t value);
    void resetEffectsLocked();
    void logEffectRecordLocked(const EffectInstance& effect, bool isSet, const std::vector<uint8_t>& block);
    const EffectScript* effectScriptLocked(const EffectInstance& effect, const std::string& param) const;
    status_t failureLocked(const std::string& call) const;
    std::vector<::android::AudioDeviceTypeAddr> strategyDevicesLocked(int32_t strategy) const;
    void dropClient(const ::android::wp<::android::IBinder>& who);
    status_t changeTrack(int32_t id, const std::function<void(TrackInstance&)>& change);

    std::string controlHalLog(const std::vector<std::string>& words);
    std::string controlHalReply(const std::vector<std::string>& words);
    std::string controlPorts(const std::vector<std::string>& words);
    std::string controlAddPort(const std::vector<std::string>& words);
    std::string controlRemovePort(const std::vector<std::string>& words);
    std::string controlPatches(const std::vector<std::string>& words);
    std::string controlChurn(const std::vector<std::string>& words);
    std::string controlFail(const std::vector<std::string>& words);
    std::string controlCalls(const std::vector<std::string>& words);
    std::string controlEffects(const std::vector<std::string>& words);
    std::string controlEffectLog(const std::vector<std::string>& words);
    std::string controlEffectEvent(const std::vector<std::string>& words);
    std::string controlEffectScript(const std::vector<std::string>& words);
    std::string controlTracks(const std::vector<std::string>& words);
    std::string controlConfigs(const std::vector<std::string>& words);
    std::string controlVolume(const std::vector<std::string>& words);
    std::string controlConnect(const std::vector<std::string>& words);
    std::string controlForceUse(const std::vector<std::string>& words);
    std::string controlMusicOutput(const std::vector<std::string>& words);
    std::string controlReset(const std::vector<std::string>& words);
    std::string usage() const;

    const std::vector<PortEntry> mInitialPorts;
    mutable std::mutex mMutex;

    std::vector<audio_port_v7> mPorts;
    std::map<audio_port_handle_t, PortPresence> mPresence;
    uint64_t mNextArrival = 1;
    audio_port_handle_t mNextPortId = 1;
    uint32_t mPortGeneration = 1;
    uint32_t mChurn = 0;
    uint32_t mPatchChurn = 0;
    std::map<audio_patch_handle_t, audio_patch> mPatches;
    audio_patch_handle_t mNextPatchHandle = 1;
    uint32_t mPatchGeneration = 1;
    // Every port configuration applied, oldest first.
    std::deque<audio_port_config> mAppliedConfigs;

    std::map<std::string, std::string> mHalStore;
    std::map<std::string, std::string> mHalReplies;
    std::vector<std::string> mHalLog;

    std::map<int32_t, int32_t> mVolumeIndex;
    std::map<std::pair<int32_t, int32_t>, float> mVolumeDb;
    std::map<int32_t, int32_t> mForceUse;
    std::vector<::android::AudioProductStrategy> mStrategies;
    // The media route as scripted; unset, media follows the newest available sink.
    bool mMusicOutputSet = false;
    audio_devices_t mMusicOutput = AUDIO_DEVICE_NONE;

    std::map<int32_t, EffectInstance> mEffects;
    int32_t mNextEffectId = 1;
    // Scripts for every instance of an implementation (by its id text), also ones made later.
    std::map<std::string, EffectScripts> mImplementationScripts;
    std::deque<EffectRecord> mEffectLog;
    std::map<int32_t, TrackInstance> mTracks;
    int32_t mNextTrackId = 1;

    std::vector<sp<::android::IBinder>> mClients;
    sp<::android::IBinder::DeathRecipient> mClientWatch;

    std::deque<CallRecord> mCalls;
    std::map<std::string, status_t> mFailures;

    Notifier mNotifier;
};

}  // namespace audio_sim
