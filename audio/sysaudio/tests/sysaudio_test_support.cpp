// The service's state as at process start, for tests that need a first command again.
#include "sysaudio_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include <media/AudioSystem.h>
#include <tvhost/audio/test_hooks.h>

#include "SysAudioBridge.h"
#include "audio_effect.h"
#include "audio_effect_params.h"
#include "audio_fade.h"
#include "audio_fade_clock.h"
#include "audio_hal_params.h"
#include "audio_routing.h"

namespace sysaudio_test {

// Whatever runs on other threads (error callback, fade worker, listener callbacks) is ended before
// the command and routing locks are taken, so waiting for it cannot block on one of them held
// here.
void resetSysAudio() {
    android::AudioSystem::removeErrorCallback(reinterpret_cast<uintptr_t>(audioSystemErrorCallback));
    // A worker that was never started is not joinable and is skipped. A running one must end
    // before its clock is swapped and its record reset.
    if (gAedMasterVolumeFade.worker.joinable()) stopAedMasterVolumeFadeWorker(__FUNCTION__);
    setAedFadeClock(nullptr);
    // The listener's callback objects go, and whatever they were handed runs to its end first.
    tvhost::audio::removeAllAudioPortCallbacks();
    tvhost::audio::waitForCallbacks();
    resetAudioEffects();
    gAudioTrack.clear();
    // Held to the end of the function, command lock before routing lock.
    std::lock_guard<std::mutex> lock(gAudioCmdLock);
    std::lock_guard<std::mutex> routingLock(gAudioRoutingLock);
    AudioCmdDataMap.clear();
    gIsDroidAudioInit = false;
    gAudioPorts.clear();
    gNumPorts = 0;
    gAudioPatch = {};
    gAudioPatchHandle = 0;
    gInDevice = 0;
    // Not all the start values are zero: output is the speaker, the default-gain flag is true and
    // the speaker step is 1.
    gOutDevice = AUDIO_DEVICE_OUT_SPEAKER;
    gIsDtv = false;
    gUpdateGainWhenCreateAudioPatch = false;
    gUpdateGainUseDefaultValue = true;
    gSpeakerVolumeStep = 1;
    gBtVolumeStep = 0;
    gUsbVolumeStep = 0;
    gIsStartAudioEventListener = false;
    gTsPlayerStarted = false;
    gTsPlayerFmt = 0;
    gTsPlayerHasDtvVideo = 0;
    resetAudioEffectParams();
    // Fields are reset singly because the record holds a mutex, which cannot be assigned.
    std::lock_guard<std::mutex> fadeLock(gAedMasterVolumeFade.lock);
    gAedMasterVolumeFade.exit_thread = false;
    gAedMasterVolumeFade.is_system_mute = false;
    gAedMasterVolumeFade.is_current_mute = false;
    gAedMasterVolumeFade.is_fade_inited = false;
    gAedMasterVolumeFade.fade_status = 0;
    gAedMasterVolumeFade.default_timeout_ms = 0;
    gAedMasterVolumeFade.current_timeout_ms = 0;
    gAedMasterVolumeFade.wait_stable_time_ms = 0;
    gAedMasterVolumeFade.start_pending = false;
}

CmdRun runCmd(std::vector<uint32_t> in, std::vector<std::string> inStr) {
    CmdRun run{0, {}, {}};
    run.ret = dispatchCmd(in, inStr, run.out, run.outStr);
    return run;
}

// A thread has no timed join, so a future supplies the bounded wait; the default bound prints as
// 60000 ms.
void runBounded(const char* what, const std::function<void()>& work, std::chrono::milliseconds bound) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread runner([&work, &done] {
        work();
        done.set_value();
    });
    if (finished.wait_for(bound) != std::future_status::ready) {
        fprintf(stderr, "%s did not end within %lld ms\n", what, static_cast<long long>(bound.count()));
        // Returning instead would destroy a joinable thread and leave it references to dead
        // locals.
        std::abort();
    }
    runner.join();
}

}  // namespace sysaudio_test
