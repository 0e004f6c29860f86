// Suspend-to-RAM support: the power-state properties, boot-environment variables and
// power-management nodes as free functions.
#pragma once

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
