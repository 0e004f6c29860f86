// Display event record layout: which offsets carry the two values of each sub-event.
#include "display_event.h"

#include <algorithm>
#include <cstring>

namespace ztv {
namespace {

// Where one value of a sub-event comes from: an int32 or a byte at an offset, or nowhere (0).
struct Field {
    enum Kind : uint8_t { Zero, Word, Byte } kind;
    uint8_t offset;
};

constexpr Field kZero{Field::Zero, 0};
constexpr Field word(uint8_t offset) { return {Field::Word, offset}; }
constexpr Field byte(uint8_t offset) { return {Field::Byte, offset}; }

struct SubEventLayout {
    Field param1;
    Field param2;
};

// The main value sits at offset 8; sub-events 5..12 add a second value at their own offset, and
// sub-events 8, 13 and 14 carry their own value first and the main value second.
constexpr SubEventLayout kLayout[kLastDisplaySubEvent + 1] = {
    /* 0 */ {word(8), kZero},     /* 1 */ {word(8), kZero},    /* 2 */ {word(8), kZero},
    /* 3 */ {word(8), kZero},     /* 4 */ {word(8), kZero},    /* 5 */ {word(8), word(16)},
    /* 6 */ {word(8), word(20)},  /* 7 */ {word(8), word(24)}, /* 8 */ {word(32), word(8)},
    /* 9 */ {word(8), word(36)},  /* 10 */ {word(8), word(40)}, /* 11 */ {word(8), word(44)},
    /* 12 */ {word(8), word(48)}, /* 13 */ {byte(52), word(8)}, /* 14 */ {word(56), word(8)},
    /* 15 */ {word(8), kZero},    /* 16 */ {word(8), kZero},   /* 17 */ {byte(60), kZero},
    /* 18 */ {kZero, kZero},      /* 19 */ {kZero, kZero},     /* 20 */ {byte(84), word(80)},
    /* 21 */ {word(88), kZero},   /* 22 */ {word(88), kZero},  /* 23 */ {word(88), kZero},
};

int32_t wordAt(const uint8_t* record, int offset) {
    uint32_t value = uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 |
                     uint32_t(record[offset + 2]) << 16 | uint32_t(record[offset + 3]) << 24;
    return static_cast<int32_t>(value);
}

int32_t valueOf(const uint8_t* record, Field field) {
    switch (field.kind) {
        case Field::Word: return wordAt(record, field.offset);
        case Field::Byte: return record[field.offset];
        case Field::Zero: break;
    }
    return 0;
}

// Copies at most `size` bytes of the payload into a zeroed buffer; a null payload or a length
// that is not positive copies nothing.
void copyClamped(uint8_t* into, int size, const void* data, int length) {
    std::memset(into, 0, size_t(size));
    if (data == nullptr || length <= 0) return;
    std::memcpy(into, data, size_t(std::min(length, size)));
}

}  // namespace

std::optional<DisplayEvent> decodeDisplayEvent(const void* data, int length) {
    uint8_t record[kDisplayEventRecordSize];
    copyClamped(record, kDisplayEventRecordSize, data, length);
    int32_t subEvent = wordAt(record, 0);
    if (static_cast<uint32_t>(subEvent) > uint32_t(kLastDisplaySubEvent)) return std::nullopt;
    const SubEventLayout& layout = kLayout[subEvent];
    return DisplayEvent{subEvent, valueOf(record, layout.param1), valueOf(record, layout.param2)};
}

int32_t decodeEventValue(const void* data, int length) {
    uint8_t value[kEventValueSize];
    copyClamped(value, kEventValueSize, data, length);
    return wordAt(value, 0);
}

int32_t pqEventTypeOf(int kind) {
    switch (kind) {
        case 0: return 0;
        case 2: return 1;
        default: return 2;
    }
}

}  // namespace ztv
