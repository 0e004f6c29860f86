// The operations of the simulated server that keep state the client library depends on.
#pragma once

#include <algorithm>
#include <cstring>

#include <hidl/HidlTransportSupport.h>

#include "sim_answers.h"

namespace tvhal_sim {

namespace state {

inline std::string text(const hidl_string& value) {
    return std::string(value);
}

inline bool sameObject(const sp<ITvhalCallback>& a, const sp<ITvhalCallback>& b) {
    if (a == nullptr || b == nullptr) return a == b;
    // Proxies are made anew per request; the binder behind them is the identity.
    return ::android::hardware::details::getOrCreateCachedBinder(a.get()) ==
           ::android::hardware::details::getOrCreateCachedBinder(b.get());
}

// Transact commands (doTransactCmd, code 320) with their payloads as 4-byte words.
enum TransactCommand : int32_t {
    kGetSpdInfo = 0,
    kSetEmittingLightStatus = 1,
    kSnowControl = 2,
    kSetShopModeState = 3,
    kSetPcMode = 4,
    kSetPvrEncSwitch = 5,
    kGetPvrEncSwitch = 6,
    kGetAtvScanStatus = 7,
    kGetDtvPlayingStatus = 8,
    kSetDtvPlayingStatus = 9,
    kGetMemcVersion = 10,
    kGetVodVideoControl = 11,
    kGetMemcDemoMode = 12,
    kSetHdr10PlusLuminMapping = 13,
    kSetMemcDeJudderLevel = 14,
};

constexpr const char* kMemcVersion = "MEMC-SIM-1.0";

inline std::vector<int32_t> words(const hidl_vec<uint8_t>& payload) {
    std::vector<int32_t> values(payload.size() / 4);
    if (!values.empty()) std::memcpy(values.data(), payload.data(), values.size() * 4);
    return values;
}

inline void appendWord(std::vector<uint8_t>* reply, int32_t value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    reply->insert(reply->end(), bytes, bytes + 4);
}

// The SPD infoframe of command 0: packet type, version, length, checksum, vendor name (8),
// description (16), source information (8 is a game console), padding.
inline std::vector<uint8_t> spdInfoframe() {
    std::vector<uint8_t> frame(32, 0);
    frame[0] = 0x83;
    frame[1] = 0x01;
    frame[2] = 25;
    std::memcpy(&frame[4], "QUORVEL", 7);
    std::memcpy(&frame[12], "SIMULATED TV", 12);
    frame[28] = 8;
    return frame;
}

// Commands that store their words give result 0 and no reply; an unknown command gives -1.
inline std::tuple<int32_t, hidl_vec<uint8_t>> transact(TvhalServerSim& sim, int32_t command,
                                                       const hidl_vec<uint8_t>& payload) {
    std::string scripted;
    if (sim.scriptedTransactReply(command, &scripted)) {
        std::tuple<int32_t, hidl_vec<uint8_t>> reply;
        // Checked when it was scripted.
        ListFromText<List<I32, VecU8>>::parse(scripted, &reply, nullptr);
        return reply;
    }
    std::lock_guard<std::mutex> lock(sim.mMutex);
    std::vector<uint8_t> reply;
    int32_t result = 0;
    auto stored = [&](int32_t which) {
        auto it = sim.mTransactState.find(which);
        return it == sim.mTransactState.end() || it->second.empty() ? 0 : it->second[0];
    };
    switch (command) {
        case kGetSpdInfo:
            reply = spdInfoframe();
            break;
        case kGetPvrEncSwitch:
            appendWord(&reply, stored(kSetPvrEncSwitch) != 0 ? 1 : 0);
            break;
        case kGetAtvScanStatus:
            result = 0;
            break;
        case kGetDtvPlayingStatus:
            result = stored(kSetDtvPlayingStatus);
            break;
        case kGetMemcVersion: {
            const size_t length = std::strlen(kMemcVersion);
            appendWord(&reply, static_cast<int32_t>(length));
            reply.insert(reply.end(), kMemcVersion, kMemcVersion + length);
            break;
        }
        case kGetVodVideoControl:
            result = sim.mVodVideoControl ? 1 : 0;
            break;
        case kGetMemcDemoMode:
            appendWord(&reply, sim.mMemcDemoMode);
            break;
        case kSetEmittingLightStatus:
        case kSnowControl:
        case kSetShopModeState:
        case kSetPcMode:
        case kSetPvrEncSwitch:
        case kSetDtvPlayingStatus:
        case kSetHdr10PlusLuminMapping:
        case kSetMemcDeJudderLevel:
            sim.mTransactState[command] = words(payload);
            break;
        default:
            result = -1;
            break;
    }
    return {result, hidl_vec<uint8_t>(reply)};
}

}  // namespace state

#define TVHAL_SIM_CUSTOM(code, ...)                        \
    template <>                                            \
    struct Custom<code> {                                  \
        static constexpr bool kDefined = true;             \
        static auto answer(TvhalServerSim& sim, ##__VA_ARGS__)

// registerCallback, unRegisterCallback, setCallback, setAudioApiCallback
TVHAL_SIM_CUSTOM(1, const sp<ITvhalCallback>& callback) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    if (callback != nullptr) sim.mRegistered.push_back(callback);
}};
TVHAL_SIM_CUSTOM(2, const sp<ITvhalCallback>& callback) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    auto& list = sim.mRegistered;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const sp<ITvhalCallback>& c) { return state::sameObject(c, callback); }),
               list.end());
}};
TVHAL_SIM_CUSTOM(282, const sp<ITvhalCallback>& callback) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mCallback = callback;
}};
TVHAL_SIM_CUSTOM(284, const sp<ITvhalAudioCallback>& callback, uint32_t param) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mAudioCallback = callback;
    sim.mAudioCallbackParam = param;
}};

// setVodVideoControl and setMemcDemoMode, read back by transact commands 11 and 12
TVHAL_SIM_CUSTOM(65, bool enable) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mVodVideoControl = enable;
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(144, int32_t mode) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mMemcDemoMode = mode;
    return int32_t{0};
}};

// tvReadSysfs, tvWriteFile, tvWriteSysfs, getSysNode
TVHAL_SIM_CUSTOM(193, const hidl_string& path) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    auto it = sim.mSysfs.find(state::text(path));
    if (it == sim.mSysfs.end()) return std::make_tuple(Result_hidl::FAILURE, hidl_string());
    return std::make_tuple(Result_hidl::SUCCESS, hidl_string(it->second));
}};
TVHAL_SIM_CUSTOM(194, const hidl_string& path, const hidl_string& value, int32_t) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mSysfs[state::text(path)] = state::text(value);
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(195, const hidl_string& path, const hidl_string& value) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mSysfs[state::text(path)] = state::text(value);
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(279, ConstCharforSysFsNodeIndex_hidl index) {
    const auto number = static_cast<uint32_t>(index);
    const std::string node = index == ConstCharforSysFsNodeIndex_hidl::DISPLAY_MODE
                                     ? kDisplayModeNode
                                     : "/sys/class/tvhal/node" + std::to_string(number);
    return std::make_tuple(Result_hidl::SUCCESS, hidl_string(node));
}};

// getWakeUpMode
TVHAL_SIM_CUSTOM(197) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    return sim.mWakeUpMode;
}};

// writeEnv, readEnv, writeProp, readProp
TVHAL_SIM_CUSTOM(198, const hidl_string& key, const hidl_string& value) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mEnv[state::text(key)] = state::text(value);
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(199, const hidl_string& key) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    auto it = sim.mEnv.find(state::text(key));
    if (it == sim.mEnv.end()) return std::make_tuple(int32_t{-1}, hidl_string());
    return std::make_tuple(int32_t{0}, hidl_string(it->second));
}};
TVHAL_SIM_CUSTOM(200, const hidl_string& key, const hidl_string& value) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mProps[state::text(key)] = state::text(value);
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(201, const hidl_string& key, const hidl_string& fallback) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    auto it = sim.mProps.find(state::text(key));
    return std::make_tuple(Result_hidl::SUCCESS,
                           hidl_string(it == sim.mProps.end() ? state::text(fallback) : it->second));
}};

// writeUKeyData, readUKeyData: user key data kept by name; a read gives at most `length` bytes
// of what was written, a name never written gives FAILURE.
TVHAL_SIM_CUSTOM(217, const hidl_string& name, const hidl_vec<uint8_t>& data, int32_t) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mUserKeys[state::text(name)] = std::vector<uint8_t>(data.begin(), data.end());
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(218, const hidl_string& name, int32_t length) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    auto it = sim.mUserKeys.find(state::text(name));
    if (it == sim.mUserKeys.end()) return std::make_tuple(Result_hidl::FAILURE, hidl_vec<uint8_t>());
    const size_t count = std::min(it->second.size(), length > 0 ? size_t(length) : size_t{0});
    return std::make_tuple(Result_hidl::SUCCESS,
                           hidl_vec<uint8_t>(std::vector<uint8_t>(it->second.begin(), it->second.begin() + count)));
}};

// The watchdog: wdgInit, wdgDeInit, wdgSetOnOff, wdgGetOnOff, wdgClear, wdgEnable, wdgSetTimeout
TVHAL_SIM_CUSTOM(235) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mWatchdogClears = 0;
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(236) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mWatchdogOn = false;
    sim.mWatchdogEnabled = false;
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(237, int32_t on) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mWatchdogOn = on != 0;
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(238) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    return int32_t{sim.mWatchdogOn ? 1 : 0};
}};
TVHAL_SIM_CUSTOM(239) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    ++sim.mWatchdogClears;
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(240, bool enable) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mWatchdogEnabled = enable;
    return int32_t{0};
}};
TVHAL_SIM_CUSTOM(241, uint32_t timeout) {
    std::lock_guard<std::mutex> lock(sim.mMutex);
    sim.mWatchdogTimeout = timeout;
    return int32_t{0};
}};

// dispatchAudioCmd: the first value is the command; the answer gives the command and the number
// of strings back, and the strings in order.
TVHAL_SIM_CUSTOM(283, const hidl_vec<uint32_t>& values, const hidl_vec<hidl_string>& strings) {
    const int32_t result = values.size() == 0 ? -1 : 0;
    hidl_vec<uint32_t> reply;
    if (values.size() != 0) reply = hidl_vec<uint32_t>{values[0], static_cast<uint32_t>(strings.size())};
    return std::make_tuple(result, reply, strings);
}};

// doTransactCmd
TVHAL_SIM_CUSTOM(320, int32_t command, const hidl_vec<uint8_t>& payload) {
    return state::transact(sim, command, payload);
}};

#undef TVHAL_SIM_CUSTOM

}  // namespace tvhal_sim
