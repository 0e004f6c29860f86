// The MISC manager: forwards with the log lines of each row; draws random numbers in process.
// Logs carry no tag.
#define LOG_TAG nullptr

#include "CQvlHalCoreMISCManger.h"

#include <errno.h>
#include <sys/random.h>

#include <cstdint>

#include <android/log.h>

#include "agent_log.h"
#include "tvhalAgent.h"

// Gives callers one singleton for environment, property, chip id, power and SPI flash operations,
// nearly all of them passed on to tvhalAgent. Table rows cover the plain forwards and the fixed
// answers, while the methods written out below need their own log text, a connection test or local
// work. The environment and chip id methods call the agent without asking for a connection,
// whereas the property methods ask first. Random numbers come from the kernel and involve no
// agent. The manager keeps no state of its own beyond the instance pointer and its mutex.
TVHAL_MANAGER_STATICS(CQvlHalCoreMISCManger)

namespace {

using ::tvhal_agent::manager::logEntry;
using ::tvhal_agent::manager::logResult;

// Passing null to a %s format is undefined behaviour, so log arguments go through this first. It
// serves the log only: the agent still receives the caller's original pointer.
const char* textOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

// Binds the class name, leaving the row's own arguments to pass through unchanged. The type list
// survives as one argument because it is in parentheses.
#define MISC_DEFINE(...) TVHAL_MANAGER_DEFINE_FORWARD(CQvlHalCoreMISCManger, __VA_ARGS__)
// Each row becomes a method that wraps its agent call in a lambda and hands it to forward<>, which
// runs it before returning, so capturing the parameters by reference is sound. An EntryRet row
// such as QVL_HAL_SYS_Init logs before and after the call, and a None row logs nothing. All rows
// expand on this one line and so report the same __LINE__; the function name tells them apart in
// the log.
TVHAL_MISC_MANAGER_ROWS(MISC_DEFINE)
#undef MISC_DEFINE

#define MISC_FIXED(name, nargs, types) TVHAL_MANAGER_DEFINE_FIXED(CQvlHalCoreMISCManger, name, nargs, types)
TVHAL_MISC_MANAGER_FIXED_ROWS(MISC_FIXED)
#undef MISC_FIXED

int CQvlHalCoreMISCManger::QVL_HAL_Write_Env(const char* name, char* value) {
    // Logged before the call, so the attempted name and value appear even when the write then
    // fails.
    TVHAL_LOGD("[%s, %d] %s=%s", __func__, __LINE__, textOrEmpty(name), textOrEmpty(value));
    const int result = tvhalAgent::getInstance()->QVL_HAL_Write_Env(name, value);
    logResult(__FILE__, __func__, __LINE__, result);
    return result;
}

int CQvlHalCoreMISCManger::QVL_HAL_READ_Env(const char* name, char* value) {
    logEntry(__FILE__, __func__, __LINE__, false);
    const int result = tvhalAgent::getInstance()->QVL_HAL_READ_Env(name, value);
    // %s reads up to a zero byte, and the agent adds none in this overload. The caller's
    // zero-filled buffer must therefore be longer than the text it receives.
    TVHAL_LOGD("[%s, %d], ret = %d, value: %s.", __func__, __LINE__, result, textOrEmpty(value));
    return result;
}

int CQvlHalCoreMISCManger::QVL_HAL_READ_Env(const char* name, char* value, size_t size) {
    logEntry(__FILE__, __func__, __LINE__, false);
    const int result = tvhalAgent::getInstance()->QVL_HAL_READ_Env(name, value, size);
    // The precision keeps the log inside the caller's buffer. With size 8 and "abc" stored,
    // strnlen gives 3 and three characters are printed; with no zero byte in those 8, it stops at
    // 8. A null value or a size of 0 prints nothing. The cast is needed because %.*s takes an int.
    TVHAL_LOGD("[%s, %d], ret = %d, value: %.*s.", __func__, __LINE__, result,
               static_cast<int>(value != nullptr ? strnlen(value, size) : 0), textOrEmpty(value));
    return result;
}

int CQvlHalCoreMISCManger::QVL_HAL_Write_Prop(const char* name, char* value) {
    TVHAL_LOGD("%s:%d ", __func__, __LINE__);
    tvhalAgent* agent = tvhalAgent::getInstance();
    if (!agent->isConnected()) return 0;
    return agent->writeProp(name, value);
}

int CQvlHalCoreMISCManger::QVL_HAL_READ_Prop(const char* name, char* value, char* fallback) {
    TVHAL_LOGD("%s:%d ", __func__, __LINE__);
    tvhalAgent* agent = tvhalAgent::getInstance();
    // Without a server, value is left as it was and fallback is not copied into it, so a caller
    // that needs a default must set it beforehand.
    if (!agent->isConnected()) return 0;
    return agent->readProp(name, value, fallback);
}

int CQvlHalCoreMISCManger::QVL_HAL_Get_Chip_ID(unsigned char* id) {
    logEntry(__FILE__, __func__, __LINE__, false);
    const int result = tvhalAgent::getInstance()->QVL_HAL_Get_Chip_ID(id);
    // The id is printed as a C string, so the buffer must hold a zero byte. The line is logged
    // whatever the result, and after a failed call it shows what the buffer then holds.
    TVHAL_LOGD("[%s, %d], chip id: %s.", __func__, __LINE__,
               textOrEmpty(reinterpret_cast<const char*>(id)));
    return result;
}

// Draws 32-bit words until one falls below a limit that is an exact multiple of the range, then
// reduces it. It does not go through tvhalAgent, so it works with no server held. The loop has no
// retry cap, but only about 2 percent of words are rejected.
int CQvlHalCoreMISCManger::QVL_HAL_Get_Random_Number() {
    // Uniform over 1..99999999: words from the top of the 32-bit range that would favour the
    // low values are drawn again.
    constexpr uint32_t kRange = 99999999;
    // UINT32_MAX % kRange is 94967337, so the limit is 4199999958, exactly 42 times kRange. Below
    // it each remainder occurs 42 times; without the limit, the low remainders would occur a 43rd
    // time.
    constexpr uint32_t kLimit = UINT32_MAX - UINT32_MAX % kRange;
    for (;;) {
        uint32_t word = 0;
        const ssize_t n = getrandom(&word, sizeof word, 0);
        // A signal can interrupt getrandom before it delivers anything. This test must come before
        // the size check, which would otherwise turn the interruption into a -1.
        if (n < 0 && errno == EINTR) continue;
        // Other errors and short reads end here, so a partly filled word is never used. The -1
        // lies outside the valid results and cannot be taken for a number.
        if (n != static_cast<ssize_t>(sizeof word)) return -1;
        // The remainder runs from 0 to 99999998, and adding 1 moves it to 1 to 99999999, which
        // fits an int. A word of 0 gives 1, 99999998 gives 99999999, and 99999999 gives 1 again.
        if (word < kLimit) return static_cast<int>(word % kRange) + 1;
    }
}
