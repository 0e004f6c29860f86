// Decoding of the picture-quality library's event payloads: the 92-byte display event record and
// the four-byte value of picture-quality and DDC events.
#pragma once

#include <cstdint>
#include <optional>

namespace ztv {

// Size of the library's display event record; longer payloads are cut to it.
constexpr int kDisplayEventRecordSize = 92;
// Size of the value of a picture-quality or DDC event; longer payloads are cut to it.
constexpr int kEventValueSize = 4;
// Sub-events of a display event run 0..kLastDisplaySubEvent.
constexpr int32_t kLastDisplaySubEvent = 23;

struct DisplayEvent {
    int32_t subEvent;
    int32_t param1;
    int32_t param2;
};

// The sub-event and its two values, or nothing when the sub-event is outside 0..23. The payload is
// copied into a zeroed record: at most 92 bytes of it, none when it is null or its length is not
// positive.
std::optional<DisplayEvent> decodeDisplayEvent(const void* data, int length);

// The payload's first four bytes as a little-endian int32, zero-filled when shorter.
int32_t decodeEventValue(const void* data, int length);

// The event type picture-quality clients receive for a library event kind: 0 for 0, 1 for 2,
// 2 for every other kind.
int32_t pqEventTypeOf(int kind);

}  // namespace ztv
