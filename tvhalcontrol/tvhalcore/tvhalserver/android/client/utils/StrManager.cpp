// StrManager: the wait for the system to come back from suspend, and the resume sequence on a
// detached thread of its own.
#define LOG_TAG "StrManager"

#include "StrManager.h"

#include <pthread.h>

#include <cstring>

#include <cutils/properties.h>
#include <log/log.h>
#include <tvhost/oscalls.h>

#include "../dev/CQvlHalCoreMISCManger.h"
#include "../dev/CQvlHalCoreWDGManger.h"
#include "PanelManager.h"
#include "tvCoreUtils.h"

namespace {

constexpr const char* kSuspendState = "sys.suspend.state";
constexpr const char* kPowerStatus = "sys.zep.powerstatus";
constexpr const char* kWakeUpCause = "qvl.hal.wakeup";
constexpr const char* kFppSuspendPersist = "persist.sys.fpp_suspend";
constexpr const char* kSuspendFinishNode = "/sys/class/tarvo_pm/is_suspend_finish";
constexpr const char* kWakeEventNode = "/sys/class/remote/qvremote/wake_event";
constexpr const char* kWatchdogNode = "/sys/class/watchdog/watchdog0/stimer";

constexpr int kRtcWakeUp = 3;
// With 50000 microseconds between polls, 20 polls make a cycle of about one second, which paces
// the status log in waitStrResume without slowing the reaction to a resume.
constexpr int kPollsPerCycle = 20;
constexpr useconds_t kPollMicroseconds = 50000;
constexpr unsigned int kRtcSettleSeconds = 5;
// Linux names a thread with at most 15 characters.
constexpr const char* kResumeThreadName = "QvlStrResumeThr";

// Only the exact text "resume" counts; an unset property falls back to "none" and gives false.
bool resumeRequested() {
    char value[PROPERTY_VALUE_MAX] = {};
    property_get(kSuspendState, value, "none");
    return std::strcmp(value, "resume") == 0;
}

}  // namespace

StrManager* StrManager::GetInstance() {
    // Built once under the language's thread-safe static initialisation and never deleted, so the
    // pointer handed to the detached resume thread stays valid after waitStrResume returns.
    static StrManager* instance = new StrManager();
    return instance;
}

int StrManager::waitStrResume() {
    setFirstLineinOpen(true);
    ALOGD("%s,enter wait resume loop\n", __func__);
    setFppSuspendStatus(FPP_SUSPEND_END);
    for (;;) {
        for (int poll = 0; poll < kPollsPerCycle; ++poll) {
            if (resumeRequested()) {
                // The request is consumed before the wake-up mode is examined, so one "resume" is
                // acted on once. If neither branch below applies, the loop goes on and needs the
                // property to be set to "resume" again.
                property_set(kSuspendState, "none");
                if (CQvlHalCoreMISCManger::getInstance()->QVL_HAL_GetWakeUpMode() == kRtcWakeUp) {
                    // A wake-up by the clock: the set goes back to sleep, no resume sequence.
                    ALOGD("RTC_WAKEUP");
                    property_set(kWakeUpCause, "RTC_WAKEUP");
                    tvhost::os::sleep(kRtcSettleSeconds);
                    // Clears the finish mark after the five-second pause; polling then continues,
                    // so one call can span several clock wake-ups.
                    tvCoreUtils::tvWriteSysfs(kSuspendFinishNode, "0");
                } else if (isSuspendFinish() == 1) {
                    ALOGD("resume ing.....");
                    const int error = pthread_create(&mResumeThread, nullptr, StrResumeThreadFunc, this);
                    if (error != 0) ALOGD("Create StrResumeThreadFunc pthread error!=%d\n", error);
                    return 0;
                }
            }
            tvhost::os::usleep(kPollMicroseconds);
        }
        ALOGD("%s,enter wait resume loop, getSysSuspendStatus is %d\n", __func__, getSysSuspendStatus());
    }
}

// Static because pthread_create takes a plain function; the StrManager arrives through the
// argument.
void* StrManager::StrResumeThreadFunc(void* self) {
    ALOGD("StrResumeThreadFunc Running \n");
    // The name is exactly 15 characters, the longest Linux accepts; a longer one makes this call
    // fail and leaves the thread's name unchanged.
    pthread_setname_np(pthread_self(), kResumeThreadName);
    setInputState(INPUT_STATE_RESUMING);
    const int mode = CQvlHalCoreMISCManger::getInstance()->QVL_HAL_GetWakeUpMode();
    ALOGD("wake_up_mode = %d", mode);
    property_set(kPowerStatus, "wakeup");
    if (mode == kRtcWakeUp) {
        ALOGD("RTC_WAKEUP");
    } else {
        ALOGD("default wake");
        property_set(kWakeUpCause, "default");
        tvCoreUtils::tvWriteSysfs(kWakeEventNode, "1");
        PanelManager::getInstance()->QVL_HAL_PANEL_SetBacklight(1);
    }
    tvCoreUtils::tvWriteSysfs(kSuspendFinishNode, "0");
    GetInstance()->setStatus(STR_STATE_RESUMED);
    // Comes after setStatus, so code that reacts to the finished input state already finds
    // STR_STATE_RESUMED.
    setInputState(INPUT_STATE_DONE);
    static_cast<StrManager*>(self)->laterResume();
    // Nothing joins this thread, so detaching lets the system reclaim its resources when it
    // returns.
    pthread_detach(pthread_self());
    ALOGD("StrResumeThreadFunc end\n");
    return nullptr;
}

void StrManager::laterResume() {
    ALOGD("laterResume");
    // The watchdog node is written only when the watchdog reports 1; the suspend variable and
    // property below are reset either way.
    if (CQvlHalCoreWDGManger::getInstance()->QVL_HAL_WDG_GET_ON_OFF() == 1) {
        ALOGD("set /sys/class/watchdog/watchdog0/stimer ...off ");
        tvCoreUtils::tvWriteSysfs(kWatchdogNode, "off");
    }
    setUbootSuspendEnv("off");
    property_set(kFppSuspendPersist, "off");
}
