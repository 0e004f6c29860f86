// The master-volume fade record: a mute with a timeout around sound-effect changes. Every field
// after the lock is read and written only under it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct aed_master_volume_fade_s {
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
};

extern aed_master_volume_fade_s gAedMasterVolumeFade;
