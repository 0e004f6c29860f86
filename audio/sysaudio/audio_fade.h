// The master-volume fade: a start mutes the HAL's master volume at once and arms a timer, every
// further start re-arms it, and a worker thread unmutes once no start came for the current
// timeout. Effect commands wait once per fade for the mute to settle. Every field after the lock
// is read and written only under it; the worker handle only on the command thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "SysAudioBridge.h"

struct aed_master_volume_fade_s {
    // Ends a worker still running, so that the process can exit with one.
    ~aed_master_volume_fade_s();

    std::thread worker;
    std::mutex lock;
    std::condition_variable signal;
    bool exit_thread = false;
    bool is_system_mute = false;
    bool is_current_mute = false;
    bool is_fade_inited = false;
    // 0 fade started, effect commands not yet settled; 1 an effect command waited; 2 idle.
    int32_t fade_status = 0;
    uint32_t default_timeout_ms = 0;
    uint32_t current_timeout_ms = 0;
    uint32_t wait_stable_time_ms = 0;
    // A start the worker has not taken yet: both of its waits end on it, so none is lost.
    bool start_pending = false;
};

extern aed_master_volume_fade_s gAedMasterVolumeFade;

// The HAL key the fade mutes.
inline constexpr const char* kAedMasterVolumeMuteKey = "cmd_aed_master_volume_mute";

// The worker's body; its argument is only logged.
void handleAedMasterVolumeFade(uint32_t timeout_ms);
// Starts the worker with the record's default timeout; false when the thread cannot be made.
bool startAedMasterVolumeFadeWorker();
// Asks the worker to end and joins it; `function` names the caller in the lines.
void stopAedMasterVolumeFadeWorker(const char* function);

// 0x1104, 0x1105, 0x1106.
int32_t droidAedMasterVolumeFadeInit(AUDIO_CMD_PARAMS);
int32_t droidAedMasterVolumeFadeUnInit(AUDIO_CMD_PARAMS);
int32_t droidAedMasterVolumeFadeStart(AUDIO_CMD_PARAMS);

// The settle wait of the effect commands: once per fade, sleeps wait_stable_time_ms on the
// calling thread (without the lock).
void waitAedMasterVolumeStable();

#define AUDIO_FADE_COMMANDS(X)                         \
    X(0x1104, droidAedMasterVolumeFadeInit)            \
    X(0x1105, droidAedMasterVolumeFadeUnInit)          \
    X(0x1106, droidAedMasterVolumeFadeStart)
