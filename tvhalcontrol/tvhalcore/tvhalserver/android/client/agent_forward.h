// The steps every forwarding operation of tvhalAgent takes, written once: take the client mutex,
// the start line, the argument check, the connected check, the proxy call, the result and the
// transport check. Templated over the server pointer so that each operation is a table row
// (tvhalAgent.forwards.h) or a few hand-written lines around forward()/forwardInto().
#pragma once

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

#include <android/log.h>

#include "agent_log.h"

namespace tvhal_agent {

constexpr const char* kLogTag = "tvhal_agent";

// Where the operation is written, for its log lines.
struct Site {
    const char* file;
    const char* function;
    int line;
};
#define TVHAL_AGENT_SITE (::tvhal_agent::Site{__FILE__, __func__, __LINE__})

// The start line: none, the prefixed form, or the short form without the prefix.
enum class StartLog { None, S, s };

void logSiteLine(int priority, StartLog form, const Site& site, const char* what);

inline void logStart(StartLog form, const Site& site) {
    if (form != StartLog::None) logSiteLine(ANDROID_LOG_DEBUG, form, site, "start");
}

// How an operation turns the proxy's Return into its own result.
namespace result {

// The server's int32; -1 when not connected or when the transport fails.
struct Int {
    using Client = int;
    using Server = int32_t;
    static constexpr bool kTested = false;
    static Client notConnected() { return -1; }
    static Client of(Server value) { return value; }
};
// As Int, and a failed transport is logged "[function:line] failed" at error priority.
struct IntTested : Int {
    static constexpr bool kTested = true;
};
// The server's bool; true when not connected, so callers that test for a problem see none.
struct Bool {
    using Client = bool;
    using Server = bool;
    static constexpr bool kTested = false;
    static Client notConnected() { return true; }
    static Client of(Server value) { return value; }
};
// A bool made from the server's int32 (non-zero); true when not connected.
struct NonZero {
    using Client = bool;
    using Server = int32_t;
    static constexpr bool kTested = false;
    static Client notConnected() { return true; }
    static Client of(Server value) { return value != 0; }
};
// 0 in every case; the server's int32 is dropped.
struct Zero {
    using Client = int;
    using Server = int32_t;
    static constexpr bool kTested = false;
    static Client notConnected() { return 0; }
    static Client of(Server) { return 0; }
};
struct Void {
    using Client = void;
    using Server = void;
    static constexpr bool kTested = false;
    static void notConnected() {}
};

}  // namespace result

// Argument check of an operation: when it fails the call is skipped, "param error" is logged in
// the given form and `value` is returned.
template <class T>
struct ArgumentCheck {
    bool ok;
    StartLog form;
    T value;
};

// The connected check, the proxy call and the transport check, with the client mutex held.
// `call(proxy)` makes the proxy call and returns its Return<Kind::Server>.
template <class Kind, class ServerPtr, class Call>
typename Kind::Client callConnected(const ServerPtr& server, const Site& site, Call&& call) {
    if (server == nullptr) return Kind::notConnected();
    const auto ret = call(*server);
    static_assert(std::is_convertible<decltype(ret), typename Kind::Server>::value ||
                          std::is_void<typename Kind::Server>::value,
                  "the proxy's result does not match the row's result kind");
    if (!ret.isOk()) {
        if (Kind::kTested) logSiteLine(ANDROID_LOG_ERROR, StartLog::s, site, "failed");
        return Kind::notConnected();
    }
    if constexpr (!std::is_void<typename Kind::Client>::value) {
        return Kind::of(static_cast<typename Kind::Server>(ret));
    }
}

// One forwarding operation whose result is the proxy call's own value.
template <class Kind, class ServerPtr, class Call>
typename Kind::Client forward(std::mutex& mutex, const ServerPtr& server, StartLog log,
                              const Site& site, Call&& call) {
    std::lock_guard<std::mutex> lock(mutex);
    logStart(log, site);
    return callConnected<Kind>(server, site, std::forward<Call>(call));
}

// The same with an argument check between the start line and the connected check.
template <class Kind, class ServerPtr, class Call>
typename Kind::Client forwardChecked(std::mutex& mutex, const ServerPtr& server, StartLog log,
                                     const Site& site,
                                     const ArgumentCheck<typename Kind::Client>& check,
                                     Call&& call) {
    std::lock_guard<std::mutex> lock(mutex);
    logStart(log, site);
    if (!check.ok) {
        logSiteLine(ANDROID_LOG_DEBUG, check.form, site, "param error");
        return check.value;
    }
    return callConnected<Kind>(server, site, std::forward<Call>(call));
}

// One forwarding operation whose results arrive through the proxy's result callback.
// `call(proxy, place)` makes the call with a result callback that writes into `place` and returns
// its Return<void>. The place starts at `preset`, which is also the answer when not connected or
// when the transport fails, whatever the callback may have written.
template <class Value, class ServerPtr, class Call>
Value forwardInto(std::mutex& mutex, const ServerPtr& server, StartLog log, const Site& site,
                  Value preset, Call&& call) {
    std::lock_guard<std::mutex> lock(mutex);
    logStart(log, site);
    if (server == nullptr) return preset;
    Value place = preset;
    const auto ret = call(*server, place);
    return ret.isOk() ? place : preset;
}

}  // namespace tvhal_agent

// ---- Table rows (tvhalAgent.forwards.h) to C++ ----
#define TVHAL_AGENT_PARAMS_0()
#define TVHAL_AGENT_PARAMS_1(T1) T1 a1
#define TVHAL_AGENT_PARAMS_2(T1, T2) T1 a1, T2 a2
#define TVHAL_AGENT_PARAMS_3(T1, T2, T3) T1 a1, T2 a2, T3 a3
#define TVHAL_AGENT_PARAMS_4(T1, T2, T3, T4) T1 a1, T2 a2, T3 a3, T4 a4
#define TVHAL_AGENT_PARAMS_5(T1, T2, T3, T4, T5) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5
#define TVHAL_AGENT_PARAMS_6(T1, T2, T3, T4, T5, T6) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6
#define TVHAL_AGENT_PARAMS_7(T1, T2, T3, T4, T5, T6, T7) \
    T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7
#define TVHAL_AGENT_NAMES_0
#define TVHAL_AGENT_NAMES_1 a1
#define TVHAL_AGENT_NAMES_2 a1, a2
#define TVHAL_AGENT_NAMES_3 a1, a2, a3
#define TVHAL_AGENT_NAMES_4 a1, a2, a3, a4
#define TVHAL_AGENT_NAMES_5 a1, a2, a3, a4, a5
#define TVHAL_AGENT_NAMES_6 a1, a2, a3, a4, a5, a6
#define TVHAL_AGENT_NAMES_7 a1, a2, a3, a4, a5, a6, a7
#define TVHAL_AGENT_EXPAND(macro, ...) macro(__VA_ARGS__)
#define TVHAL_AGENT_UNPAREN(...) __VA_ARGS__
#define TVHAL_AGENT_PARAMS(nargs, types) \
    TVHAL_AGENT_EXPAND(TVHAL_AGENT_PARAMS_##nargs, TVHAL_AGENT_UNPAREN types)

// The member declaration of a row.
#define TVHAL_AGENT_DECLARE(log, kind, name, serverName, nargs, types) \
    ::tvhal_agent::result::kind::Client name(TVHAL_AGENT_PARAMS(nargs, types));

// The member definition of a row in class `Owner`, which has the statics gMutex and mServer.
#define TVHAL_AGENT_DEFINE_IN(Owner, log, kind, name, serverName, nargs, types)                    \
    ::tvhal_agent::result::kind::Client Owner::name(TVHAL_AGENT_PARAMS(nargs, types)) {          \
        return ::tvhal_agent::forward<::tvhal_agent::result::kind>(                               \
                gMutex, mServer, ::tvhal_agent::StartLog::log, TVHAL_AGENT_SITE,                 \
                [&](auto& proxy) { return proxy.serverName(TVHAL_AGENT_NAMES_##nargs); });       \
    }
