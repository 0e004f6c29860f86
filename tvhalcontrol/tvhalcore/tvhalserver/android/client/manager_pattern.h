// The ways a manager operation hands a call to tvhalAgent, written once; a manager's regular
// operations are rows of its .forwards.h that name one of them.
//   Or         the agent's answer, or the row's value without an agent
//   Zero       calls the agent when there is one; 0 in every case
//   NoTest     calls tvhalAgent::getInstance() without asking anything
//   Connected  calls the agent only while tvhalAgent::getInstance()->isConnected(); else the value
// and the entry trace a row may log first.
#pragma once

#include <type_traits>

#include <android/log.h>

#include "agent_log.h"
#include "manager_common.h"

namespace tvhal_agent {

enum class Pattern { Or, Zero, NoTest, Connected };
enum class EntryTrace {
    None,
    NameLine,       // "%s:%d "
    NameCommaLine,  // "%s, %d."
};

// Where a manager operation is written, and its log tag.
struct ManagerSite {
    const char* tag;
    const char* file;
    const char* function;
    int line;
};
#define TVHAL_MANAGER_SITE (::tvhal_agent::ManagerSite{LOG_TAG, __FILE__, __func__, __LINE__})

inline void logEntry(EntryTrace trace, const ManagerSite& site) {
    const char* format = trace == EntryTrace::NameLine ? "[%s@%s:%d]: %s:%d " : "[%s@%s:%d]: %s, %d.";
    if (trace == EntryTrace::None) return;
    __android_log_print(ANDROID_LOG_DEBUG, site.tag, format, baseName(site.file), site.function, site.line,
                        site.function, site.line);
}

template <Pattern P, EntryTrace E, class T, class V, class R, class... Ps, class... A>
T managerCall(tvhalAgent* agent, V value, const ManagerSite& site, R (tvhalAgent::*op)(Ps...),
              const A&... args) {
    logEntry(E, site);
    auto given = [&]() -> T {
        if constexpr (!std::is_void_v<T>) return static_cast<T>(value);
    };
    auto called = [&](tvhalAgent* to) -> T {
        if constexpr (std::is_void_v<T>) {
            callAgent(to, op, args...);
        } else {
            return static_cast<T>(callAgent(to, op, args...));
        }
    };
    if constexpr (P == Pattern::NoTest) {
        return called(tvhalAgent::getInstance());
    } else if constexpr (P == Pattern::Zero) {
        if (agent != nullptr) callAgent(agent, op, args...);
        return static_cast<T>(0);
    } else if constexpr (P == Pattern::Or) {
        if (agent == nullptr) return given();
        return called(agent);
    } else {
        if (agent == nullptr || !tvhalAgent::getInstance()->isConnected()) return given();
        return called(agent);
    }
}

}  // namespace tvhal_agent

// The member definition of a row in a manager that holds mAgent.
#define TVHAL_MANAGER_DEFINE(Class, pattern, trace, type, name, agentName, value, nargs, types)  \
    type Class::name(TVHAL_AGENT_PARAMS(nargs, types)) {                                         \
        return ::tvhal_agent::managerCall<::tvhal_agent::Pattern::pattern,                       \
                                          ::tvhal_agent::EntryTrace::trace, type>(               \
                mAgent, value, TVHAL_MANAGER_SITE, &tvhalAgent::agentName TVHAL_AGENT_NAMES_##nargs); \
    }
#define TVHAL_MANAGER_DECLARE(pattern, trace, type, name, agentName, value, nargs, types) \
    type name(TVHAL_AGENT_PARAMS(nargs, types));
#define TVHAL_MANAGER_DECLARE_FIXED(type, name, value, types) type name types;
#define TVHAL_MANAGER_DEFINE_FIXED(Class, type, name, value, types) \
    type Class::name types { return value; }
