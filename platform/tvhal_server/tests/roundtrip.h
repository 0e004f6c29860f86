// A table-driven client of all 321 ITvhalServer operations: each is called with arguments made
// from its code (sim_values.h), and what was sent and what came back is kept as text, to be
// compared with the simulated server's journal.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim_state.h"
#include "sim_values.h"

namespace tvhal_sim {

struct Exchange {
    uint32_t code;
    std::string name;
    std::string arguments;
    std::string answer;
    bool ok;             // the call's Return was OK
    bool callbackStyle;  // results come through the result callback
    bool resultsCalled;  // the result callback ran, once
};

template <class Atom>
OwnedOf<Atom> argumentFor(uint32_t code, size_t position) {
    if constexpr (std::is_same<Atom, Mem>::value) {
        return ::android::hardware::allocateSharedMemory(64 + code);
    } else {
        return Make<Atom>::value(code, position);
    }
}

template <uint32_t Code, class Args = typename OpDesc<ServerTag, Code>::Args,
          class Results = typename OpDesc<ServerTag, Code>::Results>
struct RoundTrip;

template <uint32_t Code, class... A, class... R>
struct RoundTrip<Code, List<A...>, List<R...>> {
    using Op = OpDesc<ServerTag, Code>;

    template <class Invoke>
    static Exchange run(Invoke&& invoke) {
        const std::tuple<OwnedOf<A>...> args = make(std::index_sequence_for<A...>{});
        Exchange exchange{Code, Op::kName, "", "", false, Op::kKind == ResultKind::Callback, false};
        exchange.arguments = std::apply(
                [](const auto&... values) { return ListText<List<A...>>::of(values...); }, args);
        if constexpr (Op::kKind == ResultKind::Callback) {
            int calls = 0;
            auto ret = std::apply(
                    [&](const auto&... values) {
                        return invoke(values..., [&](ParamOf<R>... results) {
                            ++calls;
                            exchange.answer = ListText<List<R...>>::of(results...);
                        });
                    },
                    args);
            exchange.ok = ret.isOk();
            exchange.resultsCalled = calls == 1;
        } else if constexpr (Op::kKind == ResultKind::Void) {
            auto ret = std::apply(invoke, args);
            exchange.ok = ret.isOk();
        } else {
            auto ret = std::apply(invoke, args);
            exchange.ok = ret.isOk();
            using Value = std::conditional_t<Op::kKind == ResultKind::Int32, int32_t, bool>;
            exchange.answer = NumberText<Value>::of(static_cast<Value>(ret));
        }
        return exchange;
    }

private:
    template <size_t... I>
    static std::tuple<OwnedOf<A>...> make(std::index_sequence<I...>) {
        return std::tuple<OwnedOf<A>...>(argumentFor<A>(Code, I)...);
    }
};

// Calls every operation once, in code order.
inline std::vector<Exchange> callEveryOperation(const sp<ITvhalServer>& server) {
    std::vector<Exchange> exchanges;
#define TVHAL_ROUND_TRIP(code, name, ...)                                                 \
    exchanges.push_back(RoundTrip<code>::run(                                             \
            [&](auto&&... values) { return server->name(std::forward<decltype(values)>(values)...); }));
    TVHAL_SERVER_OPERATIONS(TVHAL_ROUND_TRIP)
#undef TVHAL_ROUND_TRIP
    return exchanges;
}

// What an operation without state answers, as text: for comparing with the journal.
template <uint32_t Code>
std::string defaultAnswer(const std::string& arguments) {
    using Op = OpDesc<ServerTag, Code>;
    if constexpr (Op::kKind == ResultKind::Callback) {
        return std::apply(
                [](const auto&... values) {
                    return ListText<typename Op::Results>::of(values...);
                },
                Answer<Code>::defaults());
    } else if constexpr (Op::kKind == ResultKind::Int32) {
        return std::to_string(static_cast<int32_t>(digest(Code, arguments)));
    } else if constexpr (Op::kKind == ResultKind::Bool) {
        return (digest(Code, arguments) & 1) ? "true" : "false";
    } else {
        return "";
    }
}

// For each code: whether the simulated server answers it from state, and its default answer.
struct Expected {
    bool stateful;
    std::string (*answerFor)(const std::string& arguments);
};
inline std::vector<Expected> expectedAnswers() {
    return {
#define TVHAL_EXPECTED(code, ...) {Custom<code>::kDefined, &defaultAnswer<code>},
            TVHAL_SERVER_OPERATIONS(TVHAL_EXPECTED)
#undef TVHAL_EXPECTED
    };
}

// Every call arrived as sent and every answer came back as the server gave it; the operations
// without state answered their defaults.
inline void expectEveryExchangeJournaled(const std::vector<Exchange>& exchanges,
                                         const std::vector<JournalEntry>& journal) {
    const std::vector<Expected> expected = expectedAnswers();
    ASSERT_EQ(exchanges.size(), 321u);
    ASSERT_EQ(journal.size(), 321u);
    for (size_t i = 0; i < exchanges.size(); ++i) {
        const Exchange& sent = exchanges[i];
        SCOPED_TRACE(std::to_string(sent.code) + " " + sent.name);
        EXPECT_TRUE(sent.ok);
        if (sent.callbackStyle) {
            EXPECT_TRUE(sent.resultsCalled);
        }
        EXPECT_EQ(journal[i].code, sent.code);
        EXPECT_EQ(journal[i].name, sent.name);
        EXPECT_EQ(journal[i].arguments, sent.arguments);
        EXPECT_EQ(journal[i].answer, sent.answer);
        if (!expected[i].stateful) {
            EXPECT_EQ(sent.answer, expected[i].answerFor(sent.arguments));
        }
    }
}

}  // namespace tvhal_sim
