// Starts the fade worker, waits until it waits for a start and returns from main with it still
// there: the process must end with status 0 (a joinable thread left at exit would abort it);
// 2 when the worker did not come to wait.
#include "audio_fade.h"
#include "audio_fade_clock.h"
#include "manual_fade_clock.h"

int main() {
    // Reached through a global, so never destroyed before the worker is gone.
    static sysaudio_test::ManualFadeClock* clock = new sysaudio_test::ManualFadeClock();
    setAedFadeClock(clock);
    {
        std::lock_guard<std::mutex> lock(gAedMasterVolumeFade.lock);
        gAedMasterVolumeFade.default_timeout_ms = 100;
        gAedMasterVolumeFade.current_timeout_ms = 100;
    }
    if (!startAedMasterVolumeFadeWorker() || !clock->awaitWaiting(1)) return 2;
    return 0;
}
