// The master-volume fade: its record, the worker that unmutes after the timeout, the commands
// 0x1104 (init), 0x1105 (uninit) and 0x1106 (start), and the settle wait of the effect commands.
// A system mute (0x100b) overrides the fade: a start does nothing, and neither the worker nor
// the uninit lifts it.
#define LOG_TAG "SysAudioBridge"

#include "audio_fade.h"

#include <atomic>
#include <chrono>
#include <system_error>

#include "audio_fade_clock.h"
#include "audio_hal_params.h"

namespace {

// Mutes the master volume when a fade starts and unmutes it from a worker thread once no further
// start has come within the timeout. Init stores the times, checks that the mute key can be read
// and launches the worker. Each start raises start_pending and signals the worker, which then
// times the fade afresh; uninit joins the worker before it unmutes. All of them share one record
// under its lock, and the worker's waits release that lock.
constexpr uint32_t kDefaultTimeoutMs = 100;
constexpr uint32_t kDefaultWaitStableTimeMs = 60;
// A start moves idle to started, the first waiting effect command moves started to settled, and a
// timeout or a stop returns to idle.
constexpr int32_t kFadeStarted = 0;
constexpr int32_t kFadeSettled = 1;
constexpr int32_t kFadeIdle = 2;

class SteadyFadeClock : public AedFadeClock {
  public:
    void wait(std::condition_variable& signal, std::unique_lock<std::mutex>& lock,
              const std::function<bool()>& ready) override {
        signal.wait(lock, ready);
    }
    bool waitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, uint32_t ms,
                 const std::function<bool()>& ready) override {
        // wait_for measures on the steady clock.
        return signal.wait_for(lock, std::chrono::milliseconds(ms), ready);
    }
    void sleepFor(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SteadyFadeClock gSteadyFadeClock;
// Atomic because the worker and the command threads read it without the fade lock.
std::atomic<AedFadeClock*> gFadeClock{&gSteadyFadeClock};

}  // namespace

AedFadeClock& aedFadeClock() {
    return *gFadeClock.load();
}

// Null brings back the steady clock. The caller's clock must outlive its use: a running worker
// keeps the reference it took at its start, so a change reaches only the next worker.
void setAedFadeClock(AedFadeClock* clock) {
    gFadeClock.store(clock != nullptr ? clock : &gSteadyFadeClock);
}

aed_master_volume_fade_s gAedMasterVolumeFade;

// Destroying a joinable std::thread ends the process, so a worker still running is stopped and
// joined here.
aed_master_volume_fade_s::~aed_master_volume_fade_s() {
    if (!worker.joinable()) return;
    {
        // Released again before the join, because the worker needs the lock to wake up and see the
        // flag.
        std::lock_guard<std::mutex> guard(lock);
        exit_thread = true;
    }
    signal.notify_all();
    worker.join();
}

void handleAedMasterVolumeFade(uint32_t timeout_ms) {
    SYSAUDIO_LOGD("start, timeout_ms = %u(unused)", timeout_ms);
    aed_master_volume_fade_s& fade = gAedMasterVolumeFade;
    AedFadeClock& clock = aedFadeClock();
    // Tests flags rather than the signal itself, so a request made while the worker was not
    // waiting is still seen and a spurious wakeup is ignored.
    auto requested = [&fade] { return fade.exit_thread || fade.start_pending; };
    // Waiting for a start (false) or timing a fade (true).
    bool timing = false;
    for (;;) {
        std::unique_lock<std::mutex> lock(fade.lock);
        if (fade.exit_thread) {
            SYSAUDIO_LOGD("exit");
            return;
        }
        if (!timing) {
            clock.wait(fade.signal, lock, requested);
            // Cleared before the timed wait, which would otherwise return at once for the start
            // that has just been taken. An exit request does end that wait at once and leaves the
            // loop below.
            fade.start_pending = false;
        }
        SYSAUDIO_LOGD("wait for timeout or notify(%d ms)", static_cast<int>(fade.current_timeout_ms));
        // True means a new start or an exit, false that the full time passed quietly. With 100 ms,
        // starts at 0 and 80 lead to an unmute at about 180.
        const bool notified = clock.waitFor(fade.signal, lock, fade.current_timeout_ms, requested);
        if (fade.exit_thread) {
            SYSAUDIO_LOGD("break");
            break;
        }
        if (!notified) {
            // A system mute set during the fade is the user's: it stays.
            if (fade.is_system_mute) {
                SYSAUDIO_LOGI("timeout, system is mute, keep it");
            } else {
                // Made with the lock held, so a start cannot mute between this call and the
                // clearing of is_current_mute.
                const int ret = AudioSystem_setParameters(kAedMasterVolumeMuteKey, 0);
                SYSAUDIO_LOGD("timeout, unmute ----> ret = %d", ret);
            }
            fade.fade_status = kFadeIdle;
            fade.is_current_mute = false;
            // A start can only lengthen the timeout, so a longer one must be dropped here or it
            // would apply to later fades.
            fade.current_timeout_ms = fade.default_timeout_ms;
            timing = false;
        } else {
            fade.start_pending = false;
            SYSAUDIO_LOGD("receive notify again ---->");
            timing = true;
        }
    }
    SYSAUDIO_LOGD("exit");
}

// The previous worker must have been joined, since assigning to a joinable std::thread ends the
// process.
bool startAedMasterVolumeFadeWorker() {
    uint32_t timeout = 0;
    {
        std::lock_guard<std::mutex> lock(gAedMasterVolumeFade.lock);
        timeout = gAedMasterVolumeFade.default_timeout_ms;
    }
    try {
        gAedMasterVolumeFade.worker = std::thread(handleAedMasterVolumeFade, timeout);
    } catch (const std::system_error& error) {
        SYSAUDIO_LOGE("create fade thread failed: %s", error.what());
        return false;
    }
    return true;
}

void stopAedMasterVolumeFadeWorker(const char* function) {
    aed_master_volume_fade_s& fade = gAedMasterVolumeFade;
    {
        std::lock_guard<std::mutex> lock(fade.lock);
        fade.exit_thread = true;
        fade.fade_status = kFadeIdle;
    }
    // Signals and joins without the lock, which the worker needs to leave its wait. exit_thread
    // stays true until the next init.
    fade.signal.notify_all();
    if (fade.worker.joinable()) {
        ALOGD("[%s:%d] join start", function, __LINE__);
        fade.worker.join();
        ALOGD("[%s:%d] join end", function, __LINE__);
    } else {
        ALOGD("[%s:%d] can not joinable", function, __LINE__);
    }
}

int32_t droidAedMasterVolumeFadeInit(AUDIO_CMD_PARAMS) {
    aed_master_volume_fade_s& fade = gAedMasterVolumeFade;
    SYSAUDIO_LOGD("in_size = %lu", static_cast<unsigned long>(in.size()));
    {
        std::lock_guard<std::mutex> lock(fade.lock);
        if (fade.is_fade_inited) {
            SYSAUDIO_LOGI("fade has been inited");
            return 0;
        }
    }
    // The first 0x1001 clears the flag under a running worker: end that one before another starts.
    if (fade.worker.joinable()) stopAedMasterVolumeFadeWorker(__FUNCTION__);
    {
        std::lock_guard<std::mutex> lock(fade.lock);
        // Both times are optional: an input of {200} gives 200 and 60, an empty one 100 and 60.
        fade.default_timeout_ms = in.size() >= 1 ? in[0] : kDefaultTimeoutMs;
        fade.wait_stable_time_ms = in.size() >= 2 ? in[1] : kDefaultWaitStableTimeMs;
        SYSAUDIO_LOGD("default_timeout_ms = %u, wait_stable_time_ms = %d", fade.default_timeout_ms,
                      static_cast<int>(fade.wait_stable_time_ms));
        fade.fade_status = kFadeIdle;
        fade.current_timeout_ms = fade.default_timeout_ms;
        char value[1024];
        // Serves as a probe: without a readable mute key no worker is started and the fade stays
        // uninitialized.
        if (AudioSystem_getParameters_string(kAedMasterVolumeMuteKey, value) != 0) {
            SYSAUDIO_LOGE("get %s failed, do not support fade", kAedMasterVolumeMuteKey);
            SYSAUDIO_LOGD("end");
            return -1;
        }
        SYSAUDIO_LOGD("volume = %d", halValueNumber(value));
        fade.is_current_mute = false;
        // Must be cleared before the worker is created, or it would exit on its first pass.
        fade.exit_thread = false;
        fade.start_pending = false;
    }
    if (!startAedMasterVolumeFadeWorker()) {
        SYSAUDIO_LOGD("end");
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(fade.lock);
        // Set only once the worker exists; until then a start is ignored.
        fade.is_fade_inited = true;
    }
    SYSAUDIO_LOGD("end");
    return 0;
}

int32_t droidAedMasterVolumeFadeStart(AUDIO_CMD_PARAMS) {
    aed_master_volume_fade_s& fade = gAedMasterVolumeFade;
    std::lock_guard<std::mutex> lock(fade.lock);
    if (!fade.is_fade_inited) {
        SYSAUDIO_LOGI("init first");
        return 0;
    }
    if (fade.is_system_mute) {
        SYSAUDIO_LOGI("system is mute, donothing");
        return 0;
    }
    if (!fade.is_current_mute) {
        const int ret = AudioSystem_setParameters(kAedMasterVolumeMuteKey, 1);
        SYSAUDIO_LOGD("mute ----> ret = %d, start fade", ret);
        fade.is_current_mute = true;
    } else {
        SYSAUDIO_LOGD("current is mute, wait fade");
    }
    // A repeated start leaves a settled fade settled, so effect commands do not wait a second time
    // within one fade.
    if (fade.fade_status == kFadeIdle) fade.fade_status = kFadeStarted;
    // Only a longer time counts: with 100 current, 300 is taken and 50 is ignored.
    if (!in.empty() && in[0] > fade.current_timeout_ms) {
        fade.current_timeout_ms = in[0];
        SYSAUDIO_LOGD("update current_timeout_ms as %d", static_cast<int>(in[0]));
    }
    fade.start_pending = true;
    fade.signal.notify_all();
    return 0;
}

int32_t droidAedMasterVolumeFadeUnInit(AUDIO_CMD_PARAMS) {
    aed_master_volume_fade_s& fade = gAedMasterVolumeFade;
    SYSAUDIO_LOGD("start");
    {
        std::lock_guard<std::mutex> lock(fade.lock);
        if (!fade.is_fade_inited) {
            SYSAUDIO_LOGI("fade does not inited, do not need to uninit");
            return 0;
        }
    }
    // Called before the lock is taken, since it locks the same mutex and waits for the worker.
    stopAedMasterVolumeFadeWorker(__FUNCTION__);
    std::lock_guard<std::mutex> lock(fade.lock);
    if (!fade.is_system_mute) {
        // The worker may have ended in the middle of a fade, so the mute is lifted here.
        const int ret = AudioSystem_setParameters(kAedMasterVolumeMuteKey, 0);
        SYSAUDIO_LOGD("unmute_ret = %d", ret);
    }
    fade.is_fade_inited = false;
    SYSAUDIO_LOGD("end");
    return 0;
}

void waitAedMasterVolumeStable() {
    uint32_t ms = 0;
    {
        std::lock_guard<std::mutex> lock(gAedMasterVolumeFade.lock);
        if (!gAedMasterVolumeFade.is_fade_inited || gAedMasterVolumeFade.fade_status != kFadeStarted) return;
        ms = gAedMasterVolumeFade.wait_stable_time_ms;
        SYSAUDIO_LOGD("wait %d ms for AED master volume stable", static_cast<int>(ms));
        // Marked before the sleep, so only the first command after a start waits; the sleep itself
        // runs unlocked so that the worker and other commands can go on.
        gAedMasterVolumeFade.fade_status = kFadeSettled;
    }
    aedFadeClock().sleepFor(ms);
}
