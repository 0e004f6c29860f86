// Suspend-to-RAM support: the power-state properties, boot-environment variables and
// power-management nodes as free functions, and StrManager, which waits for the resume.
#pragma once

#include <pthread.h>

#include <atomic>
#include <string>

enum fpp_suspend_state : int {
    FPP_SUSPEND_NONE = 0,
    FPP_SUSPEND_EXIT = 1,
    FPP_SUSPEND_END = 2,
};

enum input_state : int {
    INPUT_STATE_RESUMING = 1,
    INPUT_STATE_DONE = 2,
};

enum str_state : int {
    STR_STATE_NONE = 0,
    STR_STATE_RESUMED = 2,
};

// 1 when "persist.vendor.ffv_switch" (resp. "persist.vendor.vadwake") starts with "on".
int getFfvEnable();
int getVadwakeEnable();
// 1 when the boot variable "ubootenv.var.suspend_mode" is exactly "str".
int getStrEnable();
// "sys.fpp_suspend.state": "exit" (1), "end" (2), "none" (anything else).
int setFppSuspendStatus(fpp_suspend_state state);
int getFppSuspendStatus();
// "sys.suspend.state": 1 "resume", 2 "suspend", 0 otherwise.
int getSysSuspendStatus();
// "sys.zep.powerstatus": 1 "suspend", 2 "wakeup", 0 otherwise.
int getPowerStatus();
// The boot variable "ubootenv.var.suspend", at most 255 characters of `value`.
void setUbootSuspendEnv(std::string value);
// "/sys/class/tarvo_pm/input_state": "0" for INPUT_STATE_DONE, "1" otherwise; 0.
int setInputState(input_state state);
// 1 when "/sys/class/tarvo_pm/is_suspend_finish" reads exactly "1", else 0.
int isSuspendFinish();

// Waits for the system to come back from suspend, then runs the resume sequence on a detached
// thread of its own. The status and flag are shared with that thread.
class StrManager {
public:
    // The one instance, made on first use; safe from any thread.
    static StrManager* GetInstance();

    void setStatus(str_state status) { mStatus = status; }
    str_state getStatus() const { return mStatus; }
    void setFirstLineinOpen(bool value) { mFirstLineinOpen = value; }
    bool getFirstLineinOpen() const { return mFirstLineinOpen; }

    // Polls "sys.suspend.state" every 50 ms until a resume that is not the clock's finds the
    // suspend finished; then starts the resume thread and returns 0. It does not return before.
    int waitStrResume();
    // The steps after the resume: the watchdog's timer, the suspend variable and property.
    void laterResume();
    static void* StrResumeThreadFunc(void* self);

private:
    pthread_t mResumeThread{};
    std::atomic<str_state> mStatus{STR_STATE_NONE};
    std::atomic<bool> mFirstLineinOpen{false};
};
