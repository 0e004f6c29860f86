// What the parts of the system audio service share: the command handler type, the argument
// checks and log prefixes of every handler, the command table and the command history.
#pragma once

#include <time.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <log/log.h>

// Handler lines begin with the function name and the source line.
#define SYSAUDIO_LOGD(fmt, ...) ALOGD("[%s:%d] " fmt, __FUNCTION__, __LINE__, ##__VA_ARGS__)
#define SYSAUDIO_LOGI(fmt, ...) ALOGI("[%s:%d] " fmt, __FUNCTION__, __LINE__, ##__VA_ARGS__)
#define SYSAUDIO_LOGE(fmt, ...) ALOGE("[%s:%d] " fmt, __FUNCTION__, __LINE__, ##__VA_ARGS__)

// A handler that needs `count` integer (text) arguments refuses fewer with the shared line.
#define SYSAUDIO_NEED_IN(in, count)                                                              \
    do {                                                                                         \
        if ((in).size() < (count)) {                                                             \
            SYSAUDIO_LOGE("illegal parameter in, size = %lu", static_cast<unsigned long>((in).size())); \
            return -1;                                                                           \
        }                                                                                        \
    } while (0)
#define SYSAUDIO_NEED_IN_STR(inStr, count)                                                       \
    do {                                                                                         \
        if ((inStr).size() < (count)) {                                                          \
            SYSAUDIO_LOGE("illegal parameter inStr, size = %lu",                                 \
                          static_cast<unsigned long>((inStr).size()));                           \
            return -1;                                                                           \
        }                                                                                        \
    } while (0)

// A command handler: the command word is already removed from `in`.
typedef int32_t (*AudioCmdFunc)(std::vector<uint32_t>& in, std::vector<std::string>& inStr,
                                std::vector<uint32_t>& out, std::vector<std::string>& outStr);
#define AUDIO_CMD_PARAMS                                                                    \
    std::vector<uint32_t>& in, std::vector<std::string>& inStr, std::vector<uint32_t>& out,   \
            std::vector<std::string>& outStr

struct AudioCmdFuncEntry {
    uint32_t id;
    AudioCmdFunc handler;
};

// The command table, and the map from id to handler built from it before main runs.
extern const AudioCmdFuncEntry AudioCmdFuncTable[];
extern const size_t AudioCmdFuncTableSize;
extern const std::map<uint32_t, AudioCmdFunc> AudioCmdFuncMap;

// One executed command.
struct QVL_AUDIO_CMD_DAtA_S {
    timespec start_time;
    timespec end_time;
    int32_t ret;
    std::vector<uint32_t> in;
    std::vector<std::string> inStr;
    std::vector<uint32_t> out;
    std::vector<std::string> outStr;
};

// Held while a command runs and while the history is read: commands never overlap each other
// or the dump.
extern std::mutex gAudioCmdLock;
// The latest record of each command id since the last dump; under gAudioCmdLock.
extern std::map<uint32_t, QVL_AUDIO_CMD_DAtA_S> AudioCmdDataMap;

// The bridge's callback: decodes one message and runs its command.
int32_t dispatchCmd(std::vector<uint32_t>& in, std::vector<std::string>& inStr, std::vector<uint32_t>& out,
                    std::vector<std::string>& outStr);
// The same over any table (dispatchCmd uses AudioCmdFuncMap).
int32_t dispatchCmdWith(const std::map<uint32_t, AudioCmdFunc>& table, std::vector<uint32_t>& in,
                        std::vector<std::string>& inStr, std::vector<uint32_t>& out,
                        std::vector<std::string>& outStr);

// Signals: the installed handler only wakes the signal thread, which logs and dumps.
void startSignalThread();
void signalHandler(int signal);
// What the signal thread does for one signal.
void handleSignal(int signal);
// The SIGUSR2 dump: the history (emptied afterwards) and the globals.
void dumpAudioCmdDataMap();

// Start-up commands.
extern bool gIsDroidAudioInit;
int32_t droidAudioInit(AUDIO_CMD_PARAMS);
int32_t droidAudioDeInit(AUDIO_CMD_PARAMS);
