// How the simulated server answers an operation: one generic rule per result kind, from the
// table, and a Custom<code> beside it for each operation whose state the clients rely on.
#pragma once

#include <tuple>

#include "TvhalServerSim.h"
#include "sim_parse.h"
#include "sim_values.h"

namespace tvhal_sim {

// Operations with state define Custom<code>::answer(sim, arguments...): the value of a value
// operation, nothing for a void one, the tuple of results for a callback-style one.
template <uint32_t Code>
struct Custom {
    static constexpr bool kDefined = false;
};

template <uint32_t Code, class Args = typename OpDesc<ServerTag, Code>::Args,
          class Results = typename OpDesc<ServerTag, Code>::Results>
struct Answer;

template <uint32_t Code, class... A, class... R>
struct Answer<Code, List<A...>, List<R...>> {
    using Op = OpDesc<ServerTag, Code>;
    using ResultTuple = std::tuple<OwnedOf<R>...>;

    // Takes a scripted reply in the journal's text form: every result of a callback-style
    // operation, the value of an int32 or bool one.
    static bool script(TvhalServerSim& sim, const std::string& text, std::string* error) {
        if constexpr (Op::kKind == ResultKind::Callback) {
            ResultTuple results;
            if (!ListFromText<List<R...>>::parse(text, &results, error)) return false;
            sim.keepReply(Code, text);
            return true;
        } else if constexpr (Op::kKind == ResultKind::Void) {
            *error = std::string(Op::kName) + " has no results";
            return false;
        } else {
            using Atom = std::conditional_t<Op::kKind == ResultKind::Int32, I32, Bool>;
            std::tuple<OwnedOf<Atom>> value;
            if (!ListFromText<List<Atom>>::parse(text, &value, error)) return false;
            sim.script(Code, static_cast<int32_t>(std::get<0>(value)));
            return true;
        }
    }

    // Void, int32 and bool operations.
    static typename ReturnOf<Op::kKind>::type value(TvhalServerSim& sim, ParamOf<A>... args) {
        sim.enter(Code);
        const std::string arguments = ListText<List<A...>>::of(args...);
        if constexpr (Op::kKind == ResultKind::Void) {
            if constexpr (Custom<Code>::kDefined) Custom<Code>::answer(sim, args...);
            sim.record(Code, Op::kName, arguments, "");
            return ::android::hardware::Void();
        } else {
            using Value = std::conditional_t<Op::kKind == ResultKind::Int32, int32_t, bool>;
            Value value;
            int32_t scripted;
            if (sim.scripted(Code, &scripted)) {
                value = static_cast<Value>(scripted);
            } else if constexpr (Custom<Code>::kDefined) {
                value = Custom<Code>::answer(sim, args...);
            } else {
                const uint32_t hash = digest(Code, arguments);
                value = Op::kKind == ResultKind::Int32 ? static_cast<Value>(hash)
                                                       : static_cast<Value>(hash & 1);
            }
            sim.record(Code, Op::kName, arguments, NumberText<Value>::of(value));
            return value;
        }
    }

    // Callback-style operations.
    template <class ResultCallback>
    static ::android::hardware::Return<void> results(TvhalServerSim& sim,
                                                     const ResultCallback& resultCallback,
                                                     ParamOf<A>... args) {
        sim.enter(Code);
        const std::string arguments = ListText<List<A...>>::of(args...);
        ResultTuple results;
        std::string reply;
        if (sim.scriptedReply(Code, &reply)) {
            // Checked when it was scripted.
            ListFromText<List<R...>>::parse(reply, &results, nullptr);
        } else {
            results = make(sim, args...);
        }
        int32_t scripted;
        if (sim.scripted(Code, &scripted)) setFirst(results, scripted);
        const std::string answer =
                std::apply([](const auto&... values) { return ListText<List<R...>>::of(values...); },
                           results);
        sim.record(Code, Op::kName, arguments, answer);
        std::apply(resultCallback, results);
        return ::android::hardware::Void();
    }

    // The results an operation without state gives: Result_hidl success first where declared,
    // then values made from the code and the result's position.
    static ResultTuple defaults() {
        ResultTuple results = defaultsAt(std::index_sequence_for<R...>{});
        if constexpr (Code == 68) {
            // getEdidData's byte count never exceeds its vector, as the clients are promised.
            std::get<2>(results) = static_cast<uint32_t>(std::get<1>(results).size());
        }
        return results;
    }

private:
    template <size_t... I>
    static ResultTuple defaultsAt(std::index_sequence<I...>) {
        return ResultTuple(Make<R>::value(Code, 100 + I)...);
    }

    static ResultTuple make(TvhalServerSim& sim, ParamOf<A>... args) {
        if constexpr (Custom<Code>::kDefined) {
            return Custom<Code>::answer(sim, args...);
        } else {
            return defaults();
        }
    }

    static void setFirst(ResultTuple& results, int32_t value) {
        using First = typename Front<List<R...>>::type;
        if constexpr (std::is_same<First, Res>::value) {
            std::get<0>(results) = static_cast<Result_hidl>(value);
        } else if constexpr (std::is_same<First, I32>::value) {
            std::get<0>(results) = value;
        }
    }
};

}  // namespace tvhal_sim
