// The control requests of the simulated audio server: one row per command, each a method that
// reads or changes the server's state.
#define LOG_TAG "audioserver_sim"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <log/log.h>
#include <media/AudioEffect.h>

#include "control_parse.h"
#include "server_state.h"

namespace audio_sim {

namespace {

// Turns each entry of the two operation lists into its name as a string. The comma inside the
// macro lets the lists and the two initCheck names below run together in one array.
#define TVHOST_AUDIO_NAME(name, params, args) #name,
// The operations, and what the server answers in a result rather than by failing a call: the
// init of an effect or a track that was made.
constexpr const char* kOperations[] = {
    AUDIO_FLINGER_OPERATIONS(TVHOST_AUDIO_NAME) AUDIO_POLICY_OPERATIONS(TVHOST_AUDIO_NAME)
    "AudioEffect::initCheck", "AudioTrack::initCheck"};
#undef TVHOST_AUDIO_NAME

const char* roleName(audio_port_role_t role) {
    return role == AUDIO_PORT_ROLE_SINK ? "sink" : role == AUDIO_PORT_ROLE_SOURCE ? "source" : "none";
}

// The device types of a patch's sources or sinks, joined by ",".
std::string deviceTypes(const audio_port_config* configs, unsigned int count) {
    std::string text;
    for (unsigned int i = 0; i < count; ++i) {
        if (i > 0) text += ",";
        text += hexWord(configs[i].ext.device.type);
    }
    return text;
}

}  // namespace

// Base 0 lets the prefix choose the base: "0x10" is 16, "-5" is -5, and a leading zero means
// octal, so "010" is 8. Empty text, trailing characters as in "12a", and values outside the range
// return false and leave *value untouched.
bool parseNumber(const std::string& text, long long low, long long high, long long* value) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

bool parseInt32(const std::string& text, int32_t* value) {
    long long parsed = 0;
    if (!parseNumber(text, INT32_MIN, INT32_MAX, &parsed)) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

// The range runs from the lowest int32_t to the highest uint32_t, and the cast wraps negative
// numbers: "-2147483640" and "0x80000008" give the same word.
bool parseWord(const std::string& text, uint32_t* value) {
    long long parsed = 0;
    if (!parseNumber(text, INT32_MIN, UINT32_MAX, &parsed)) return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

// "0a1B" gives the bytes 0x0a and 0x1b, and empty text gives no bytes and true. An odd length
// returns before *bytes is cleared; a bad pair returns with the bytes before it already in place.
bool parseHex(const std::string& text, std::vector<uint8_t>* bytes) {
    if (text.size() % 2 != 0) return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], '\0'};
        char* end = nullptr;
        unsigned long value = std::strtoul(pair, &end, 16);
        // strtoul itself would take a sign or a blank before a digit, as in "-1" or " 1", so the
        // first character must be a hex digit. The end check covers the second: "1g" and "0x" both
        // stop early and are refused.
        if (*end != '\0' || !isxdigit(static_cast<unsigned char>(pair[0]))) return false;
        bytes->push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// The "#" flag adds "0x" except for zero, so 1024 prints as "0x400" and 0 as plain "0".
std::string hexWord(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%#x", value);
    return text;
}

// Each row holds the name, the usage text, the least and greatest number of words, and the
// handler. The counts include the command itself: hal-reply takes 2 to 3 words, which are its
// name, KEY and perhaps TEXT. The order of the rows is the order in which usage() prints them.
const ServerState::ControlCommand ServerState::kControlCommands[] = {
    {"hal-log", "hal-log", 1, 1, &ServerState::controlHalLog},
    {"hal-reply", "hal-reply KEY [TEXT]   (no TEXT: the store answers again)", 2, 3,
     &ServerState::controlHalReply},
    {"ports", "ports", 1, 1, &ServerState::controlPorts},
    {"add-port", "add-port sink|source TYPE [unavailable] [NAME]   (prints the new port's id)", 3, 5,
     &ServerState::controlAddPort},
    {"remove-port", "remove-port ID", 2, 2, &ServerState::controlRemovePort},
    {"patches", "patches   (HANDLE SOURCE_TYPES SINK_TYPES per patch)", 1, 1, &ServerState::controlPatches},
    {"configs", "configs   (PORT_ID CONFIG_MASK GAIN_MODE GAIN per applied configuration, oldest first)", 1, 1,
     &ServerState::controlConfigs},
    {"churn", "churn N [ports|patches]   (the next N fills see the list change; default ports)", 2, 3,
     &ServerState::controlChurn},
    {"fail", "fail CALL STATUS   (STATUS 0: the call works again)", 3, 3, &ServerState::controlFail},
    {"calls", "calls [CALL]", 1, 2, &ServerState::controlCalls},
    {"effects", "effects", 1, 1, &ServerState::controlEffects},
    {"effect-log", "effect-log", 1, 1, &ServerState::controlEffectLog},
    {"effect-event", "effect-event ID|all EVENT [VALUE]   (VALUE: the control or enable flag, 0 by "
     "default; the status of an error, -32 by default)", 3, 4, &ServerState::controlEffectEvent},
    {"effect-script", "effect-script ID|UUID PARAM STATUS [VALUE_HEX]   (STATUS 0 without VALUE_HEX: "
     "the stored value again)", 4, 5, &ServerState::controlEffectScript},
    {"tracks", "tracks", 1, 1, &ServerState::controlTracks},
    {"volume", "volume INDEX DB   (the music stream's index and its level)", 3, 3, &ServerState::controlVolume},
    {"connect", "connect TYPE 0|1   (the ports of TYPE become unavailable or available)", 3, 3,
     &ServerState::controlConnect},
    {"force-use", "force-use USAGE CONFIG", 3, 3, &ServerState::controlForceUse},
    {"music-output", "music-output TYPE|auto   (auto: the newest available sink, else the speaker)", 2, 2,
     &ServerState::controlMusicOutput},
    {"reset", "reset", 1, 1, &ServerState::controlReset},
};

std::string ServerState::usage() const {
    std::string text = "usage:";
    for (const ControlCommand& command : kControlCommands) text += std::string(" ") + command.usage + "\n      ";
    // Drops the six spaces of indentation that follow the last command but keeps its line break.
    // Those six spaces are as wide as "usage:", which lines the commands up.
    text.resize(text.size() - 6);
    return text;
}

// Runs without the lock, because the handlers take mMutex themselves and a std::mutex cannot be
// locked twice by one thread. For the same reason a handler that holds the lock may call only
// methods that expect it to be held, such as resetLocked.
std::string ServerState::control(const std::vector<std::string>& words) {
    if (words.empty()) return usage();
    for (const ControlCommand& command : kControlCommands) {
        if (words[0] != command.name) continue;
        // The handlers index words up to their minimum count without a check of their own, so a
        // row's minWords must cover each word its handler reads unconditionally.
        if (words.size() < command.minWords || words.size() > command.maxWords) {
            return std::string("usage: ") + command.usage + "\n";
        }
        return (this->*command.handler)(words);
    }
    return usage();
}

std::string ServerState::controlHalLog(const std::vector<std::string>&) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const std::string& line : mHalLog) text += line + "\n";
    return text;
}

std::string ServerState::controlHalReply(const std::vector<std::string>& words) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Two words remove the scripted reply for the key. A third word is stored even when it is
    // empty, so an empty reply differs from no reply.
    if (words.size() == 2) {
        mHalReplies.erase(words[1]);
    } else {
        mHalReplies[words[1]] = words[2];
    }
    return "ok\n";
}

std::string ServerState::controlPorts(const std::vector<std::string>&) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text = "generation " + std::to_string(mPortGeneration) + "\n";
    for (const audio_port_v7& port : mPorts) {
        text += std::to_string(port.id) + " " + roleName(port.role) + " " + hexWord(port.ext.device.type) +
                " " + port.name;
        // at() throws for an id without an entry, so mPresence must have one for each port in
        // mPorts; controlRemovePort erases from both under one lock.
        if (!mPresence.at(port.id).available) text += " unavailable";
        // The configurations are kept oldest first, so searching from the back finds the latest
        // one applied to this port.
        auto applied = std::find_if(mAppliedConfigs.rbegin(), mAppliedConfigs.rend(),
                                    [&](const audio_port_config& config) { return config.id == port.id; });
        if (applied != mAppliedConfigs.rend()) {
            text += " (config_mask " + hexWord(applied->config_mask) + ", gain " +
                    std::to_string(applied->gain.values[0]) + ")";
        }
        text += "\n";
    }
    return text;
}

// The arguments are checked before the lock is taken, so a bad request changes nothing. "add-port
// sink 0x400 unavailable" leaves no name after the flag is taken off, and the port is called "sink
// 0x400".
std::string ServerState::controlAddPort(const std::vector<std::string>& words) {
    uint32_t type = 0;
    if ((words[1] != "sink" && words[1] != "source") || !parseWord(words[2], &type)) {
        return "usage: add-port sink|source TYPE [unavailable] [NAME]\n";
    }
    bool available = true;
    std::string name = words[1] + " " + hexWord(type);
    std::vector<std::string> rest(words.begin() + 3, words.end());
    // The flag is recognised only as the first word after the type. In any later place it is a
    // name or makes one word too many.
    if (!rest.empty() && rest[0] == "unavailable") {
        available = false;
        rest.erase(rest.begin());
    }
    if (rest.size() > 1) return "usage: add-port sink|source TYPE [unavailable] [NAME]\n";
    if (!rest.empty()) name = rest[0];
    std::lock_guard<std::mutex> lock(mMutex);
    const audio_port_role_t role = words[1] == "sink" ? AUDIO_PORT_ROLE_SINK : AUDIO_PORT_ROLE_SOURCE;
    // A port gets an arrival number even when it starts unavailable; controlConnect gives it a
    // newer one when it becomes available.
    addPortLocked(role, type, name, available, mNextArrival++);
    // The generation goes up before the notice, with the lock still held, so whoever asks for the
    // ports after hearing of the change finds the new number.
    ++mPortGeneration;
    notifyPortsLocked();
    ALOGI("port %d added: %s %#x%s", mPorts.back().id, words[1].c_str(), type, available ? "" : " unavailable");
    return std::to_string(mPorts.back().id) + "\n";
}

std::string ServerState::controlRemovePort(const std::vector<std::string>& words) {
    int32_t id = 0;
    if (!parseInt32(words[1], &id)) return "usage: remove-port ID\n";
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = std::find_if(mPorts.begin(), mPorts.end(), [&](const audio_port_v7& p) { return p.id == id; });
    if (found == mPorts.end()) return "error: no port " + words[1] + "\n";
    mPorts.erase(found);
    mPresence.erase(id);
    // A patch cannot outlive one of its ports.
    bool patchesChanged = false;
    // erase() returns the next element, so the iterator moves on by itself only when the patch is
    // kept.
    for (auto it = mPatches.begin(); it != mPatches.end();) {
        const audio_patch& patch = it->second;
        bool uses = false;
        for (unsigned int i = 0; i < patch.num_sources; ++i) uses |= patch.sources[i].id == id;
        for (unsigned int i = 0; i < patch.num_sinks; ++i) uses |= patch.sinks[i].id == id;
        if (uses) {
            it = mPatches.erase(it);
            patchesChanged = true;
        } else {
            ++it;
        }
    }
    ++mPortGeneration;
    notifyPortsLocked();
    // Patches have their own generation and notice, which stay quiet when no patch used the port.
    if (patchesChanged) {
        ++mPatchGeneration;
        notifyPatchesLocked();
    }
    ALOGI("port %d removed", id);
    return "ok\n";
}

std::string ServerState::controlPatches(const std::vector<std::string>&) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const auto& [handle, patch] : mPatches) {
        text += std::to_string(handle) + " " + deviceTypes(patch.sources, patch.num_sources) + " " +
                deviceTypes(patch.sinks, patch.num_sinks) + "\n";
    }
    return text;
}

std::string ServerState::controlConfigs(const std::vector<std::string>&) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const audio_port_config& config : mAppliedConfigs) {
        text += std::to_string(config.id) + " " + hexWord(config.config_mask) + " " + hexWord(config.gain.mode) +
                " " + std::to_string(config.gain.values[0]) + "\n";
    }
    return text;
}

// Sets the counter of one list and leaves the other alone. The new count replaces what was left of
// the earlier one, so "churn 0" ends the effect at once.
std::string ServerState::controlChurn(const std::vector<std::string>& words) {
    long long count = 0;
    const std::string list = words.size() > 2 ? words[2] : "ports";
    if (!parseNumber(words[1], 0, UINT32_MAX, &count) || (list != "ports" && list != "patches")) {
        return "usage: churn N [ports|patches]\n";
    }
    std::lock_guard<std::mutex> lock(mMutex);
    (list == "ports" ? mChurn : mPatchChurn) = static_cast<uint32_t>(count);
    return "ok\n";
}

// Only names from kOperations are accepted, so a misspelt call is answered with the full list
// instead of being stored where no lookup would match it.
std::string ServerState::controlFail(const std::vector<std::string>& words) {
    int32_t status = 0;
    const bool known = std::find_if(std::begin(kOperations), std::end(kOperations), [&](const char* op) {
                           return words[1] == op;
                       }) != std::end(kOperations);
    if (!known || !parseInt32(words[2], &status)) {
        std::string calls;
        for (const char* op : kOperations) calls += std::string(" ") + op;
        return "usage: fail CALL STATUS   (STATUS 0: the call works again)\n       CALL:" + calls + "\n";
    }
    std::lock_guard<std::mutex> lock(mMutex);
    // Status 0 removes the entry rather than storing it; failureLocked answers OK for a call that
    // has no entry.
    if (status == 0) {
        mFailures.erase(words[1]);
    } else {
        mFailures[words[1]] = status;
    }
    return "ok\n";
}

std::string ServerState::controlCalls(const std::vector<std::string>& words) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const CallRecord& call : mCalls) {
        // The filter needs the exact operation name. A name that was never recorded gives empty
        // text, not an error.
        if (words.size() > 1 && call.operation != words[1]) continue;
        text += call.operation + " " + call.inputs + "\n";
    }
    return text;
}

std::string ServerState::controlVolume(const std::vector<std::string>& words) {
    int32_t index = 0;
    // A level is any float, as the platform hands it on: "nan", "inf" and "1e30" too.
    char* end = nullptr;
    const float db = std::strtof(words[2].c_str(), &end);
    // strtof leaves end at the start when it finds no number, which catches empty text; the last
    // test catches trailing characters, as in "-3dB".
    if (!parseInt32(words[1], &index) || end == words[2].c_str() || *end != '\0') {
        return "usage: volume INDEX DB\n";
    }
    std::lock_guard<std::mutex> lock(mMutex);
    // "volume 7 -12.5" makes 7 the current music index and stores -12.5 as the level of that
    // index. Levels set earlier for other indexes stay.
    mVolumeIndex[AUDIO_STREAM_MUSIC] = index;
    mVolumeDb[{AUDIO_STREAM_MUSIC, index}] = db;
    return "ok\n";
}

// The type must match exactly and may belong to several ports, which all change together.
std::string ServerState::controlConnect(const std::vector<std::string>& words) {
    uint32_t type = 0;
    if (!parseWord(words[1], &type) || (words[2] != "0" && words[2] != "1")) return "usage: connect TYPE 0|1\n";
    const bool available = words[2] == "1";
    std::lock_guard<std::mutex> lock(mMutex);
    bool found = false;
    for (const audio_port_v7& port : mPorts) {
        if (port.type != AUDIO_PORT_TYPE_DEVICE || port.ext.device.type != type) continue;
        found = true;
        PortPresence& presence = mPresence.at(port.id);
        // A device that comes again is the newest arrival.
        if (available && !presence.available) presence.arrival = mNextArrival++;
        presence.available = available;
    }
    if (!found) return "error: no port of type " + hexWord(type) + "\n";
    // Reached whenever a port has the type, so the generation and the notice go out even if its
    // availability was already as asked.
    ++mPortGeneration;
    notifyPortsLocked();
    ALOGI("ports of type %#x %s", type, available ? "available" : "unavailable");
    return "ok\n";
}

std::string ServerState::controlForceUse(const std::vector<std::string>& words) {
    int32_t usage = 0, config = 0;
    if (!parseInt32(words[1], &usage) || !parseInt32(words[2], &config)) {
        return "usage: force-use USAGE CONFIG\n";
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mForceUse[usage] = config;
    return "ok\n";
}

std::string ServerState::controlMusicOutput(const std::vector<std::string>& words) {
    uint32_t type = 0;
    const bool automatic = words[1] == "auto";
    if (!automatic && !parseWord(words[1], &type)) return "usage: music-output TYPE|auto\n";
    std::lock_guard<std::mutex> lock(mMutex);
    // For "auto" the type stays 0, and mMusicOutputSet is what marks that no output is forced.
    mMusicOutputSet = !automatic;
    mMusicOutput = type;
    return "ok\n";
}

std::string ServerState::controlReset(const std::vector<std::string>&) {
    std::lock_guard<std::mutex> lock(mMutex);
    resetLocked();
    ALOGI("state reset");
    return "ok\n";
}

}  // namespace audio_sim
