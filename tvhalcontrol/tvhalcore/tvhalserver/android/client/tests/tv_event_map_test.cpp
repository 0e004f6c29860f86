// The TV event code table: each code with its right number of values becomes its event with the
// fields filled as the event carries them; other counts, unknown codes and oversized payloads
// give no event.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TvEventMap.h"

namespace {

using namespace TvEvent;
using tvhal_agent::deliverTvEvent;

// Delivers one notification; the event's checks run inside the sink, while it is alive.
struct Delivery {
    // The return value of deliverTvEvent, kept apart from the sink calls because an event can be
    // built without reaching a sink.
    bool built = false;
    int sinkCalls = 0;
    int32_t type = -1;
};

// Event is the class the code should build. The source reader returns a fixed 77, which shows up
// only in an event that reads the source, so a case can tell it from the values it passed in.
template <class Event>
Delivery deliver(int code, const std::vector<int>& values, const std::function<void(const Event&)>& check,
                 int source = 77) {
    Delivery d;
    d.built = deliverTvEvent(code, values, [source] { return source; }, [&](const CTvEv& event) {
        // Counted before the class check, so an event of the wrong class still shows as one
        // delivery and fails on its class alone.
        ++d.sinkCalls;
        d.type = event.mType;
        // The cast gives null when the event is of another class. The assertion then leaves only
        // this lambda, so the field checks are skipped while deliver still returns its counts.
        const auto* typed = dynamic_cast<const Event*>(&event);
        ASSERT_NE(typed, nullptr) << "code " << code << " built the wrong class";
        check(*typed);
    });
    return d;
}

// Hides the event class of a deliver call behind a plain function, so cases of different classes
// fit in one vector.
struct Case {
    std::string name;
    std::function<Delivery()> run;
};

// The table is built on the first call and lives until the process ends, so the returned reference
// stays valid.
const std::vector<Case>& goodCases() {
    static const std::vector<Case> cases = {
        {"4 signal info reads the source back", [] {
             // Code 4 accepts more than two values: the 99 reaches none of the checked fields, and
             // the source is the reader's 77.
             return deliver<SignalInfoEvent>(4, {6, 7, 99}, [](const SignalInfoEvent& e) {
                 EXPECT_EQ(e.mReserved0, 0);
                 EXPECT_EQ(e.mReserved1, 0);
                 EXPECT_EQ(e.mValue0, 6);
                 EXPECT_EQ(e.mValue1, 7);
                 EXPECT_EQ(e.mSourceInput, 77);
             });
         }},
        {"10 source connect", [] {
             return deliver<SourceConnectEvent>(10, {5, 1}, [](const SourceConnectEvent& e) {
                 EXPECT_EQ(e.mValue0, 5);
                 EXPECT_EQ(e.mValue1, 1);
             });
         }},
        {"11 three values then zeros", [] {
             // The count comes from the length of the list, here 3. A negative value and the
             // largest int pass unchanged, so these entries are not cut to 8 bits.
             return deliver<HDMIRxCECEvent>(11, {0x10, -2, 0x7fffffff}, [](const HDMIRxCECEvent& e) {
                 EXPECT_EQ(e.mCount, 3);
                 EXPECT_EQ(e.mData[0], 0x10);
                 EXPECT_EQ(e.mData[1], -2);
                 EXPECT_EQ(e.mData[2], 0x7fffffff);
                 for (int i = 3; i < 32; ++i) EXPECT_EQ(e.mData[i], 0) << i;
             });
         }},
        {"11 thirty-two values fill the buffer", [] {
             // 32 values are the most this event takes; 33 are refused in the table of bad
             // payloads further down.
             std::vector<int> values;
             for (int i = 0; i < 32; ++i) values.push_back(i + 1);
             return deliver<HDMIRxCECEvent>(11, values, [](const HDMIRxCECEvent& e) {
                 EXPECT_EQ(e.mCount, 32);
                 EXPECT_EQ(e.mData[31], 32);
             });
         }},
        {"26 low 8 bits of the first value", [] {
             // 300 is 256 + 44, so 44 is left of the first value.
             return deliver<SignalEvent>(26, {300, 1, 2, 3, 4}, [](const SignalEvent& e) {
                 EXPECT_EQ(e.mValue0, 44);
                 EXPECT_EQ(e.mValue1, 1);
                 EXPECT_EQ(e.mValue2, 2);
                 EXPECT_EQ(e.mValue3, 3);
                 EXPECT_EQ(e.mValue4, 4);
             });
         }},
        {"27 value in the second field", [] {
             // A single value lands in mValue0, while the reserved field before it stays 0.
             return deliver<DynamicRangeChangeEvent>(27, {5}, [](const DynamicRangeChangeEvent& e) {
                 EXPECT_EQ(e.mReserved0, 0);
                 EXPECT_EQ(e.mValue0, 5);
             });
         }},
        {"29 int then three bytes", [] {
             // The 7 goes into the int field; 257 is 256 + 1, so its byte field holds 1.
             return deliver<VrrStatusChangeEvent>(29, {7, 1, 0, 257}, [](const VrrStatusChangeEvent& e) {
                 EXPECT_EQ(e.mValue0, 7);
                 EXPECT_EQ(e.mValue1, 1);
                 EXPECT_EQ(e.mValue2, 0);
                 EXPECT_EQ(e.mValue3, 1);
             });
         }},
        {"30 low 8 bits", [] {
             // -1 has all its bits set, so the low 8 give 0xff. The field reads back as 255 and
             // not as -1, so it must not become a signed byte.
             return deliver<AllmStatusChangeEvent>(30, {-1}, [](const AllmStatusChangeEvent& e) {
                 EXPECT_EQ(e.mValue0, 0xff);
             });
         }},
        {"34 four values", [] {
             return deliver<StartPlayEvent>(34, {1, -2, 3, -4}, [](const StartPlayEvent& e) {
                 EXPECT_EQ(e.mValue0, 1);
                 EXPECT_EQ(e.mValue1, -2);
                 EXPECT_EQ(e.mValue2, 3);
                 EXPECT_EQ(e.mValue3, -4);
             });
         }},
        {"39 non-zero status", [] {
             // Any non-zero first value means true, here 2; the second value is kept as a number.
             return deliver<DisplayStatusChangeEvent>(39, {2, 9}, [](const DisplayStatusChangeEvent& e) {
                 EXPECT_TRUE(e.mStatus);
                 EXPECT_EQ(e.mValue1, 9);
             });
         }},
        {"41 count and low bytes of the data", [] {
             // The payload is a value, a count and then that many data values. Each data value is
             // cut to a byte: 268 is 256 + 12, so 12 is stored, and the entries after the third
             // stay 0.
             return deliver<EarcChangeEvent>(41, {1, 3, 10, 11, 268}, [](const EarcChangeEvent& e) {
                 EXPECT_EQ(e.mValue0, 1);
                 EXPECT_EQ(e.mCount, 3);
                 EXPECT_EQ(e.mData[0], 10);
                 EXPECT_EQ(e.mData[1], 11);
                 EXPECT_EQ(e.mData[2], 12);
                 for (int i = 3; i < 256; ++i) EXPECT_EQ(e.mData[i], 0) << i;
             });
         }},
        {"41 zero count", [] {
             // With a count of 0 the payload ends after two values, and that is still an event.
             return deliver<EarcChangeEvent>(41, {1, 0}, [](const EarcChangeEvent& e) {
                 EXPECT_EQ(e.mValue0, 1);
                 EXPECT_EQ(e.mCount, 0);
                 EXPECT_EQ(e.mData[0], 0);
             });
         }},
        {"41 negative count keeps the count, no data", [] {
             // A count below zero is not held against the number of data values: the event is
             // built, the 5 is not copied and mCount stays -2. Code that reads the event must
             // therefore expect a negative mCount.
             return deliver<EarcChangeEvent>(41, {1, -2, 5}, [](const EarcChangeEvent& e) {
                 EXPECT_EQ(e.mCount, -2);
                 EXPECT_EQ(e.mData[0], 0);
             });
         }},
        {"41 full buffer", [] {
             // The largest payload: two leading values and 256 data values, 258 in all. The last
             // one lands in index 255.
             std::vector<int> values = {4, 256};
             for (int i = 0; i < 256; ++i) values.push_back(i);
             return deliver<EarcChangeEvent>(41, values, [](const EarcChangeEvent& e) {
                 EXPECT_EQ(e.mCount, 256);
                 EXPECT_EQ(e.mData[255], 255);
             });
         }},
        {"44 zero status", [] {
             return deliver<SignalMuteChangeEvent>(44, {0}, [](const SignalMuteChangeEvent& e) {
                 EXPECT_FALSE(e.mStatus);
             });
         }},
        {"45 status", [] {
             // A negative value counts as non-zero, so the status is true.
             return deliver<BlsStatusChangeEvent>(45, {-3}, [](const BlsStatusChangeEvent& e) {
                 EXPECT_TRUE(e.mStatus);
             });
         }},
        {"46 two values", [] {
             return deliver<MediaFormatChangeEvent>(46, {8, 9}, [](const MediaFormatChangeEvent& e) {
                 EXPECT_EQ(e.mValue0, 8);
                 EXPECT_EQ(e.mValue1, 9);
             });
         }},
    };
    return cases;
}

TEST(TvEventMap, EachCodeBuildsItsEventWithItsFields) {
    for (const Case& c : goodCases()) {
        SCOPED_TRACE(c.name);
        const Delivery d = c.run();
        EXPECT_TRUE(d.built);
        // The field checks run only inside the sink. Without this count, a case whose sink was
        // never called would pass with nothing checked.
        EXPECT_EQ(d.sinkCalls, 1);
    }
}

// The one-value events differ only in their code and class.
template <class Event>
int32_t valueOf(const CTvEv& event) {
    const auto* typed = dynamic_cast<const Event*>(&event);
    // INT32_MIN stands for the wrong class. It can't be mistaken for a good value, as the expected
    // ones are -1234 minus a small code.
    return typed == nullptr ? INT32_MIN : typed->mValue0;
}

TEST(TvEventMap, OneValueEventsCarryTheirValue) {
    const struct {
        int code;
        // A plain function pointer is enough: each instantiation of valueOf has the same signature
        // and differs only in the class it casts to.
        int32_t (*value)(const CTvEv&);
    } cases[] = {
        {28, &valueOf<AudioFormatChangeEvent>},  {31, &valueOf<ColorMatrixTypeChangeEvent>},
        {33, &valueOf<HDMITXChangeEvent>},       {35, &valueOf<WSSChangeEvent>},
        {36, &valueOf<ColorSystemChangeEvent>},  {37, &valueOf<ColorFormatChangeEvent>},
        {38, &valueOf<ColorRangeChangeEvent>},   {40, &valueOf<AiaqModeChangeEvent>},
        {43, &valueOf<SignalFormatChangeEvent>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        int32_t value = 0;
        int32_t type = 0;
        // The value depends on the code, for instance -1262 for code 28, so a value left from
        // another case would not match. The source reader may be null here, since these events
        // don't need it.
        EXPECT_TRUE(deliverTvEvent(c.code, {-1234 - c.code}, nullptr, [&](const CTvEv& e) {
            type = e.mType;
            value = c.value(e);
        }));
        EXPECT_EQ(type, c.code);
        EXPECT_EQ(value, -1234 - c.code);
    }
}

TEST(TvEventMap, WrongCountsUnknownCodesAndOversizedPayloadsGiveNoEvent) {
    // One value more than the 32 that code 11 can hold.
    std::vector<int> cec33(33, 1);
    std::vector<int> earc257 = {1, 257};
    // The list is filled up to 2 + 257 values, so the data matches its count of 257. Only the
    // limit of 256 is left as a reason to refuse it.
    earc257.resize(2 + 257, 3);
    const struct {
        const char* name;
        int code;
        std::vector<int> values;
    } cases[] = {
        {"4 with one value", 4, {1}},
        {"10 with one value", 10, {1}},
        {"10 with three values", 10, {1, 2, 3}},
        {"11 with 33 values", 11, cec33},
        {"26 with four values", 26, {1, 2, 3, 4}},
        {"27 with two values", 27, {1, 2}},
        {"28 with two values", 28, {1, 2}},
        {"29 with five values", 29, {1, 2, 3, 4, 5}},
        {"34 with three values", 34, {1, 2, 3}},
        {"39 with one value", 39, {1}},
        {"41 with one value", 41, {1}},
        {"41 with fewer data values than its count", 41, {1, 3, 10, 11}},
        {"41 with more data values than its count", 41, {1, 1, 10, 11}},
        {"41 with a count above its buffer", 41, earc257},
        {"44 with no value", 44, {}},
        {"46 with one value", 46, {1}},
        {"42 has no event", 42, {1}},
        {"47 has no event", 47, {1}},
        {"32 has no event", 32, {1}},
        {"0 has no event", 0, {1}},
        {"negative code", -4, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int sinkCalls = 0;
        int sourceReads = 0;
        // The reader counts its calls, which shows that a payload is refused before the source is
        // asked for, also with code 4.
        EXPECT_FALSE(deliverTvEvent(c.code, c.values, [&] { return ++sourceReads; },
                                    [&](const CTvEv&) { ++sinkCalls; }));
        EXPECT_EQ(sinkCalls, 0);
        EXPECT_EQ(sourceReads, 0);
    }
}

TEST(TvEventMap, AnEventWithoutASinkIsBuiltAndDropped) {
    int sourceReads = 0;
    // The sink is an empty function, yet the result is true and the source is read once: the
    // result tells that an event was built, not that anyone received it.
    EXPECT_TRUE(deliverTvEvent(4, {1, 2}, [&] { return ++sourceReads; }, nullptr));
    EXPECT_EQ(sourceReads, 1);
}

TEST(TvEventMap, SignalInfoWithoutAReaderHasNoSource) {
    int32_t source = 0;
    EXPECT_TRUE(deliverTvEvent(4, {1, 2}, nullptr, [&](const CTvEv& e) {
        // The unchecked cast relies on code 4 building a SignalInfoEvent, which the table of good
        // cases checks with a dynamic_cast. The variable starts at 0, so the -1 must come from the
        // event.
        source = static_cast<const SignalInfoEvent&>(e).mSourceInput;
    }));
    EXPECT_EQ(source, -1);
}

// The 8-bit fields of the VRR event sit right after its int32; others are aligned to their width.
TEST(TvEvent, FieldLayouts) {
    VrrStatusChangeEvent vrr;
    const auto* base = reinterpret_cast<const char*>(&vrr.mValue0);
    // Offsets 4, 5 and 6 mean that the three bytes follow the int32 with no padding between them.
    // Widening or reordering a field would break this.
    EXPECT_EQ(reinterpret_cast<const char*>(&vrr.mValue1) - base, 4);
    EXPECT_EQ(reinterpret_cast<const char*>(&vrr.mValue2) - base, 5);
    EXPECT_EQ(reinterpret_cast<const char*>(&vrr.mValue3) - base, 6);

    SignalEvent signal;
    // The second field starts 4 bytes after the first, although only 8 bits of a value are kept in
    // the first.
    EXPECT_EQ(reinterpret_cast<const char*>(&signal.mValue1) -
                      reinterpret_cast<const char*>(&signal.mValue0), 4);

    EarcChangeEvent earc;
    // An event made without a payload starts with -1 in its first field and already carries its
    // type, 41.
    EXPECT_EQ(earc.mValue0, -1);
    // In memory the count comes after the data, although it comes before it in the payload. The
    // distance of 256 bytes for 256 entries also fixes each entry at one byte.
    EXPECT_EQ(reinterpret_cast<const char*>(&earc.mCount) -
                      reinterpret_cast<const char*>(&earc.mData[0]), 256);
    EXPECT_GT(reinterpret_cast<const char*>(&earc.mData[0]),
              reinterpret_cast<const char*>(&earc.mValue0));
    EXPECT_EQ(earc.mType, 41);
}

}  // namespace
