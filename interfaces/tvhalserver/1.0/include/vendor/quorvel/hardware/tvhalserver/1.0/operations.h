// Compile-time descriptions of every operation of the package, expanded from the tables, and the
// checks that pin the tables to the interface's shape. Needs nothing of the HIDL runtime.
#pragma once

#include <cstdint>

#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.table.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/atoms.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/callbacks.table.h>

// Turns each table row into an OpDesc type, found by interface tag and code, then expands the
// server table again into a constexpr array that the functions in table_check count and compare.
// The descriptions must come first, because the array reads their result lists. All checks run in
// the compiler, so a bad row stops the build. The callback tables get only the per-row size
// checks. TVHAL_UNPAREN strips the parentheses around a row's atoms: (I32, VecStr) becomes I32,
// VecStr, and () becomes nothing.
#define TVHAL_UNPAREN(...) __VA_ARGS__

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

// One description per operation: OpDesc<Interface tag, code>.
struct ServerTag {};
struct CallbackTag {};
struct AudioCallbackTag {};

// The tag is part of the key because codes repeat between tables: code 1 is onHandleCallback under
// CallbackTag and DispatchCmdToSystem under AudioCallbackTag. The primary template stays
// undefined, so using a code without a row fails to compile, as does a code listed twice in one
// table.
template <class Interface, uint32_t Code>
struct OpDesc;

// The counts are written by hand because the signature macros paste nargs into names such as
// TVHAL_PARAMS_3, so it must be a plain number. The asserts tie them to the real lists:
// notifyCallback states 3 and lists I32, VecI32, VecStr.
#define TVHAL_OP_DESC(iface, code_, name, nargs, args, kind_, nres, results)              \
    template <>                                                                          \
    struct OpDesc<iface, code_> {                                                        \
        static constexpr uint32_t kCode = code_;                                         \
        static constexpr const char* kName = #name;                                      \
        static constexpr atom::ResultKind kKind = atom::ResultKind::kind_;               \
        using Args = atom::List<TVHAL_UNPAREN args>;                                     \
        using Results = atom::List<TVHAL_UNPAREN results>;                               \
        static_assert(Args::kSize == (nargs), #name ": argument count matches its row"); \
        static_assert(Results::kSize == (nres), #name ": result count matches its row"); \
    };
#define TVHAL_SERVER_DESC(...) TVHAL_OP_DESC(ServerTag, __VA_ARGS__)
#define TVHAL_CALLBACK_DESC(...) TVHAL_OP_DESC(CallbackTag, __VA_ARGS__)
#define TVHAL_AUDIO_CALLBACK_DESC(...) TVHAL_OP_DESC(AudioCallbackTag, __VA_ARGS__)
TVHAL_SERVER_OPERATIONS(TVHAL_SERVER_DESC)
TVHAL_CALLBACK_OPERATIONS(TVHAL_CALLBACK_DESC)
TVHAL_AUDIO_CALLBACK_OPERATIONS(TVHAL_AUDIO_CALLBACK_DESC)
#undef TVHAL_SERVER_DESC
#undef TVHAL_CALLBACK_DESC
#undef TVHAL_AUDIO_CALLBACK_DESC
#undef TVHAL_OP_DESC

namespace table_check {

struct Row {
    uint32_t code;
    atom::ResultKind kind;
    size_t results;
    bool resultFirst;
};

// Reads ServerTag descriptions, so it fits the server table only. Front has to yield a type for an
// empty list too, since value and void rows have no results.
#define TVHAL_ROW(code, name, nargs, args, kind, nres, results)                       \
    Row{code, atom::ResultKind::kind, nres,                                           \
        std::is_same<atom::Front<OpDesc<ServerTag, code>::Results>::type, atom::Res>::value},
constexpr Row kServerRows[] = {TVHAL_SERVER_OPERATIONS(TVHAL_ROW)};
#undef TVHAL_ROW
constexpr size_t kServerOperationCount = sizeof(kServerRows) / sizeof(kServerRows[0]);

constexpr bool codesAreDense() {
    for (size_t i = 0; i < kServerOperationCount; ++i) {
        // Index 0 must hold code 1. This also rules out duplicates and gaps, and codesHaveKind
        // relies on it when it looks up a code at index code - 1.
        if (kServerRows[i].code != i + 1) return false;
    }
    return true;
}

constexpr size_t countKind(atom::ResultKind kind) {
    size_t n = 0;
    for (const Row& row : kServerRows) n += row.kind == kind;
    return n;
}

constexpr size_t countResultFirst() {
    size_t n = 0;
    for (const Row& row : kServerRows) n += row.kind == atom::ResultKind::Callback && row.resultFirst;
    return n;
}

// Value and void operations carry no result list; callback-style ones carry two or more.
constexpr bool resultListsFitKinds() {
    for (const Row& row : kServerRows) {
        const bool callback = row.kind == atom::ResultKind::Callback;
        if (callback ? row.results < 2 : row.results != 0) return false;
    }
    return true;
}

template <size_t N>
constexpr bool codesHaveKind(const uint32_t (&codes)[N], atom::ResultKind kind) {
    for (uint32_t code : codes) {
        // The range test comes first so that code 0 or a code past the table gives false instead
        // of an invalid array access.
        if (code < 1 || code > kServerOperationCount || kServerRows[code - 1].kind != kind) return false;
    }
    // With distinct codes, equal counts mean the list is complete as well as correct: the four
    // entries of kBoolCodes match the four Bool rows.
    return countKind(kind) == N;
}

constexpr uint32_t kBoolCodes[] = {12, 14, 15, 152};
constexpr uint32_t kVoidCodes[] = {1, 2, 16, 17, 19, 24, 25, 124, 168, 173, 175, 281, 282, 284, 303, 306};

static_assert(kServerOperationCount == 321, "ITvhalServer has 321 operations");
static_assert(codesAreDense(), "transaction codes run from 1 to 321 in table order");
// The counts by kind add up to the whole table: 242 + 4 + 16 + 59 + 0 = 321. A new operation
// changes the total and the count of its kind.
static_assert(countKind(atom::ResultKind::Int32) == 242, "242 operations return an int32");
static_assert(countKind(atom::ResultKind::Bool) == 4, "4 operations return a bool");
static_assert(countKind(atom::ResultKind::Void) == 16, "16 operations return nothing");
static_assert(countKind(atom::ResultKind::Callback) == 59, "59 operations use a result callback");
static_assert(countKind(atom::ResultKind::Oneway) == 0, "ITvhalServer has no oneway operation");
static_assert(countResultFirst() == 34, "34 callback-style operations start with Result_hidl");
static_assert(resultListsFitKinds(), "result lists match the result kinds");
static_assert(codesHaveKind(kBoolCodes, atom::ResultKind::Bool), "the bool operations");
static_assert(codesHaveKind(kVoidCodes, atom::ResultKind::Void), "the operations without results");

}  // namespace table_check

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
