// The steps every forwarding operation of tvhalAgent takes, written once: take the client mutex,
// the trace, the argument check, the connected check, the conversion of the library's arguments
// to the server operation's, the proxy call, the result and the transport check. An operation
// that only forwards is one row of tvhalAgent.forwards.h; the others are a few lines around a
// Call (one operation under the client mutex) and its value() or results().
#pragma once

#include <cinttypes>
#include <functional>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <android/log.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/StrongPointer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.h>

#include "agent_log.h"
#include "agent_types.h"

namespace tvhal_agent {

namespace pkg = ::vendor::quorvel::hardware::tvhalserver::V1_0;
using ::android::sp;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

constexpr const char* kLogTag = "tvhal_agent";
constexpr int kDebug = ANDROID_LOG_DEBUG;
constexpr int kError = ANDROID_LOG_ERROR;

// Where the operation is written, for its log lines.
struct Site {
    const char* file;
    const char* function;
    int line;
};
#define TVHAL_AGENT_SITE (::tvhal_agent::Site{__FILE__, __func__, __LINE__})

// ---- Log lines ----

// "[file@function:line]: " and the formatted text, under "tvhal_agent".
void logPrefixed(int priority, const Site& site, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
// The formatted text alone.
void logPlain(int priority, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A text argument of a trace line; null reads "(null)".
inline const char* text(const char* value) { return value != nullptr ? value : "(null)"; }
inline const char* text(const unsigned char* value) {
    return text(reinterpret_cast<const char*>(value));
}
template <class T>
int number(T value) {
    return static_cast<int>(value);
}

// The traces an operation logs on entry, one value per form. The forms that show arguments take
// them from the operation's own arguments, in order.
enum class Trace {
    None,
    S,                     // [file@function:line]: [function:line] start
    s,                     // [function:line] start
    Comma,                 // [file@function:line]: [function, line]
    CommaStart,            // [file@function:line]: [function, line], start.
    CommaSpaceStart,       // [file@function:line]: [function, line] start
    Start,                 // [file@function:line]: start
    NameLine,              // [file@function:line]: function:line
    CommaNameValue,        // [file@function:line]: [function, line]: name:%s, value: %s.
    CommaCondition,        // [file@function:line]: [function, line], condition: 0x%x
    CommaMode,             // [file@function:line]: [function, line], mode: %d
    sInitStart,            // [function:line] init start
    sGammaCurve,           // [function:line] start gamma_curve=%d
    sGammaCurveLuminance,  // [function:line] start gamma_curve=%d gamma_curve_luminance=%d
    sEotfType,             // [function:line] start Eotf type=%d
};

template <class A, class... Rest>
const A& first(const A& a, const Rest&...) {
    return a;
}
template <class A, class B, class... Rest>
const B& second(const A&, const B& b, const Rest&...) {
    return b;
}

template <Trace T, class... A>
void trace(const Site& site, const A&... args) {
    constexpr int D = kDebug;
    const char* f = site.function;
    const int l = site.line;
    if constexpr (T == Trace::S) {
        logPrefixed(D, site, "[%s:%d] start", f, l);
    } else if constexpr (T == Trace::s) {
        logPlain(D, "[%s:%d] start", f, l);
    } else if constexpr (T == Trace::Comma) {
        logPrefixed(D, site, "[%s, %d]", f, l);
    } else if constexpr (T == Trace::CommaStart) {
        logPrefixed(D, site, "[%s, %d], start.", f, l);
    } else if constexpr (T == Trace::CommaSpaceStart) {
        logPrefixed(D, site, "[%s, %d] start", f, l);
    } else if constexpr (T == Trace::Start) {
        logPrefixed(D, site, "start");
    } else if constexpr (T == Trace::NameLine) {
        logPrefixed(D, site, "%s:%d ", f, l);
    } else if constexpr (T == Trace::CommaNameValue) {
        logPrefixed(D, site, "[%s, %d]: name:%s, value: %s.", f, l, text(first(args...)),
                    text(second(args...)));
    } else if constexpr (T == Trace::CommaCondition) {
        logPrefixed(D, site, "[%s, %d], condition: 0x%x", f, l, static_cast<unsigned>(first(args...)));
    } else if constexpr (T == Trace::CommaMode) {
        logPrefixed(D, site, "[%s, %d], mode: %d", f, l, number(first(args...)));
    } else if constexpr (T == Trace::sInitStart) {
        logPlain(D, "[%s:%d] init start", f, l);
    } else if constexpr (T == Trace::sGammaCurve) {
        logPlain(D, "[%s:%d] start gamma_curve=%d ", f, l, number(first(args...)));
    } else if constexpr (T == Trace::sGammaCurveLuminance) {
        logPlain(D, "[%s:%d] start gamma_curve=%d gamma_curve_luminance=%d", f, l,
                 number(first(args...)), number(second(args...)));
    } else if constexpr (T == Trace::sEotfType) {
        logPlain(D, "[%s:%d] start Eotf type=%d ", f, l, number(first(args...)));
    }
    (void)f;
    (void)l;
}

// ---- Argument checks: when an argument fails, the call is skipped, the check's text is
// logged and its value returned. Every pointer argument must be non-null. ----

enum class CheckText {
    Quiet,               // nothing
    ParamError,          // [function:line] param error
    PrefixedParamError,  // [file@function:line]: [function:line] param error
    ParamIsError,        // [file@function:line]: [function, line], param is error
    ParamIsNull,         // [file@function:line]: [function, line] param is NULL
    StartAtError,        // [file@function:line]: [function, line] start, at error priority
};
void logCheckFailure(CheckText text, const Site& site);

namespace check {
// For rows without pointer arguments.
struct None {
    static constexpr int kValue = 0;
};
template <CheckText T, int V, bool LastNonZero = false>
struct Of {
    static constexpr CheckText kText = T;
    static constexpr int kValue = V;
    // The last argument (a length) must not be zero either.
    static constexpr bool kLastNonZero = LastNonZero;
};
// A pointer the server operation needs and the Part leaves untested.
using Param = Of<CheckText::ParamError, -1>;
using Zero = Of<CheckText::ParamError, 0>;
using Quiet0 = Of<CheckText::Quiet, 0>;
using ParamIsError = Of<CheckText::ParamIsError, -1>;
using ParamIsErrorLength = Of<CheckText::ParamIsError, -1, true>;
}  // namespace check

template <class T>
constexpr bool kIsPointer = std::is_pointer<std::decay_t<T>>::value;

template <class T>
bool isNull(const T& value) {
    if constexpr (std::is_pointer<T>::value) {
        return value == nullptr;
    } else {
        return false;
    }
}
template <class... A>
bool pointersSet(const A&... args) {
    return (!isNull(args) && ...);
}
template <class... A>
bool lastNonZero(const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return true;
    } else {
        const auto& last = std::get<sizeof...(A) - 1>(std::forward_as_tuple(args...));
        return last != 0;
    }
}

// ---- Results: how an operation turns the proxy's value into its own result. ----
namespace result {

// The server's int32; -1 when not connected or when the transport fails.
struct Int {
    using Client = int;
    using Server = int32_t;
    static Client notConnected() { return -1; }
    static Client of(Server value) { return value; }
    // Logs the failed transport, when the operation tests it.
    static void failed(const Site&) {}
};
// As Int, and a failed transport is logged "[function:line] failed" at error priority.
struct IntTested : Int {
    static void failed(const Site& site);
};
// The server's int32, and 0 when not connected or when the transport fails (the GPIO rows).
struct Gpio : Int {
    static Client notConnected() { return 0; }
};
// The server's bool; true when not connected, so callers that test for a problem see none.
struct Bool {
    using Client = bool;
    using Server = bool;
    static Client notConnected() { return true; }
    static Client of(Server value) { return value; }
    static void failed(const Site&) {}
};
// A bool made from the server's int32 (non-zero); true when not connected.
struct NonZero : Bool {
    using Server = int32_t;
    static Client of(Server value) { return value != 0; }
};
// 0 in every case; the server's int32 is dropped.
struct Zero : Int {
    static Client notConnected() { return 0; }
    static Client of(Server) { return 0; }
};
// 0 after a good call (the server's int32 is dropped); -1 when not connected, and -1 with
// "SERVER_IS_DEAD" when the transport fails.
struct ZeroOrDead : Int {
    static Client of(Server) { return 0; }
    static void failed(const Site& site);
};
struct Void {
    using Client = void;
    using Server = void;
    static void notConnected() {}
    static void failed(const Site&) {}
};

}  // namespace result

// ---- Conversion of the library's arguments to the server operation's, by type pair ----

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
struct IsHidlVec : std::false_type {};
template <class E>
struct IsHidlVec<hidl_vec<E>> : std::true_type {
    using Element = E;
};

// How many of the library's arguments, from position I of `Tuple`, make the server argument S.
template <class S, class Tuple, size_t I>
constexpr size_t takes() {
    using C = Bare<std::tuple_element_t<I, Tuple>>;
    if constexpr (std::is_same<S, pkg::source_input_param_s_hidl>::value && std::is_integral<C>::value) {
        return 3;  // three ints: source, signal format, transport format
    } else if constexpr (std::is_same<S, pkg::vpp_pq_para_t_hidl>::value && std::is_integral<C>::value) {
        return 7;  // seven ints in order
    } else {
        return 1;  // a buffer takes its pointer; its length, after it, goes on as well
    }
}

template <class S, size_t I, class Tuple, size_t... K>
S packWords(const Tuple& args, std::index_sequence<K...>) {
    const int32_t words[] = {static_cast<int32_t>(std::get<I + K>(args))...};
    S packed;
    std::memcpy(&packed, words, sizeof packed);
    return packed;
}

template <class S, class Tuple, size_t I>
S makeArgument(const Tuple& args) {
    using C = Bare<std::tuple_element_t<I, Tuple>>;
    const auto& value = std::get<I>(args);
    if constexpr (std::is_same<C, S>::value) {
        return value;
    } else if constexpr (takes<S, Tuple, I>() > 1) {
        constexpr size_t kWords = takes<S, Tuple, I>();
        static_assert(sizeof(S) == kWords * sizeof(int32_t), "a packed record of 32-bit words");
        return packWords<S, I>(args, std::make_index_sequence<kWords>{});
    } else if constexpr (IsHidlVec<S>::value) {
        // A buffer and its length: a vector of exactly that length (none below 1).
        using E = typename IsHidlVec<S>::Element;
        static_assert(std::is_pointer<C>::value, "a vector is made from a buffer");
        static_assert(sizeof(std::remove_pointer_t<C>) == sizeof(E), "buffer and vector elements agree");
        const auto length = std::get<I + 1>(args);
        static_assert(std::is_integral<Bare<decltype(length)>>::value, "a buffer is followed by its length");
        hidl_vec<E> vector;
        if (length > 0) {
            vector.resize(static_cast<size_t>(length));
            std::memcpy(vector.data(), value, vector.size() * sizeof(E));
        }
        return vector;
    } else if constexpr (std::is_same<S, hidl_string>::value) {
        if constexpr (std::is_pointer<C>::value) {
            // A C string (or a byte buffer up to its first zero byte).
            return hidl_string(reinterpret_cast<const char*>(value));
        } else {
            return hidl_string(value);
        }
    } else if constexpr (std::is_class<S>::value) {
        // A record of the library's own, copied as one block into the package struct; what it
        // does not cover stays zero.
        using Record = std::conditional_t<std::is_pointer<C>::value, std::remove_pointer_t<C>, C>;
        static_assert(std::is_trivially_copyable<Record>::value && sizeof(Record) <= sizeof(S),
                      "a record fits the package struct");
        const Record* record;
        if constexpr (std::is_pointer<C>::value) {
            record = value;
        } else {
            record = &value;
        }
        S block{};
        std::memcpy(&block, record, sizeof(Record));
        return block;
    } else {
        // Enums of the library's own and of the package, ints of other widths and bools (1/0).
        static_assert(std::is_arithmetic<C>::value || std::is_enum<C>::value, "a scalar");
        return static_cast<S>(value);
    }
}

template <size_t I, class Tuple, class... S>
struct ArgumentsFrom;
template <size_t I, class Tuple>
struct ArgumentsFrom<I, Tuple> {
    static_assert(I == std::tuple_size<Tuple>::value, "every argument goes to the server");
    static std::tuple<> make(const Tuple&) { return {}; }
};
template <size_t I, class Tuple, class S, class... Rest>
struct ArgumentsFrom<I, Tuple, S, Rest...> {
    static std::tuple<S, Rest...> make(const Tuple& args) {
        constexpr size_t kNext = IsHidlVec<S>::value ? I + 1 : I + takes<S, Tuple, I>();
        return std::tuple_cat(std::tuple<S>(makeArgument<S, Tuple, I>(args)),
                              ArgumentsFrom<kNext, Tuple, Rest...>::make(args));
    }
};

template <class T>
struct IsResultCallback : std::false_type {};
template <class... R>
struct IsResultCallback<std::function<void(R...)>> : std::true_type {};

// The input parameters of a server operation, without its result callback.
template <class... P>
struct InputsOf {
    using type = std::tuple<>;
};
template <class P, class... Rest>
struct InputsOf<P, Rest...> {
    using type = std::conditional_t<
            sizeof...(Rest) == 0 && IsResultCallback<Bare<P>>::value, std::tuple<>,
            decltype(std::tuple_cat(std::declval<std::tuple<Bare<P>>>(),
                                    std::declval<typename InputsOf<Rest...>::type>()))>;
};

template <class ClientTuple, class Inputs>
struct Converter;
template <class ClientTuple, class... S>
struct Converter<ClientTuple, std::tuple<S...>> {
    static std::tuple<S...> make(const ClientTuple& args) {
        return ArgumentsFrom<0, ClientTuple, S...>::make(args);
    }
};

// What a member function of ITvhalServer takes and gives.
template <class M>
struct ServerOp;
template <class R, class... P>
struct ServerOp<R (pkg::ITvhalServer::*)(P...)> {
    using Return = R;
    using Params = std::tuple<P...>;
    using Inputs = typename InputsOf<P...>::type;
    template <class... C>
    static Inputs convert(const C&... clientArgs) {
        return Converter<std::tuple<const C&...>, Inputs>::make(std::forward_as_tuple(clientArgs...));
    }
};

// The results of a callback-style operation, owned, as its result callback delivers them.
template <class Callback>
struct ResultsOf;
template <class... R>
struct ResultsOf<std::function<void(R...)>> {
    using type = std::tuple<Bare<R>...>;
};

// A server operation's result callback, whatever its position: the last parameter.
template <class M>
using ResultTuple =
        typename ResultsOf<Bare<std::tuple_element_t<std::tuple_size<typename ServerOp<M>::Params>::value - 1,
                                                     typename ServerOp<M>::Params>>>::type;

// ---- One operation under the client mutex ----

class Call {
public:
    Call(std::mutex& mutex, const sp<pkg::ITvhalServer>& server, const Site& site)
        : mLock(mutex), mServer(server), mSite(site) {}

    const Site& site() const { return mSite; }
    bool connected() const { return mServer != nullptr; }
    // Set once a call's transport failed.
    bool failed() const { return mFailed; }

    template <Trace T, class... A>
    void trace(const A&... args) const {
        ::tvhal_agent::trace<T>(mSite, args...);
    }

    // A value or void operation with the library's arguments; empty when not connected or when
    // the transport failed.
    template <class M, class... C>
    auto value(M op, const C&... args) {
        using R = typename ServerOp<M>::Return;
        auto serverArgs = ServerOp<M>::convert(args...);
        if constexpr (std::is_same<R, Return<void>>::value) {
            if (mServer == nullptr) return false;
            R ret = std::apply([&](auto&... a) { return ((*mServer).*op)(a...); }, serverArgs);
            mFailed = !ret.isOk();
            return ret.isOk();
        } else {
            using V = decltype(std::declval<R>().withDefault({}));
            std::optional<V> out;
            if (mServer == nullptr) return out;
            R ret = std::apply([&](auto&... a) { return ((*mServer).*op)(a...); }, serverArgs);
            mFailed = !ret.isOk();
            if (ret.isOk()) out = static_cast<V>(ret);
            return out;
        }
    }

    // A callback-style operation: its results, copied out of the result callback, only after
    // the call returned with an OK transport; empty when not connected, when the transport failed
    // or when no results came.
    template <class M, class... C>
    std::optional<ResultTuple<M>> results(M op, const C&... args) {
        if (mServer == nullptr) return std::nullopt;
        auto serverArgs = ServerOp<M>::convert(args...);
        return std::apply([&](const auto&... a) { return resultsAsGiven(op, a...); }, serverArgs);
    }

    // The same with the server operation's own argument types, passed on as they are.
    template <class M, class... S>
    std::optional<ResultTuple<M>> resultsAsGiven(M op, const S&... args) {
        std::optional<ResultTuple<M>> out;
        if (mServer == nullptr) return out;
        std::optional<ResultTuple<M>> received;
        auto keep = [&received](const auto&... values) { received.emplace(values...); };
        Return<void> ret = ((*mServer).*op)(args..., keep);
        mFailed = !ret.isOk();
        if (ret.isOk()) out = std::move(received);
        return out;
    }

    // The argument check of a row: true when every pointer is set (and, where asked, the last
    // argument is not zero); otherwise its text is logged.
    template <class Check, class... A>
    bool checked(const A&... args) const {
        if constexpr (std::is_same<Check, check::None>::value) {
            static_assert(!(kIsPointer<A> || ...), "a row with pointer arguments names its check");
            return true;
        } else {
            bool ok = pointersSet(args...);
            if constexpr (Check::kLastNonZero) ok = ok && lastNonZero(args...);
            if (!ok) logCheckFailure(Check::kText, mSite);
            return ok;
        }
    }

private:
    std::lock_guard<std::mutex> mLock;
    const sp<pkg::ITvhalServer>& mServer;
    const Site mSite;
    bool mFailed = false;
};

// One row: trace, argument check, connected check, converted call, result, transport check.
template <class Kind, Trace T, class Check, class M, class... C>
typename Kind::Client forwardRow(std::mutex& mutex, const sp<pkg::ITvhalServer>& server,
                                 const Site& site, M op, const C&... args) {
    Call call(mutex, server, site);
    call.trace<T>(args...);
    if (!call.checked<Check>(args...)) {
        if constexpr (!std::is_void<typename Kind::Client>::value) {
            return static_cast<typename Kind::Client>(Check::kValue);
        } else {
            return;
        }
    }
    if (!call.connected()) return Kind::notConnected();
    auto answer = call.value(op, args...);
    if constexpr (std::is_void<typename Kind::Client>::value) {
        if (!answer) Kind::failed(site);
    } else {
        // A failed transport gives what not being connected gives.
        if (!answer) {
            Kind::failed(site);
            return Kind::notConnected();
        }
        return Kind::of(static_cast<typename Kind::Server>(*answer));
    }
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
#define TVHAL_AGENT_NAMES_1 , a1
#define TVHAL_AGENT_NAMES_2 , a1, a2
#define TVHAL_AGENT_NAMES_3 , a1, a2, a3
#define TVHAL_AGENT_NAMES_4 , a1, a2, a3, a4
#define TVHAL_AGENT_NAMES_5 , a1, a2, a3, a4, a5
#define TVHAL_AGENT_NAMES_6 , a1, a2, a3, a4, a5, a6
#define TVHAL_AGENT_NAMES_7 , a1, a2, a3, a4, a5, a6, a7
#define TVHAL_AGENT_EXPAND(macro, ...) macro(__VA_ARGS__)
#define TVHAL_AGENT_UNPAREN(...) __VA_ARGS__
#define TVHAL_AGENT_PARAMS(nargs, types) \
    TVHAL_AGENT_EXPAND(TVHAL_AGENT_PARAMS_##nargs, TVHAL_AGENT_UNPAREN types)

// The member declaration of a row.
#define TVHAL_AGENT_DECLARE(traceForm, argumentCheck, kind, name, serverName, nargs, types) \
    ::tvhal_agent::result::kind::Client name(TVHAL_AGENT_PARAMS(nargs, types));

// The member declaration of a transact row.
#define TVHAL_AGENT_DECLARE_TRANSACT(traces, status, command, name, nargs, types) \
    int name(TVHAL_AGENT_PARAMS(nargs, types));

// The member definition of a row in tvhalAgent (which has gMutex and mServer).
#define TVHAL_AGENT_DEFINE(traceForm, argumentCheck, kind, name, serverName, nargs, types)      \
    ::tvhal_agent::result::kind::Client tvhalAgent::name(TVHAL_AGENT_PARAMS(nargs, types)) {    \
        return ::tvhal_agent::forwardRow<::tvhal_agent::result::kind,                            \
                                         ::tvhal_agent::Trace::traceForm,                        \
                                         ::tvhal_agent::check::argumentCheck>(                   \
                gMutex, mServer, TVHAL_AGENT_SITE,                                               \
                &::vendor::quorvel::hardware::tvhalserver::V1_0::ITvhalServer::serverName        \
                        TVHAL_AGENT_NAMES_##nargs);                                              \
    }
