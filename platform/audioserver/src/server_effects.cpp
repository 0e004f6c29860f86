// Effect instances and tracks of the simulated audio server: what the flinger's effect and track
// calls do, and the control requests that show them, script their answers and send their events.
// An effect is an instance with an id, made from a type and implementation pair; two pairs that
// share an implementation are two effects. Every parameter block an effect receives is logged as
// it arrived.
#define LOG_TAG "audioserver_sim"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <log/log.h>
#include <media/AudioEffect.h>
#include <system/audio_effect.h>
#include <tvhost/audio/binder_call.h>

#include "control_parse.h"
#include "server_state.h"

namespace audio_sim {

using ::android::BAD_VALUE;
using ::android::DEAD_OBJECT;
using ::android::INVALID_OPERATION;
using ::android::NAME_NOT_FOUND;
using ::android::OK;

namespace {

// The effect implementations behind the ids the system knows.
struct EffectKind {
    const char* name;
    // The ids are kept as text and parsed on each lookup; both are needed to name one kind, since
    // either may occur in more than one row.
    const char* type;
    const char* uuid;
};

// The order decides lookups by a single id. The implementation id
// ec7178ec-e5e1-4432-a3f4-4657e6795210 alone finds "TrebleBass", not "True Surround HD", and the
// type shared by "TrebleBass" and "TrebleBass (tuning)" also finds the former. Moving rows changes
// which effect such a request gets.
constexpr EffectKind kEffectKinds[] = {
    {"Balance", "7cb34dc0-242e-11e6-bb63-0002a5d5c51b", "6f33b3a0-578e-11e5-892f-0002a5d5c51b"},
    {"Avl", "4a959f5c-e33a-4df2-8c3f-3066f9275edf", "08246a2a-b2d3-4621-b804-42c9b478eb9d"},
    {"Hpeq", "ce2c14af-84df-4c36-acf5-87e428ed05fc", "049754aa-c4cf-439f-897e-37dd0c381120"},
    {"TrebleBass", "7e282240-242e-11e6-bb63-0002a5d5c51b", "ec7178ec-e5e1-4432-a3f4-4657e6795210"},
    {"True Surround HD", "1424f5a0-2457-11e6-9fe0-0002a5d5c51b", "ec7178ec-e5e1-4432-a3f4-4657e6795210"},
    {"VirtualX", "5112a99e-b8b9-4c5e-91fd-a804d29c36b2", "61821587-ce3c-4aac-9122-86d874ea1fb1"},
    {"DPE", "f70bcbf4-7457-11ec-b4f0-020017000b7b", "3f16eef0-7459-11ec-9272-020017000b7b"},
    {"Dap", "34033483-c5e9-4ff6-8b6b-0002a5d5c51b", "86cafba6-3ff3-485d-b8df-0de96b34b272"},
    {"DBX", "a41cedc0-578e-11e5-9cb0-0002a5d5c51b", "07210842-7432-4624-8b97-35ac8782efa3"},
    {"QVLPEQ", "c70c903c-f239-6be4-5365-231c3feb135c", "2484df0d-4586-8a71-7c92-74b6543df8e6"},
    {"HearAid", "b03b05af-6ac4-4832-7670-01f01aa7d147", "423095c3-e160-e4e3-fdf5-6daf5064a65c"},
    {"TrebleBass (tuning)", "7e282240-242e-11e6-bb63-0002a5d5c51b", "76733af0-2889-11e2-81c1-0800200c9a66"},
    {"GEQ", "9e8f5f1c-47ea-4ed1-a02c-0002a5d5c51b", "2e2a5fa6-cae8-45f5-bb70-a29c1f3074b2"},
};

// Records kept for effect-log; the oldest go first beyond this.
constexpr size_t kMaxEffectRecords = 16384;

effect_uuid_t parseUuid(const char* text) {
    effect_uuid_t uuid = *EFFECT_UUID_NULL;
    ::android::AudioEffect::stringToGuid(text, &uuid);
    return uuid;
}

std::string uuidText(const effect_uuid_t& uuid) {
    // A UUID in text form takes 36 characters and a terminator, so 40 bytes hold it.
    char text[40];
    ::android::AudioEffect::guidToString(&uuid, text, sizeof text);
    return text;
}

// The implementation asked for: the pair when both ids are given, else the first kind with the
// implementation id, else the first kind of the type.
const EffectKind* findEffectKind(const effect_uuid_t& uuid, const effect_uuid_t& type) {
    // A null id means that the caller did not give it, and its half of the test then passes for
    // each row. With both ids null the first row matches.
    const bool byUuid = uuid != *EFFECT_UUID_NULL;
    const bool byType = type != *EFFECT_UUID_NULL;
    for (const EffectKind& kind : kEffectKinds) {
        if ((!byUuid || parseUuid(kind.uuid) == uuid) && (!byType || parseUuid(kind.type) == type)) {
            return &kind;
        }
    }
    return nullptr;
}

// The parameter of a block (psize bytes after the header); false when the sizes do not fit.
bool blockParam(const std::vector<uint8_t>& block, effect_param_t* header, std::vector<uint8_t>* param) {
    // The sizes come from the client, so they are bounded before being used in sums or copies.
    // vsize is capped but not compared with the block's length, because a request to read may
    // carry no value bytes; blockValue handles the shortfall. *header may already be filled when
    // false is returned.
    if (block.size() < sizeof(effect_param_t)) return false;
    std::memcpy(header, block.data(), sizeof(effect_param_t));
    if (header->psize == 0 || header->psize > 1024 || header->vsize > 64 * 1024) return false;
    if (block.size() < sizeof(effect_param_t) + header->psize) return false;
    param->assign(block.begin() + sizeof(effect_param_t), block.begin() + sizeof(effect_param_t) + header->psize);
    return true;
}

// The value bytes of a block as far as it holds them (at most vsize).
std::vector<uint8_t> blockValue(const std::vector<uint8_t>& block, const effect_param_t& header) {
    // For a 4-byte parameter the value starts at 12 + 4 = 16. If vsize is 4 and the block has only
    // 18 bytes, the result is the 2 bytes present; a block that ends at or before the start gives
    // none.
    const size_t start = sizeof(effect_param_t) + effect_param_value_offset(header.psize);
    if (block.size() <= start) return {};
    const size_t end = std::min(block.size(), start + header.vsize);
    return std::vector<uint8_t>(block.begin() + start, block.begin() + end);
}

// The whole parameter is the key, not just its first word, so parameters that begin alike but go
// on differently hold separate values.
std::string paramKey(const std::vector<uint8_t>& param) {
    return tvhost::audio::hexBytes(param.data(), param.size());
}

// A parameter id as the scripts and the log name it: its 32-bit word.
std::string paramKey(int32_t id) {
    // Goes through the same conversion as the overload for blocks, so a script for id 5 is found
    // by a block whose parameter is exactly the four bytes of that integer.
    return tvhost::audio::hexBytes(&id, sizeof id);
}

// Takes the first four bytes at most and leaves the rest zero when there are fewer. Longer
// parameters that share a first word therefore show the same number in the log although their keys
// differ.
int32_t paramId(const std::vector<uint8_t>& param) {
    uint32_t word = 0;
    std::memcpy(&word, param.data(), std::min(param.size(), sizeof word));
    return static_cast<int32_t>(word);
}

}  // namespace

// Needs mMutex held by the caller. Looks the call up with find() so that asking does not add an
// entry.
status_t ServerState::failureLocked(const std::string& call) const {
    auto failure = mFailures.find(call);
    return failure == mFailures.end() ? OK : failure->second;
}

// The instances themselves survive with their ids, control and enabled flags, so clients can go on
// using the effects they hold; only stored values, scripts and the log go.
void ServerState::resetEffectsLocked() {
    for (auto& [id, effect] : mEffects) {
        effect.values.clear();
        effect.scripts.clear();
    }
    mImplementationScripts.clear();
    mEffectLog.clear();
}

void ServerState::notifyEffectLocked(const sp<IBinder>& client, int32_t event, int32_t value) {
    if (client == nullptr) return;
    // The client is captured as a strong pointer, which keeps its binder alive until the notice
    // has run, even if the effect is released first. Posting instead of calling keeps the call to
    // the client out of the section under mMutex.
    mNotifier.post([client, event, value] {
        ::android::interface_cast<::android::IEffectClient>(client)->onEffectEvent(event, value);
    });
}

void ServerState::logEffectRecordLocked(const EffectInstance& effect, bool isSet, const std::vector<uint8_t>& block) {
    // Dropping one record before adding one keeps the log at 16384 at most. The type is stored as
    // text with a copy of the block, so a record stays readable after its effect is gone.
    if (mEffectLog.size() == kMaxEffectRecords) mEffectLog.pop_front();
    mEffectLog.push_back({effect.id, uuidText(effect.type), isSet, block});
}

// A script set on the instance wins over one set for its implementation. The returned pointer
// leads into the maps, so it may be used only while the lock is held and the scripts are
// unchanged. Kinds that share an implementation id also share its scripts.
const ServerState::EffectScript* ServerState::effectScriptLocked(const EffectInstance& effect,
                                                                 const std::string& param) const {
    auto own = effect.scripts.find(param);
    if (own != effect.scripts.end()) return &own->second;
    auto implementation = mImplementationScripts.find(uuidText(effect.uuid));
    if (implementation == mImplementationScripts.end()) return nullptr;
    auto scripted = implementation->second.find(param);
    return scripted != implementation->second.end() ? &scripted->second : nullptr;
}

// Flinger: effects.

status_t ServerState::createEffect(const EffectCreateRequest& request, const String8& packageName,
                                   const sp<IBinder>& client, int32_t* id, bool* enabled, int32_t* initStatus) {
    std::lock_guard<std::mutex> lock(mMutex);
    const EffectKind* kind = findEffectKind(request.uuid, request.type);
    // Comes before an id is taken, so a request for an unknown effect leaves no trace in the
    // server's state.
    if (kind == nullptr) return NAME_NOT_FOUND;
    EffectInstance instance{};
    instance.id = mNextEffectId++;
    instance.uuid = parseUuid(kind->uuid);
    instance.type = parseUuid(kind->type);
    instance.name = kind->name;
    instance.request = request;
    instance.package = packageName.str();
    instance.enabled = false;
    instance.hasControl = true;
    instance.client = client;
    // One creator controls an effect on a session: an equal or higher priority takes it over.
    for (auto& [otherId, other] : mEffects) {
        // Only an effect of the same type and implementation on the same session that now has
        // control is a rival. The new instance is not yet in mEffects and so is not compared with
        // itself.
        if (other.uuid != instance.uuid || other.type != instance.type ||
            other.request.session != request.session || !other.hasControl) {
            continue;
        }
        // With a holder at priority 0, a request at 0 takes control and the old client is told
        // with value 0. With a holder at 5, the same request is still created but starts without
        // control.
        if (request.priority >= other.request.priority) {
            other.hasControl = false;
            notifyEffectLocked(other.client, ::android::AudioEffect::EVENT_CONTROL_STATUS_CHANGED, 0);
        } else {
            instance.hasControl = false;
        }
    }
    // Links the client's binder to mClientWatch, which is told if the client's process dies. A
    // request without a client has nothing to watch.
    if (client != nullptr) client->linkToDeath(mClientWatch);
    *id = instance.id;
    *enabled = false;
    *initStatus = failureLocked("AudioEffect::initCheck");
    mEffects.emplace(instance.id, std::move(instance));
    // A failure set for "AudioEffect::initCheck" goes out through *initStatus only: the effect
    // exists, has its id, and the call itself succeeds.
    return OK;
}

// The id is never looked up again after this; a second release of the same id gets BAD_VALUE.
status_t ServerState::releaseEffect(int32_t id) {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEffects.erase(id) > 0 ? OK : BAD_VALUE;
}

status_t ServerState::setEffectEnabled(int32_t id, bool enabled) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mEffects.find(id);
    if (found == mEffects.end()) return BAD_VALUE;
    // An effect that lost control to another creator stays alive but cannot be switched on or off
    // by its client.
    if (!found->second.hasControl) return INVALID_OPERATION;
    found->second.enabled = enabled;
    return OK;
}

// Two results are kept apart: the return value tells whether the call was acceptable, and
// *effectStatus is the effect's own answer, written only when the return value is OK.
status_t ServerState::setEffectParameter(int32_t id, const std::vector<uint8_t>& block, int32_t* effectStatus) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mEffects.find(id);
    if (found == mEffects.end()) return BAD_VALUE;
    EffectInstance& effect = found->second;
    effect_param_t header;
    std::vector<uint8_t> param;
    if (!blockParam(block, &header, &param)) return BAD_VALUE;
    // Logged ahead of the control check, so a write refused for lack of control still appears in
    // effect-log. A block that blockParam refuses does not.
    logEffectRecordLocked(effect, true, block);
    if (!effect.hasControl) return INVALID_OPERATION;
    const std::string key = paramKey(param);
    const EffectScript* script = effectScriptLocked(effect, key);
    // Only a scripted error stops the write, and the earlier value then stays. A script with
    // status 0 and a value lets the write through, but reads go on answering the scripted value
    // until the script is removed.
    if (script != nullptr && script->status != OK) {
        *effectStatus = script->status;
        return OK;
    }
    effect.values[key] = blockValue(block, header);
    *effectStatus = OK;
    return OK;
}

// Reading needs no control. The effect's own status travels in the header of the answer, so a
// parameter that was never set gives OK as the return value and BAD_VALUE inside the block.
status_t ServerState::getEffectParameter(int32_t id, const std::vector<uint8_t>& block,
                                         std::vector<uint8_t>* answer) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mEffects.find(id);
    if (found == mEffects.end()) return BAD_VALUE;
    const EffectInstance& effect = found->second;
    effect_param_t header;
    std::vector<uint8_t> param;
    if (!blockParam(block, &header, &param)) return BAD_VALUE;
    logEffectRecordLocked(effect, false, block);
    const std::string key = paramKey(param);
    const EffectScript* script = effectScriptLocked(effect, key);
    const std::vector<uint8_t>* value = nullptr;
    effect_param_t out = header;
    out.status = OK;
    // A script decides the answer when it holds an error or a value to give; otherwise the value
    // last stored by setEffectParameter is used. A scripted error carries no value bytes.
    if (script != nullptr && (script->status != OK || script->fills)) {
        out.status = script->status;
        if (script->status == OK) value = &script->value;
    } else {
        auto stored = effect.values.find(key);
        if (stored != effect.values.end()) {
            value = &stored->second;
        } else {
            out.status = BAD_VALUE;
        }
    }
    // The answer never holds more than the caller asked for. With a 4-byte parameter, 8 bytes
    // asked and 4 stored, vsize becomes 4 and the block is 12 + 4 + 4 = 20 bytes long.
    out.vsize = value != nullptr ? std::min<uint32_t>(header.vsize, static_cast<uint32_t>(value->size())) : 0;
    const size_t valueStart = sizeof(effect_param_t) + effect_param_value_offset(header.psize);
    // Filling with zeros first gives any gap between the parameter and the value a defined
    // content.
    answer->assign(valueStart + out.vsize, 0);
    std::memcpy(answer->data(), &out, sizeof out);
    std::copy(param.begin(), param.end(), answer->begin() + sizeof(effect_param_t));
    if (out.vsize > 0) std::copy(value->begin(), value->begin() + out.vsize, answer->begin() + valueStart);
    return OK;
}

// Flinger: tracks.

status_t ServerState::createTrack(const TrackCreateRequest& request, int32_t* id, int32_t* initStatus) {
    std::lock_guard<std::mutex> lock(mMutex);
    *id = mNextTrackId++;
    *initStatus = failureLocked("AudioTrack::initCheck");
    // A new track starts at full volume on both sides and not started. It is kept even when
    // *initStatus reports a scripted failure, so it can still be released by its id.
    mTracks[*id] = {request, 1.0f, 1.0f, false};
    return OK;
}

status_t ServerState::releaseTrack(int32_t id) {
    std::lock_guard<std::mutex> lock(mMutex);
    return mTracks.erase(id) > 0 ? OK : BAD_VALUE;
}

// The change runs with mMutex held, so it must not call a method that takes the lock. It is not
// run at all for an unknown id.
status_t ServerState::changeTrack(int32_t id, const std::function<void(TrackInstance&)>& change) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mTracks.find(id);
    if (found == mTracks.end()) return BAD_VALUE;
    change(found->second);
    return OK;
}

// Both sides change under one lock, so a listing never shows one new and one old level. The levels
// are stored as given, without clamping.
status_t ServerState::setTrackVolume(int32_t id, float left, float right) {
    return changeTrack(id, [&](TrackInstance& track) {
        track.left = left;
        track.right = right;
    });
}

status_t ServerState::startTrack(int32_t id) {
    return changeTrack(id, [](TrackInstance& track) { track.started = true; });
}

status_t ServerState::stopTrack(int32_t id) {
    return changeTrack(id, [](TrackInstance& track) { track.started = false; });
}

// Control requests.

std::string ServerState::controlEffects(const std::vector<std::string>&) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    char line[512];
    for (const auto& [id, effect] : mEffects) {
        const EffectCreateRequest& r = effect.request;
        // The precision given to "%.*s" stops at the size of the address array, so the text needs
        // no terminator within it.
        snprintf(line, sizeof line,
                 "%d %s %s %d priority=%d session=%d io=%d device=%#x address=%.*s probe=%d control=%d "
                 "uid=%d pid=%d package=%s name=%s\n",
                 id, uuidText(effect.type).c_str(), uuidText(effect.uuid).c_str(), effect.enabled ? 1 : 0,
                 r.priority, r.session, r.io, r.deviceType, static_cast<int>(sizeof r.deviceAddress), r.deviceAddress, r.probe, effect.hasControl ? 1 : 0,
                 r.uid, r.pid, effect.package.c_str(), effect.name.c_str());
        text += line;
    }
    return text;
}

std::string ServerState::controlEffectLog(const std::vector<std::string>&) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const EffectRecord& record : mEffectLog) {
        effect_param_t header;
        std::vector<uint8_t> param;
        // The result needs no check: both callers of logEffectRecordLocked log a block only after
        // blockParam accepted it, so the header and the parameter are filled. A new caller must do
        // the same.
        blockParam(record.block, &header, &param);
        const std::vector<uint8_t> value = blockValue(record.block, header);
        // vsize is what the header claims, while the value lists the bytes the block really held,
        // so the two may differ, above all for reads.
        text += std::to_string(record.effect) + " " + record.type + (record.isSet ? " set" : " get") +
                " param=" + std::to_string(paramId(param)) + " psize=" + std::to_string(header.psize) +
                " vsize=" + std::to_string(header.vsize) +
                " value=" + tvhost::audio::hexBytes(value.data(), value.size()) + "\n";
    }
    return text;
}

std::string ServerState::controlEffectEvent(const std::vector<std::string>& words) {
    const char* usage =
            "usage: effect-event ID|all EVENT [VALUE]   (VALUE: the control or enable flag, 0 by default; "
            "the status of an error, -32 by default)\n";
    int32_t id = 0, event = 0;
    const bool all = words[1] == "all";
    if ((!all && !parseInt32(words[1], &id)) || !parseInt32(words[2], &event)) return usage;
    // The default depends on the event, so it is set before the optional VALUE overwrites it.
    int32_t value = event == ::android::AudioEffect::EVENT_ERROR ? DEAD_OBJECT : 0;
    if (words.size() > 3 && !parseInt32(words[3], &value)) return usage;
    std::lock_guard<std::mutex> lock(mMutex);
    // An unknown id is an error, but "all" without any effects still answers ok.
    if (!all && mEffects.count(id) == 0) return "error: no effect " + words[1] + "\n";
    for (auto& [effectId, effect] : mEffects) {
        if (!all && effectId != id) continue;
        // The state follows the event before the client hears of it, so a client told that it lost
        // control is also refused its next write. Other events are only passed on. Giving control
        // to one effect does not take it from another.
        if (event == ::android::AudioEffect::EVENT_CONTROL_STATUS_CHANGED) effect.hasControl = value != 0;
        if (event == ::android::AudioEffect::EVENT_ENABLE_STATUS_CHANGED) effect.enabled = value != 0;
        notifyEffectLocked(effect.client, event, value);
    }
    return "ok\n";
}

std::string ServerState::controlEffectScript(const std::vector<std::string>& words) {
    effect_uuid_t uuid;
    int32_t id = 0, param = 0, status = 0;
    std::vector<uint8_t> value;
    // The UUID form is tried first; a plain number does not parse as one and is then read as an
    // instance id.
    const bool byUuid = ::android::AudioEffect::stringToGuid(words[1].c_str(), &uuid) == OK;
    if ((!byUuid && !parseInt32(words[1], &id)) || !parseInt32(words[2], &param) ||
        !parseInt32(words[3], &status) || (words.size() > 4 && !parseHex(words[4], &value))) {
        return "usage: effect-script ID|UUID PARAM STATUS [VALUE_HEX]\n";
    }
    std::lock_guard<std::mutex> lock(mMutex);
    EffectScripts* scripts = nullptr;
    if (byUuid) {
        // Creates the entry when there is none, so an implementation can be scripted before any
        // effect of it exists. The uuid is turned back into text so that the key is spelled as in
        // effectScriptLocked.
        scripts = &mImplementationScripts[uuidText(uuid)];
    } else {
        auto found = mEffects.find(id);
        // Unlike an implementation, an instance must exist, because its scripts live inside it and
        // end with it.
        if (found == mEffects.end()) return "error: no effect " + words[1] + "\n";
        scripts = &found->second.scripts;
    }
    // Status 0 with no value removes the script, after which an instance falls back to its
    // implementation's script, if there is one. An empty VALUE_HEX still counts as a value: reads
    // then succeed with no bytes.
    if (status == OK && words.size() == 4) {
        scripts->erase(paramKey(param));
    } else {
        (*scripts)[paramKey(param)] = {status, words.size() > 4, value};
    }
    return "ok\n";
}

std::string ServerState::controlTracks(const std::vector<std::string>&) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    char line[512];
    for (const auto& [id, track] : mTracks) {
        const TrackCreateRequest& r = track.request;
        // Stays as it is when the request brought no attributes, so their fields are not read.
        std::string attributes = "attributes=none";
        if (r.hasAttributes) {
            snprintf(line, sizeof line, "content=%d usage=%d source=%d attr_flags=%#x tags=%.*s",
                     r.attributes.content_type, r.attributes.usage, r.attributes.source, r.attributes.flags,
                     static_cast<int>(sizeof r.attributes.tags), r.attributes.tags);
            // Copied into a string of its own because the next snprintf writes over the same
            // buffer.
            attributes = line;
        }
        snprintf(line, sizeof line,
                 "%d stream=%d rate=%u format=%#x channels=%#x frames=%llu flags=%#x callback=%d "
                 "notification_frames=%d java=%d session=%d transfer=%d offload=%d uid=%d pid=%d %s "
                 "reconnect=%d speed=%g device=%d volume=%g,%g started=%d\n",
                 id, r.stream, r.sampleRate, r.format, r.channelMask, static_cast<unsigned long long>(r.frameCount),
                 r.flags, r.hasCallback, r.notificationFrames, r.threadCanCallJava, r.session, r.transferType,
                 r.hasOffloadInfo, r.uid, r.pid, attributes.c_str(), r.doNotReconnect,
                 static_cast<double>(r.maxRequiredSpeed), r.selectedDeviceId, static_cast<double>(track.left),
                 static_cast<double>(track.right), track.started ? 1 : 0);
        text += line;
    }
    return text;
}

}  // namespace audio_sim
