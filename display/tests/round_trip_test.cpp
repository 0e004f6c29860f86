// Every one of the 193 operations through the client proxy and the dispatcher: the arguments
// arrive in order and the result comes back, for each row of the table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <ztv/describe.h>

namespace {

using namespace ::aidl::com::zep::tv::display;
using ::aidl::com::zep::tv::pq::BnTvPqCallback;
using ::aidl::com::zep::tv::pq::ITvPqCallback;
using ::aidl::com::zep::tv::pq::TvPqCallbackParameter;
using ::ndk::ScopedAStatus;

// Distinct values per operation and argument position, so that a swapped or lost argument shows.
struct Maker {
    // Goes up by one for each value drawn, so a maker restarted from the same seed yields the same
    // sequence again.
    int seed;
    // Seed 100 gives 100 * 7 - 1000 = -300 and seed 101 gives -293, so neighbouring integer
    // arguments differ and negative numbers are sent too.
    int32_t next() { return seed++ * 7 - 1000; }
    void make(int32_t* v) { *v = next(); }
    // 7 is odd, so the parity follows the seed and successive booleans alternate: -300 gives
    // false, -293 gives true. The remainder of a negative odd number is -1, hence the comparison
    // with 0.
    void make(bool* v) { *v = next() % 2 != 0; }
    // Quarters are exact in binary: -293 becomes -73.25 and must come back without rounding.
    void make(float* v) { *v = float(next()) / 4; }
    void make(std::string* v) { *v = "text" + std::to_string(next()) + "\xE2\x82\xAC"; }
    // Chosen for parcelables alone; it recurses into each visited field with the same maker, so
    // the fields draw successive seeds.
    template <typename P, std::enable_if_t<::ztv::IsParcelable<P>::value, int> = 0>
    void make(P* v) {
        v->visitFields([this](auto& field) { make(&field); });
    }
    template <typename T>
    void make(std::vector<T>* list) {
        // The mask yields 0 to 3 for negative numbers as well, so a list has one to four elements:
        // -300 gives one, -293 gives four.
        list->resize(size_t(next() & 3) + 1);
        for (T& element : *list) make(&element);
    }
    // Odd numbers send a real callback and even ones null, so both forms cross the proxy.
    void make(std::shared_ptr<ITvDisplayCB>* v) { *v = next() % 2 ? display() : nullptr; }
    void make(std::shared_ptr<ITvPqCallback>* v) { *v = next() % 2 ? pq() : nullptr; }

    class DisplayCB : public BnTvDisplayCB {
        ScopedAStatus notify(int32_t, int32_t, int32_t, int32_t, const std::string&, bool*) override {
            return ScopedAStatus::ok();
        }
    };
    class PqCB : public BnTvPqCallback {
        ScopedAStatus onEvent(int32_t, int32_t, const TvPqCallbackParameter&, bool*) override {
            return ScopedAStatus::ok();
        }
    };
    // One object per process, so makers with equal seeds return the same pointer and the
    // descriptions can be compared.
    static std::shared_ptr<ITvDisplayCB> display() {
        static auto cb = ::ndk::SharedRefBase::make<DisplayCB>();
        return cb;
    }
    static std::shared_ptr<ITvPqCallback> pq() {
        static auto cb = ::ndk::SharedRefBase::make<PqCB>();
        return cb;
    }
};

// The arguments are kept as text so that calls of different signatures fit one list.
struct Call {
    std::string name;
    std::string arguments;
};

template <typename... A>
std::string describeAll(const A&... args) {
    std::string text;
    ((text += ::ztv::describe(args) + ";"), ...);
    return text;
}

// Records each call's name and arguments and answers a result made from the operation's code.
class RecordingService : public BnTvDisplayManagerService {
public:
    std::vector<Call> calls;

// The leading 0 keeps the describeAll call valid for an operation without inputs; describeInputs
// adds the same 0, or the texts would not match. The result's seed, code * 100 + 99, must stay
// equal to the one in roundTrip.
#define ZTV_RECORD(name, sig, kind, library, method)                            \
    ScopedAStatus name(ZTV_PARAMS(sig)) override {                              \
        calls.push_back({#name, describeAll(0 ZTV_ARGS(sig))});                 \
        Maker{int(TRANSACTION_##name) * 100 + 99}.make(_aidl_return);           \
        return ScopedAStatus::ok();                                             \
    }
    ZTV_TV_DISPLAY_OPERATIONS(ZTV_RECORD)
#undef ZTV_RECORD
};

// K numbers the inputs, so sizeof...(K) is the index of the result slot behind them: with two
// inputs, elements 0 and 1 are passed and the address of element 2 receives the result.
template <typename Values, size_t... K, typename... P>
ScopedAStatus callWith(ITvDisplayManagerService& service,
                       ScopedAStatus (ITvDisplayManagerService::*m)(P...), Values& values,
                       std::index_sequence<K...>) {
    return (service.*m)(std::get<K>(values)..., &std::get<sizeof...(K)>(values));
}

template <typename Values, size_t... K>
std::string describeInputs(const Values& values, std::index_sequence<K...>) {
    return describeAll(0, std::get<K>(values)...);
}

// Calls one operation through the proxy with made-up arguments; checks what the service saw and
// what came back.
template <typename... P>
void roundTrip(ITvDisplayManagerService& proxy, RecordingService& service, const char* name,
               transaction_code_t code, ScopedAStatus (ITvDisplayManagerService::*method)(P...)) {
    SCOPED_TRACE(std::string(name) + " code " + std::to_string(code));
    // The last parameter is the result pointer and not an input, so each method needs at least
    // that one parameter.
    constexpr size_t kInputs = sizeof...(P) - 1;
    std::tuple<::ztv::Value<P>...> values{};
    Maker maker{int(code) * 100};
    // The fold runs from left to right, giving later positions higher seeds. It fills the result
    // slot too, which is why that is cleared next: a leftover value must not pass for an answer.
    std::apply([&](auto&... v) { (maker.make(&v), ...); }, values);
    auto& result = std::get<kInputs>(values);
    result = {};

    service.calls.clear();
    ScopedAStatus status = callWith(proxy, method, values, std::make_index_sequence<kInputs>{});
    // A failed assertion leaves this function only; the remaining rows are still tried.
    ASSERT_TRUE(status.isOk()) << status.getStatus();
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls[0].name, name);
    EXPECT_EQ(service.calls[0].arguments, describeInputs(values, std::make_index_sequence<kInputs>{}));
    ::ztv::Value<decltype(result)> expected{};
    // Repeats the recorder's seed: for code 1 that is 199, so an int32_t result is 199 * 7 - 1000
    // = 393.
    Maker{int(code) * 100 + 99}.make(&expected);
    EXPECT_EQ(::ztv::describe(result), ::ztv::describe(expected));
}

TEST(RoundTrip, EveryOperationDeliversItsArgumentsInOrderAndItsResult) {
    auto service = ::ndk::SharedRefBase::make<RecordingService>();
    ::ndk::SpAIBinder binder = service->asBinder();
    // A proxy on the service's own binder: every call is marshalled through the dispatcher.
    auto proxy = ::ndk::SharedRefBase::make<BpTvDisplayManagerService>(binder);
    int rows = 0;
#define ZTV_ROUND_TRIP(name, sig, kind, library, method)                                  \
    roundTrip(*proxy, *service, #name, ITvDisplayManagerService::TRANSACTION_##name,      \
              &ITvDisplayManagerService::name);                                            \
    ++rows;
    ZTV_TV_DISPLAY_OPERATIONS(ZTV_ROUND_TRIP)
#undef ZTV_ROUND_TRIP
    EXPECT_EQ(rows, 193);
    // With 193 rows and distinct codes, a range from 1 to 193 has no gaps.
    EXPECT_EQ(ITvDisplayManagerService::kFirstCode, 1u);
    EXPECT_EQ(ITvDisplayManagerService::kLastCode, 193u);
}

TEST(RoundTrip, TheLocalObjectIsFoundBehindItsBinderAndProxiesAreMadePerCall) {
    auto service = ::ndk::SharedRefBase::make<RecordingService>();
    ::ndk::SpAIBinder binder = service->asBinder();
    // The same address means that no proxy was put in between, which is why the round trip above
    // constructs its proxy explicitly.
    EXPECT_EQ(ITvDisplayManagerService::fromBinder(binder).get(), service.get());
    EXPECT_EQ(ITvDisplayManagerService::fromBinder(::ndk::SpAIBinder()), nullptr);
    EXPECT_EQ(ITvDisplayCB::fromBinder(binder), nullptr) << "a binder of another interface";
}

}  // namespace
