// The suspend-to-RAM free functions: power-state properties, boot-environment variables and
// power-management nodes.
#define LOG_TAG "StrManager"

#include "StrManager.h"

#include <cstdio>
#include <cstring>

#include <cutils/properties.h>
#include <log/log.h>

#include "../dev/CQvlHalCoreMISCManger.h"
#include "tvCoreUtils.h"

namespace {

// Reads and sets the state around suspend-to-RAM, which lives outside this code: in Android
// properties, in boot-environment variables reached through CQvlHalCoreMISCManger, and in sysfs
// nodes reached through tvCoreUtils. The getters reduce stored text to small integers, with 0 for
// text they do not know; the setters turn an enum or a string into the text to store. Nothing is
// cached here, so a getter asks the store again on each call.
constexpr const char* kFfvSwitch = "persist.vendor.ffv_switch";
constexpr const char* kVadWake = "persist.vendor.vadwake";
constexpr const char* kFppSuspendState = "sys.fpp_suspend.state";
constexpr const char* kSuspendState = "sys.suspend.state";
constexpr const char* kPowerStatus = "sys.zep.powerstatus";
constexpr const char* kSuspendModeVariable = "ubootenv.var.suspend_mode";
constexpr const char* kSuspendVariable = "ubootenv.var.suspend";
constexpr const char* kInputStateNode = "/sys/class/tarvo_pm/input_state";
constexpr const char* kSuspendFinishNode = "/sys/class/tarvo_pm/is_suspend_finish";

std::string property(const char* name, const char* fallback) {
    char value[PROPERTY_VALUE_MAX] = {};
    property_get(name, value, fallback);
    return value;
}

int switchedOn(const char* function, const char* name) {
    const std::string value = property(name, "off");
    ALOGD("%s, %s = %s", function, name, value.c_str());
    // Only the first two characters count: "on" and "one" give 1, while "off", "ON" and "1" give
    // 0.
    return value.compare(0, 2, "on") == 0 ? 1 : 0;
}

// 1 for `first`, 2 for `second`, 0 for anything else.
int oneOfTwo(const char* name, const char* first, const char* second) {
    // The fallback "none" matches neither word of any caller's pair, so an unset property gives 0.
    const std::string value = property(name, "none");
    if (value == first) return 1;
    if (value == second) return 2;
    return 0;
}

}  // namespace

int getFfvEnable() {
    return switchedOn(__func__, kFfvSwitch);
}

int getVadwakeEnable() {
    return switchedOn(__func__, kVadWake);
}

int getStrEnable() {
    char value[36] = {};
    const int result = CQvlHalCoreMISCManger::getInstance()->QVL_HAL_READ_Env(kSuspendModeVariable, value,
                                                                             sizeof value);
    // The read must succeed and the text must be exactly "str"; unlike switchedOn, a longer word
    // with that beginning gives 0.
    return result == 0 && std::strcmp(value, "str") == 0 ? 1 : 0;
}

int setFppSuspendStatus(fpp_suspend_state state) {
    // getFppSuspendStatus reads these words back: "exit" as 1, "end" as 2, and "none", written for
    // any other state, as 0.
    const char* value = state == FPP_SUSPEND_EXIT ? "exit" : state == FPP_SUSPEND_END ? "end" : "none";
    return property_set(kFppSuspendState, value);
}

int getFppSuspendStatus() {
    return oneOfTwo(kFppSuspendState, "exit", "end");
}

int getSysSuspendStatus() {
    return oneOfTwo(kSuspendState, "resume", "suspend");
}

int getPowerStatus() {
    // The order differs from getSysSuspendStatus: 1 means suspend here but resume there, so the
    // two results cannot be compared directly.
    return oneOfTwo(kPowerStatus, "suspend", "wakeup");
}

void setUbootSuspendEnv(std::string value) {
    // Longer values are cut to the buffer.
    char text[256] = {};
    snprintf(text, sizeof text, "%s", value.c_str());
    CQvlHalCoreMISCManger::getInstance()->QVL_HAL_Write_Env(kSuspendVariable, text);
}

int setInputState(input_state state) {
    // Any state but INPUT_STATE_DONE writes "1". The returned 0 does not confirm the write, since
    // tvWriteSysfs gives 0 in every case.
    return tvCoreUtils::tvWriteSysfs(kInputStateNode, state == INPUT_STATE_DONE ? "0" : "1");
}

int isSuspendFinish() {
    // The node holds one character; the read is bounded to the buffer.
    char text[20] = {};
    tvCoreUtils::tvReadSysfs(kSuspendFinishNode, text, sizeof text);
    // A failed read leaves the buffer zeroed, so it gives 0, just like a node that does not hold
    // "1".
    return std::strcmp(text, "1") == 0 ? 1 : 0;
}
