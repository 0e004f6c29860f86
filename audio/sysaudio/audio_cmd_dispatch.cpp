// The bridge's callback: decodes an audio command message, runs its handler, and keeps the
// latest record of each command for the dump. Commands run one at a time, whatever thread the
// bridge calls on.
#define LOG_TAG "SysAudioBridge"

#include "SysAudioBridge.h"

std::mutex gAudioCmdLock;
std::map<uint32_t, QVL_AUDIO_CMD_DAtA_S> AudioCmdDataMap;

int32_t dispatchCmdWith(const std::map<uint32_t, AudioCmdFunc>& table, std::vector<uint32_t>& in,
                        std::vector<std::string>& inStr, std::vector<uint32_t>& out,
                        std::vector<std::string>& outStr) {
    if (in.empty()) {
        SYSAUDIO_LOGE("input param invalid, in_size = %lu", 0ul);
        return -1;
    }
    const uint32_t id = in[0] & 0xffff;
    in.erase(in.begin());
    // Read often and in bursts; left out of the log.
    if (id != 0x9006) SYSAUDIO_LOGD("cmd = %d(%#x)", static_cast<int>(id), id);
    auto found = table.find(id);
    if (found == table.end()) {
        SYSAUDIO_LOGE("cmd not found");
        return -1;
    }
    std::lock_guard<std::mutex> lock(gAudioCmdLock);
    QVL_AUDIO_CMD_DAtA_S record;
    clock_gettime(CLOCK_MONOTONIC, &record.start_time);
    record.ret = found->second(in, inStr, out, outStr);
    clock_gettime(CLOCK_MONOTONIC, &record.end_time);
    record.in = in;
    record.inStr = inStr;
    record.out = out;
    record.outStr = outStr;
    // The latest record of a command replaces the one before.
    AudioCmdDataMap[id] = std::move(record);
    return AudioCmdDataMap[id].ret;
}

int32_t dispatchCmd(std::vector<uint32_t>& in, std::vector<std::string>& inStr, std::vector<uint32_t>& out,
                    std::vector<std::string>& outStr) {
    return dispatchCmdWith(AudioCmdFuncMap, in, inStr, out, outStr);
}
