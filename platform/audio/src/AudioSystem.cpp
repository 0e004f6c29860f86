// The audio client's connections to the server: made on demand without waiting, watched for
// death, and the callbacks (errors, port and patch changes, effect errors) run on the callback
// thread.
#define LOG_TAG "AudioSystem"

#include <media/AudioSystem.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <log/log.h>
#include <media/IAudioFlinger.h>
#include <media/IAudioPolicyService.h>
#include <tvhost/audio/service_names.h>
#include <tvhost/audio/test_hooks.h>

#include "callback_thread.h"
#include "framework_internal.h"

namespace android {

using audio_framework::EffectClient;
using audio_framework::postCallback;

namespace {

// Caches one proxy for each of the two audio services in a shared Connections, and passes the
// static AudioSystem calls on to them. A call fetches a missing proxy and links a DeathWatch to
// it; the death notice clears the cache, so the next call connects afresh. Listeners are copied
// under the mutex and called later through postCallback, so none runs with the lock held. Port
// callbacks also need a PolicyClient registered with each new policy service.
class DeathWatch : public IBinder::DeathRecipient {
  public:
    explicit DeathWatch(void (*onDeath)(const wp<IBinder>&)) : mOnDeath(onDeath) {}
    void binderDied(const wp<IBinder>& who) override { mOnDeath(who); }

  private:
    // A plain function is enough, as the state it works on is all in connections().
    void (*mOnDeath)(const wp<IBinder>&);
};

// Port and patch changes from the server, handed to every port callback.
class PolicyClient : public BnAudioPolicyServiceClient {
  public:
    status_t onAudioPortListUpdate(uint32_t generation) override;
    status_t onAudioPatchListUpdate(uint32_t generation) override;
};

// Ties an effect's client to the server that made it. The weak reference doesn't keep a dead proxy
// alive, and compares directly with the one a death notice brings.
struct EffectEntry {
    sp<EffectClient> client;
    wp<IBinder> flinger;
};

struct Connections {
    // Guards all the fields below. It is not recursive, so get_audio_flinger and
    // get_audio_policy_service must release it before they call each other.
    std::mutex mutex;
    sp<IAudioFlinger> flinger;
    sp<IAudioPolicyService> policy;
    // A flinger was lost and no new one has answered yet.
    bool flingerLost = false;
    // Whether the current policy service has accepted policyClient; cleared when that service
    // dies, so that the next one is registered with too.
    bool clientRegistered = false;
    std::vector<audio_error_callback> errorCallbacks;
    std::vector<sp<AudioSystem::AudioPortCallback>> portCallbacks;
    // Holds each client strongly until its AudioEffect unregisters it or its server dies.
    std::vector<EffectEntry> effects;
    // Made when first needed, then reused for every later policy service.
    sp<PolicyClient> policyClient;
    // Both watches must be kept here: linkToDeath holds its recipient only weakly, and without an
    // owner the notice would never arrive.
    sp<DeathWatch> flingerWatch;
    sp<DeathWatch> policyWatch;
};

// Never destroyed: death notices and callbacks may arrive while the process exits.
Connections& connections() {
    static Connections* instance = new Connections();
    return *instance;
}

// Takes the caller's copy of the list, so it can run after the mutex is released. Each callback is
// a task of its own.
void postErrorCallbacks(const std::vector<audio_error_callback>& callbacks, status_t status) {
    for (audio_error_callback callback : callbacks) {
        postCallback([callback, status] { callback(status); });
    }
}

void onFlingerDied(const wp<IBinder>& who) {
    Connections& c = connections();
    std::vector<audio_error_callback> callbacks;
    std::vector<sp<EffectClient>> effects;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        sp<IBinder> dead = who.promote();
        // The cache is cleared only if it still holds the dead server, so a late notice can't drop
        // a newer connection. The null test comes first because a failed promote would otherwise
        // equal an empty cache.
        if (c.flinger != nullptr && IInterface::asBinder(c.flinger) == dead) {
            c.flinger = nullptr;
            c.flingerLost = true;
        }
        callbacks = c.errorCallbacks;
        // Only effects made on the dead server are told and dropped; those already made on a newer
        // one stay.
        auto madeThere = [&](const EffectEntry& e) { return e.flinger == who; };
        for (const EffectEntry& e : c.effects) {
            if (madeThere(e)) effects.push_back(e.client);
        }
        c.effects.erase(std::remove_if(c.effects.begin(), c.effects.end(), madeThere), c.effects.end());
    }
    ALOGW("audio flinger died");
    postErrorCallbacks(callbacks, DEAD_OBJECT);
    // Runs on copies after the lock is released. Each client posts its own event, after the error
    // callbacks have been posted.
    for (const sp<EffectClient>& effect : effects) effect->serverDied();
}

void onPolicyDied(const wp<IBinder>& who) {
    Connections& c = connections();
    std::vector<sp<AudioSystem::AudioPortCallback>> callbacks;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.policy != nullptr && IInterface::asBinder(c.policy) == who.promote()) {
            c.policy = nullptr;
            // The registration died with the server. The port callbacks stay listed and are
            // registered again when the next policy service is reached.
            c.clientRegistered = false;
        }
        callbacks = c.portCallbacks;
    }
    ALOGW("audio policy service died");
    for (const sp<AudioSystem::AudioPortCallback>& callback : callbacks) {
        postCallback([callback] { callback->onServiceDied(); });
    }
}

// The registered service, linked for its death; null when none is registered or it died now.
sp<IBinder> lookUp(const char* name, const sp<DeathWatch>& watch) {
    // checkService answers at once, so a service that is not up yet costs the caller no wait.
    sp<IBinder> binder = defaultServiceManager()->checkService(String16(name));
    if (binder == nullptr) return nullptr;
    // Death notices and the server's oneway calls arrive on the pool.
    ProcessState::self()->startThreadPool();
    // Linking fails if the service has died since the lookup. Null then keeps a dead proxy out of
    // the cache, and the next call tries again.
    if (binder->linkToDeath(watch) != OK) return nullptr;
    return binder;
}

// Gives a copy, so that callers can go through the list without the lock while others add or
// remove callbacks.
std::vector<sp<AudioSystem::AudioPortCallback>> portCallbacks() {
    Connections& c = connections();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.portCallbacks;
}

status_t PolicyClient::onAudioPortListUpdate(uint32_t) {
    for (const auto& callback : portCallbacks()) {
        // Posting lets the server's call return at once, and the strong reference keeps the
        // callback alive until its task runs, even if it is removed meanwhile.
        postCallback([callback] { callback->onAudioPortListUpdate(); });
    }
    return OK;
}

// Atomic because the server's call writes it on one thread while lastToldPatchGeneration may read
// it on another.
std::atomic<uint32_t> gToldPatchGeneration{0};

status_t PolicyClient::onAudioPatchListUpdate(uint32_t generation) {
    for (const auto& callback : portCallbacks()) {
        postCallback([callback] { callback->onAudioPatchListUpdate(); });
    }
    // Stored after the posts: whoever sees this generation and then calls waitForCallbacks knows
    // that the callbacks for it have run.
    gToldPatchGeneration = generation;
    return OK;
}

// Registers this process for port and patch changes with the policy service, once per server.
void registerPolicyClient(const sp<IAudioPolicyService>& policy) {
    Connections& c = connections();
    sp<PolicyClient> client;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        // Nothing to do when registered already, when nobody listens, or when this server has been
        // replaced since the caller fetched it.
        if (c.clientRegistered || c.portCallbacks.empty() || c.policy != policy) return;
        if (c.policyClient == nullptr) c.policyClient = sp<PolicyClient>::make();
        client = c.policyClient;
    }
    // Called without the lock, so a slow server doesn't block other threads or the death notices
    // that need it.
    status_t status = policy->registerClient(IInterface::asBinder(client));
    std::lock_guard<std::mutex> lock(c.mutex);
    // The server may have died during the call. Marking its successor as registered would leave
    // the port callbacks silent, so the flag is set only if the same server is still cached.
    if (status == OK && c.policy == policy) c.clientRegistered = true;
}

}  // namespace

// A server reached through one interface is watched through both while anyone listens: error
// callbacks need the flinger's death notice, port callbacks the policy's registration.
const sp<IAudioFlinger> AudioSystem::get_audio_flinger() {
    Connections& c = connections();
    std::vector<audio_error_callback> answered;
    sp<IAudioFlinger> flinger;
    bool portListeners = false;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        // The usual path: a cached server is returned without a lookup or any callback.
        if (c.flinger != nullptr) return c.flinger;
        if (c.flingerWatch == nullptr) c.flingerWatch = sp<DeathWatch>::make(onFlingerDied);
        sp<IBinder> binder = lookUp(tvhost::audio::kAudioFlingerService, c.flingerWatch);
        if (binder == nullptr) return nullptr;
        c.flinger = interface_cast<IAudioFlinger>(binder);
        flinger = c.flinger;
        // NO_ERROR tells the error callbacks of a recovery. It is sent only for the first
        // connection after a loss, not for the first one of the process.
        if (c.flingerLost) {
            c.flingerLost = false;
            answered = c.errorCallbacks;
        }
        portListeners = !c.portCallbacks.empty();
    }
    postErrorCallbacks(answered, NO_ERROR);
    // Called with the lock released and c.flinger already set, so when the policy side calls back
    // here it gets the cached proxy and the recursion ends.
    if (portListeners) get_audio_policy_service();
    return flinger;
}

const sp<IAudioPolicyService> AudioSystem::get_audio_policy_service() {
    Connections& c = connections();
    sp<IAudioPolicyService> policy;
    bool errorListeners = false;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.policy != nullptr) return c.policy;
        if (c.policyWatch == nullptr) c.policyWatch = sp<DeathWatch>::make(onPolicyDied);
        sp<IBinder> binder = lookUp(tvhost::audio::kAudioPolicyService, c.policyWatch);
        if (binder == nullptr) return nullptr;
        c.policy = interface_cast<IAudioPolicyService>(binder);
        policy = c.policy;
        errorListeners = !c.errorCallbacks.empty();
    }
    // Covers callbacks that were added before an earlier server died; with none listed it does
    // nothing.
    registerPolicyClient(policy);
    // The flinger is fetched for its death watch; the result isn't needed. c.policy is set by now,
    // which ends the recursion from this side.
    if (errorListeners) get_audio_flinger();
    return policy;
}

uintptr_t AudioSystem::addErrorCallback(audio_error_callback cb) {
    // Connected first, so that the next death reaches the callback (and a reconnection now tells
    // only the callbacks that saw the loss).
    get_audio_flinger();
    Connections& c = connections();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The same function is kept once however often it is added, so a single removeErrorCallback
    // drops it for all who added it.
    if (std::find(c.errorCallbacks.begin(), c.errorCallbacks.end(), cb) == c.errorCallbacks.end()) {
        c.errorCallbacks.push_back(cb);
    }
    // The handle is the function's own address, which removeErrorCallback casts back to find the
    // entry.
    return reinterpret_cast<uintptr_t>(cb);
}

// A handle that isn't listed changes nothing. A call posted before the removal still runs.
void AudioSystem::removeErrorCallback(uintptr_t cb) {
    Connections& c = connections();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto& list = c.errorCallbacks;
    list.erase(std::remove(list.begin(), list.end(), reinterpret_cast<audio_error_callback>(cb)),
               list.end());
}

status_t AudioSystem::checkAudioFlinger() {
    sp<IAudioFlinger> flinger = get_audio_flinger();
    if (flinger == nullptr) return DEAD_OBJECT;
    // A cached proxy may belong to a server whose death notice hasn't come yet, so the server is
    // asked directly.
    return IInterface::asBinder(flinger)->pingBinder() == OK ? NO_ERROR : DEAD_OBJECT;
}

status_t AudioSystem::setParameters(audio_io_handle_t ioHandle, const String8& keyValuePairs) {
    sp<IAudioFlinger> flinger = get_audio_flinger();
    if (flinger == nullptr) return DEAD_OBJECT;
    return flinger->setParameters(ioHandle, keyValuePairs);
}

String8 AudioSystem::getParameters(audio_io_handle_t ioHandle, const String8& keys) {
    sp<IAudioFlinger> flinger = get_audio_flinger();
    String8 reply;
    // An unreachable server and a failed call both give empty text, so the caller can't tell them
    // from an empty reply.
    if (flinger == nullptr || flinger->getParameters(ioHandle, keys, &reply) != OK) return String8();
    return reply;
}

namespace {

// The count-or-fill listing of ports and patches: with *count 0 the number only, else up to
// *count records copied into `out`; *count becomes the number (the filled one when fewer fit).
template <typename T, typename List>
status_t listRecords(unsigned int* count, T* out, unsigned int* generation, List list) {
    // A null out is allowed only when just the count is asked for.
    if (count == nullptr || generation == nullptr || (*count != 0 && out == nullptr)) return BAD_VALUE;
    sp<IAudioPolicyService> policy = AudioSystem::get_audio_policy_service();
    if (policy == nullptr) return DEAD_OBJECT;
    uint32_t total = 0;
    uint32_t listedGeneration = 0;
    std::vector<T> listed;
    status_t status = list(policy, *count, &total, &listed, &listedGeneration);
    if (status != OK) return status;
    // Never above the caller's room, even if the server lists more: with *count 2 and 3 records
    // listed, 2 are copied and *count stays 2. With *count 0 nothing is copied, so a null out is
    // not touched, and a total of 5 is reported as 5.
    const unsigned int filled = std::min<unsigned int>(*count, static_cast<unsigned int>(listed.size()));
    std::copy(listed.begin(), listed.begin() + filled, out);
    *count = *count == 0 ? total : std::min<unsigned int>(total, filled);
    *generation = listedGeneration;
    return OK;
}

}  // namespace

status_t AudioSystem::listAudioPorts(audio_port_role_t role, audio_port_type_t type,
                                     unsigned int* num_ports, struct audio_port_v7* ports,
                                     unsigned int* generation) {
    // The lambda only adds role and type to the call; listRecords does the checks, the connection
    // and the copying.
    return listRecords(num_ports, ports, generation,
                       [&](const sp<IAudioPolicyService>& policy, uint32_t capacity, uint32_t* total,
                           std::vector<audio_port_v7>* listed, uint32_t* listedGeneration) {
                           return policy->listAudioPorts(role, type, capacity, total, listed, listedGeneration);
                       });
}

status_t AudioSystem::listAudioPatches(unsigned int* num_patches, struct audio_patch* patches,
                                       unsigned int* generation) {
    return listRecords(num_patches, patches, generation,
                       [](const sp<IAudioPolicyService>& policy, uint32_t capacity, uint32_t* total,
                          std::vector<audio_patch>* listed, uint32_t* listedGeneration) {
                           return policy->listAudioPatches(capacity, total, listed, listedGeneration);
                       });
}

// The handle goes both ways: its value on entry is sent to the server with the patch, so it must
// be initialised, and the server's handle replaces it.
status_t AudioSystem::createAudioPatch(const struct audio_patch* patch, audio_patch_handle_t* handle) {
    if (patch == nullptr || handle == nullptr) return BAD_VALUE;
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    if (policy == nullptr) return DEAD_OBJECT;
    // A separate variable, so a failed call leaves the caller's handle as it was.
    audio_patch_handle_t made = AUDIO_PATCH_HANDLE_NONE;
    status_t status = policy->createAudioPatch(*patch, *handle, &made);
    if (status == OK) *handle = made;
    return status;
}

status_t AudioSystem::releaseAudioPatch(audio_patch_handle_t handle) {
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    if (policy == nullptr) return DEAD_OBJECT;
    return policy->releaseAudioPatch(handle);
}

status_t AudioSystem::setAudioPortConfig(const struct audio_port_config* config) {
    if (config == nullptr) return BAD_VALUE;
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    if (policy == nullptr) return DEAD_OBJECT;
    return policy->setAudioPortConfig(*config);
}

// Index is written only on success.
status_t AudioSystem::getStreamVolumeIndex(audio_stream_type_t stream, int* index,
                                           audio_devices_t device) {
    if (index == nullptr) return BAD_VALUE;
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    if (policy == nullptr) return DEAD_OBJECT;
    int32_t answered = 0;
    status_t status = policy->getStreamVolumeIndex(stream, device, &answered);
    if (status == OK) *index = answered;
    return status;
}

float AudioSystem::getStreamVolumeDB(audio_stream_type_t stream, int index, audio_devices_t device) {
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    float db = 0.0f;
    // Failure gives 0 dB, which may also be a real answer, so the result alone doesn't show
    // whether the server was reached.
    if (policy == nullptr || policy->getStreamVolumeDB(stream, index, device, &db) != OK) return 0.0f;
    return db;
}

// Any failure reads as unavailable, so a device counts as connected only when the server says so.
audio_policy_dev_state_t AudioSystem::getDeviceConnectionState(audio_devices_t device,
                                                               const char* device_address) {
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    int32_t state = AUDIO_POLICY_DEVICE_STATE_UNAVAILABLE;
    if (policy == nullptr ||
        policy->getDeviceConnectionState(device, String8(device_address), &state) != OK) {
        return AUDIO_POLICY_DEVICE_STATE_UNAVAILABLE;
    }
    return static_cast<audio_policy_dev_state_t>(state);
}

// As with the connection state, failure gives the neutral answer, here that nothing is forced.
audio_policy_forced_cfg_t AudioSystem::getForceUse(audio_policy_force_use_t usage) {
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    int32_t config = AUDIO_POLICY_FORCE_NONE;
    if (policy == nullptr || policy->getForceUse(usage, &config) != OK) return AUDIO_POLICY_FORCE_NONE;
    return static_cast<audio_policy_forced_cfg_t>(config);
}

status_t AudioSystem::listAudioProductStrategies(AudioProductStrategyVector& strategies) {
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    if (policy == nullptr) return DEAD_OBJECT;
    return policy->listAudioProductStrategies(&strategies);
}

status_t AudioSystem::getDevicesForAttributes(const AudioAttributes& aa,
                                              AudioDeviceTypeAddrVector* devices) {
    if (devices == nullptr) return BAD_VALUE;
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    if (policy == nullptr) return DEAD_OBJECT;
    return policy->getDevicesForAttributes(aa, devices);
}

status_t AudioSystem::addAudioPortCallback(const sp<AudioPortCallback>& callback) {
    if (callback == nullptr) return BAD_VALUE;
    Connections& c = connections();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        auto& list = c.portCallbacks;
        // A callback is listed once; unlike with error callbacks, adding it again is an error.
        if (std::find(list.begin(), list.end(), callback) != list.end()) return INVALID_OPERATION;
    }
    // Connected before the callback is listed, so DEAD_OBJECT means that it was not added and the
    // caller may simply try again.
    sp<IAudioPolicyService> policy = get_audio_policy_service();
    if (policy == nullptr) return DEAD_OBJECT;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.portCallbacks.push_back(callback);
    }
    // Needed even though connecting registers too: that step is skipped while no callback is
    // listed, and not reached at all when the policy was cached.
    registerPolicyClient(policy);
    return OK;
}

// Only the list changes: the process stays registered with the server, so a callback added later
// needs no new registration. Calls already posted still run.
status_t AudioSystem::removeAudioPortCallback(const sp<AudioPortCallback>& callback) {
    Connections& c = connections();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto& list = c.portCallbacks;
    auto found = std::find(list.begin(), list.end(), callback);
    if (found == list.end()) return INVALID_OPERATION;
    list.erase(found);
    return OK;
}

namespace audio_framework {

void removeAllPortCallbacks() {
    Connections& c = connections();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.portCallbacks.clear();
}

// From here until unregisterEffect, the death of this flinger reaches the client through
// onFlingerDied.
void registerEffect(const sp<EffectClient>& client, const sp<IBinder>& flinger) {
    Connections& c = connections();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.effects.push_back({client, flinger});
}

// Does nothing if the server's death has already dropped the entry, so an AudioEffect can call it
// in either case.
void unregisterEffect(const sp<EffectClient>& client) {
    Connections& c = connections();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.effects.erase(std::remove_if(c.effects.begin(), c.effects.end(),
                                   [&](const EffectEntry& e) { return e.client == client; }),
                    c.effects.end());
}

}  // namespace audio_framework

}  // namespace android

void tvhost::audio::removeAllAudioPortCallbacks() {
    android::audio_framework::removeAllPortCallbacks();
}

unsigned int tvhost::audio::lastToldPatchGeneration() {
    return android::gToldPatchGeneration.load();
}
