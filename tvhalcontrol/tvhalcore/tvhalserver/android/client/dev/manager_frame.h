// What the board-peripheral, CI and HDMI managers share besides manager_common.h: the singleton
// members, the log lines of the managers that log with no tag, and the row macros that turn a
// table row into a member declaration or a forwarding definition.
#pragma once

#include <atomic>
#include <mutex>

#include "agent_forward.h"
#include "manager_common.h"

namespace tvhal_agent {

// The log lines around a forwarded call, for the managers that log with no tag.
namespace manager {

enum class Log {
    None,      // nothing
    Start,     // "[file@function:line]: [function, line] start" before the call
    Entry,     // "[file@function:line]: [function, line]" before the call
    EntryRet,  // the same, and "..., ret = N." after it
};

void logEntry(const char* file, const char* function, int line, bool start);
void logResult(const char* file, const char* function, int line, int result);

template <Log L, class Call>
int forward(const char* file, const char* function, int line, Call call) {
    if constexpr (L != Log::None) logEntry(file, function, line, L == Log::Start);
    const int result = call();
    if constexpr (L == Log::EntryRet) logResult(file, function, line, result);
    return result;
}

}  // namespace manager
}  // namespace tvhal_agent

// The definition of a row of class T that forwards to the agent operation with its log form.
#define TVHAL_MANAGER_DEFINE_FORWARD(T, form, name, agentName, nargs, types)                    \
    int T::name(TVHAL_AGENT_PARAMS(nargs, types)) {                                             \
        return ::tvhal_agent::manager::forward<::tvhal_agent::manager::Log::form>(              \
                __FILE__, __func__, __LINE__,                                                   \
                [&] { return tvhalAgent::getInstance()->agentName(TVHAL_MANAGER_ARGS_##nargs); }); \
    }

// The singleton members of a manager class `T` whose constructor and destructor are its own.
#define TVHAL_MANAGER_SINGLETON_FRAME(T)                                                     \
public:                                                                                      \
    static T* getInstance() { return ::tvhal_agent::Singleton<T>::instance(s_pInstance, s_mutex); } \
    static void exitInstance() { ::tvhal_agent::Singleton<T>::exit(s_pInstance, s_mutex); }         \
                                                                                             \
private:                                                                                     \
    friend struct ::tvhal_agent::Singleton<T>;                                               \
    T(const T&) = delete;                                                                    \
    T& operator=(const T&) = delete;                                                         \
    static std::atomic<T*> s_pInstance;                                                      \
    static std::mutex s_mutex;

// The same for an empty manager: its constructor and destructor do nothing.
#define TVHAL_MANAGER_EMPTY_SINGLETON(T)     \
    TVHAL_MANAGER_SINGLETON_FRAME(T)   \
    T() = default;                     \
    ~T() = default;

#define TVHAL_MANAGER_STATICS(T)             \
    std::atomic<T*> T::s_pInstance{nullptr}; \
    std::mutex T::s_mutex;

// A row's argument names in order, without a leading comma.
#define TVHAL_MANAGER_ARGS_0
#define TVHAL_MANAGER_ARGS_1 a1
#define TVHAL_MANAGER_ARGS_2 a1, a2
#define TVHAL_MANAGER_ARGS_3 a1, a2, a3
#define TVHAL_MANAGER_ARGS_4 a1, a2, a3, a4
#define TVHAL_MANAGER_ARGS_5 a1, a2, a3, a4, a5
#define TVHAL_MANAGER_ARGS_6 a1, a2, a3, a4, a5, a6

// The declaration of an int row (the log form and the agent operation are the definition's).
#define TVHAL_MANAGER_DECLARE(form, name, agentName, nargs, types) \
    int name(TVHAL_AGENT_PARAMS(nargs, types));
// The declaration of a row with a fixed answer.
#define TVHAL_MANAGER_DECLARE_FIXED(name, nargs, types) int name(TVHAL_AGENT_PARAMS(nargs, types));
// The definition of a row of class T with a fixed answer: 0, nothing done.
#define TVHAL_MANAGER_DEFINE_FIXED(T, name, nargs, types) \
    int T::name(TVHAL_AGENT_PARAMS(nargs, types)) { return 0; }
