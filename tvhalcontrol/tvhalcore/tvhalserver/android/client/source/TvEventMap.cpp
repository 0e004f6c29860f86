// The TV event code table and how each event takes its values.
#include "TvEventMap.h"

#include <cstddef>
#include <cstdint>

namespace tvhal_agent {
namespace {

using namespace TvEvent;
using Values = std::vector<int>;

// 8-bit fields keep the low 8 bits of the value.
uint8_t low8(int value) {
    // Going through unsigned keeps the mask well defined for negative values: -1 gives 255, and
    // 256 gives 0.
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xffu);
}

enum class Count { Exactly, AtLeast, UpTo, Earc };

// The fill functions index x without checking, so this test is what keeps their reads and buffer
// writes in bounds. The Earc rule ignores n and takes its length from the values themselves.
bool fits(Count rule, size_t n, const Values& x) {
    switch (rule) {
        case Count::Exactly:
            return x.size() == n;
        case Count::AtLeast:
            return x.size() >= n;
        case Count::UpTo:
            return x.size() <= n;
        case Count::Earc: {
            // The count x1, then x1 data values; the data must fit the event's buffer.
            if (x.size() < 2) return false;
            const int count = x[1];
            // With no data announced, extra values are tolerated; fill copies none and mCount
            // keeps the zero or negative number as sent.
            if (count <= 0) return true;
            // The length must match exactly: {3, 2, 10, 20} passes because 4 = 2 + 2, while {3, 2,
            // 10} is refused.
            return count <= EarcChangeEvent::kMaxCount &&
                   x.size() == 2 + static_cast<size_t>(count);
        }
    }
    return false;
}

void fill(SignalInfoEvent& e, const Values& x, const SourceReader& source) {
    e.mValue0 = x[0];
    e.mValue1 = x[1];
    // The only fill that calls the reader; the source isn't among the event's values, and -1
    // stands for no reader.
    e.mSourceInput = source ? source() : -1;
}
void fill(HDMIRxCECEvent& e, const Values& x, const SourceReader&) {
    // UpTo also lets an empty list through, which gives an event with mCount 0.
    e.mCount = static_cast<int32_t>(x.size());
    for (size_t i = 0; i < x.size(); ++i) e.mData[i] = x[i];
}
void fill(SignalEvent& e, const Values& x, const SourceReader&) {
    e.mValue0 = low8(x[0]);
    e.mValue1 = x[1];
    e.mValue2 = x[2];
    e.mValue3 = x[3];
    e.mValue4 = x[4];
}
void fill(DynamicRangeChangeEvent& e, const Values& x, const SourceReader&) {
    e.mValue0 = x[0];
}
void fill(VrrStatusChangeEvent& e, const Values& x, const SourceReader&) {
    e.mValue0 = x[0];
    e.mValue1 = low8(x[1]);
    e.mValue2 = low8(x[2]);
    e.mValue3 = low8(x[3]);
}
void fill(AllmStatusChangeEvent& e, const Values& x, const SourceReader&) {
    e.mValue0 = low8(x[0]);
}
void fill(StartPlayEvent& e, const Values& x, const SourceReader&) {
    e.mValue0 = x[0];
    e.mValue1 = x[1];
    e.mValue2 = x[2];
    e.mValue3 = x[3];
}
void fill(DisplayStatusChangeEvent& e, const Values& x, const SourceReader&) {
    e.mStatus = x[0] != 0;
    e.mValue1 = x[1];
}
void fill(EarcChangeEvent& e, const Values& x, const SourceReader&) {
    e.mValue0 = x[0];
    e.mCount = x[1];
    // Data starts at x[2], after the leading value and the count; fits has already capped the
    // count at the size of mData.
    for (int i = 0; i < e.mCount; ++i) e.mData[i] = low8(x[2 + static_cast<size_t>(i)]);
}
template <int32_t C>
void fill(TwoValueEvent<C>& e, const Values& x, const SourceReader&) {
    e.mValue0 = x[0];
    e.mValue1 = x[1];
}
template <int32_t C>
void fill(ValueEvent<C>& e, const Values& x, const SourceReader&) {
    e.mValue0 = x[0];
}
template <int32_t C>
void fill(StatusEvent<C>& e, const Values& x, const SourceReader&) {
    e.mStatus = x[0] != 0;
}

template <class Event>
void build(const Values& x, const SourceReader& source, const TvEventSink& sink) {
    // The event lives on this stack frame, so the sink's reference dies when build returns.
    // Without a sink the event is still filled, then dropped.
    Event event;
    fill(event, x, source);
    if (sink) sink(event);
}

// The function pointer hides the event class, so events of different types can share one table.
struct Entry {
    int32_t code;
    Count rule;
    size_t count;
    void (*build)(const Values&, const SourceReader&, const TvEventSink&);
};

//   (code, event class, count rule, count)
#define TV_EVENT_TABLE(ROW)                                   \
    ROW(SIGNAL_INFO, SignalInfoEvent, AtLeast, 2)             \
    ROW(SOURCE_CONNECT, SourceConnectEvent, Exactly, 2)       \
    ROW(HDMIRX_CEC, HDMIRxCECEvent, UpTo, HDMIRxCECEvent::kMaxCount) \
    ROW(SIGNAL, SignalEvent, Exactly, 5)                      \
    ROW(DYNAMIC_RANGE_CHANGE, DynamicRangeChangeEvent, Exactly, 1) \
    ROW(AUDIO_FORMAT_CHANGE, AudioFormatChangeEvent, Exactly, 1) \
    ROW(VRR_STATUS_CHANGE, VrrStatusChangeEvent, Exactly, 4)  \
    ROW(ALLM_STATUS_CHANGE, AllmStatusChangeEvent, Exactly, 1) \
    ROW(COLOR_MATRIX_TYPE_CHANGE, ColorMatrixTypeChangeEvent, Exactly, 1) \
    ROW(HDMITX_CHANGE, HDMITXChangeEvent, Exactly, 1)         \
    ROW(START_PLAY, StartPlayEvent, Exactly, 4)               \
    ROW(WSS_CHANGE, WSSChangeEvent, Exactly, 1)               \
    ROW(COLOR_SYSTEM_CHANGE, ColorSystemChangeEvent, Exactly, 1) \
    ROW(COLOR_FORMAT_CHANGE, ColorFormatChangeEvent, Exactly, 1) \
    ROW(COLOR_RANGE_CHANGE, ColorRangeChangeEvent, Exactly, 1) \
    ROW(DISPLAY_STATUS_CHANGE, DisplayStatusChangeEvent, Exactly, 2) \
    ROW(AIAQ_MODE_CHANGE, AiaqModeChangeEvent, Exactly, 1)    \
    ROW(EARC_CHANGE, EarcChangeEvent, Earc, 2)                \
    ROW(SIGNAL_FORMAT_CHANGE, SignalFormatChangeEvent, Exactly, 1) \
    ROW(SIGNAL_MUTE_CHANGE, SignalMuteChangeEvent, Exactly, 1) \
    ROW(BLS_STATUS_CHANGE, BlsStatusChangeEvent, Exactly, 1)  \
    ROW(MEDIA_FORMAT_CHANGE, MediaFormatChangeEvent, Exactly, 2)

// A new event needs a code, a class, a matching fill and a row. The row's count must cover the
// highest index fill reads: StartPlayEvent reads x[3], hence 4.
#define TV_EVENT_ENTRY(code, Event, rule, count) {code, Count::rule, count, &build<Event>},
const Entry kTable[] = {TV_EVENT_TABLE(TV_EVENT_ENTRY)};
#undef TV_EVENT_ENTRY

}  // namespace

// The first row with the code decides. Type 26 with five values builds a SignalEvent and returns
// true; with four it returns false and the sink isn't called. True means that the event was built,
// even if the sink was empty.
bool deliverTvEvent(int type, const std::vector<int>& values, const SourceReader& currentSource,
                    const TvEventSink& sink) {
    for (const Entry& entry : kTable) {
        if (entry.code != type) continue;
        if (!fits(entry.rule, entry.count, values)) return false;
        entry.build(values, currentSource, sink);
        return true;
    }
    return false;
}

}  // namespace tvhal_agent
