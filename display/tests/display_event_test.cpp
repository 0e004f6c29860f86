// The display event record decodes to the sub-event and its two values; payloads are clamped.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display_event.h"

namespace {

// A 92-byte record whose int32 at offset o is 1000 + o and whose bytes at 52, 60 and 84 are
// 0xF0 + (o % 16) (so a byte read and an int32 read of the same offset differ).
std::vector<uint8_t> record(int32_t subEvent) {
    std::vector<uint8_t> r(ztv::kDisplayEventRecordSize, 0);
    // Starts at 4 because the first four bytes are the sub-event, written below.
    for (int o = 4; o + 4 <= ztv::kDisplayEventRecordSize; o += 4) {
        int32_t v = 1000 + o;
        std::memcpy(&r[o], &v, 4);
    }
    // Must come after the int32 loop, which would overwrite these bytes. At offset 52 the byte is
    // 0xF0 + 4 = 0xF4, or 244, while an int32 read there gives 0x4F4, or 1268.
    for (int o : {52, 60, 84}) r[o] = uint8_t(0xF0 + o % 16);
    std::memcpy(&r[0], &subEvent, 4);
    return r;
}

struct Case {
    int32_t subEvent;
    int32_t param1;
    int32_t param2;
};

TEST(DisplayEventRecord, EachSubEventTakesItsValuesFromItsOffsets) {
    // The int32 at offset 8, which most sub-events carry as one of their values.
    const int32_t main = 1008;
    // Subtracting 1000 from an expected value gives its offset, so 1016 was read at 16. Sub-events
    // 8, 13 and 14 deliver the common value second, and 18 and 19 carry no values.
    const Case cases[] = {
        {0, main, 0},         {1, main, 0},         {2, main, 0},         {3, main, 0},
        {4, main, 0},         {5, main, 1016},      {6, main, 1020},      {7, main, 1024},
        {8, 1032, main},      {9, main, 1036},      {10, main, 1040},     {11, main, 1044},
        {12, main, 1048},     {13, 0xF4, main},     {14, 1056, main},     {15, main, 0},
        {16, main, 0},        {17, 0xFC, 0},        {18, 0, 0},           {19, 0, 0},
        {20, 0xF4, 1080},     {21, 1088, 0},        {22, 1088, 0},        {23, 1088, 0},
    };
    for (const Case& c : cases) {
        // Names the failing sub-event, since all cases share the same assertions.
        SCOPED_TRACE(c.subEvent);
        std::vector<uint8_t> r = record(c.subEvent);
        auto event = ztv::decodeDisplayEvent(r.data(), int(r.size()));
        // Must stop the test on failure, because the lines below dereference the optional.
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->subEvent, c.subEvent);
        EXPECT_EQ(event->param1, c.param1);
        EXPECT_EQ(event->param2, c.param2);
    }
}

TEST(DisplayEventRecord, ByteValuesAreUnsigned) {
    std::vector<uint8_t> r = record(13);
    // Read as a signed byte, 0xFF would come out as -1.
    r[52] = 0xFF;
    EXPECT_EQ(ztv::decodeDisplayEvent(r.data(), int(r.size()))->param1, 255);
}

TEST(DisplayEventRecord, SubEventsOutsideTheTableAreDropped) {
    // 24 is the first number past the table; the other two probe below it and at the far end of
    // the range.
    for (int32_t subEvent : {24, -1, 0x7FFFFFFF}) {
        std::vector<uint8_t> r = record(subEvent);
        EXPECT_FALSE(ztv::decodeDisplayEvent(r.data(), int(r.size())).has_value()) << subEvent;
    }
}

TEST(DisplayEventRecord, ShortLongNullAndNegativePayloads) {
    std::vector<uint8_t> r = record(5);
    // Eight bytes hold the sub-event but end before offsets 8 and 16, where sub-event 5 has its
    // values.
    auto shortEvent = ztv::decodeDisplayEvent(r.data(), 8);
    ASSERT_TRUE(shortEvent.has_value());
    EXPECT_EQ(shortEvent->param1, 0) << "bytes past the payload are zero";
    EXPECT_EQ(shortEvent->param2, 0);

    // A length beyond the record reads no byte past it (ASan catches an over-read of `r`).
    std::vector<uint8_t> longer = record(21);
    longer.resize(200, 0xAB);
    auto clamped = ztv::decodeDisplayEvent(longer.data(), 1 << 20);
    ASSERT_TRUE(clamped.has_value());
    // Offset 88 is the last int32 of the 92-byte record, so the clamp must not cut it off.
    EXPECT_EQ(clamped->param1, 1088);

    auto empty = ztv::decodeDisplayEvent(nullptr, 92);
    ASSERT_TRUE(empty.has_value()) << "a null payload is an empty record: sub-event 0";
    EXPECT_EQ(empty->param1, 0);
    auto negative = ztv::decodeDisplayEvent(r.data(), -5);
    ASSERT_TRUE(negative.has_value());
    // The record says 5, so a result of 0 shows that none of its bytes were used.
    EXPECT_EQ(negative->subEvent, 0);
}

TEST(EventValue, FirstFourBytesLittleEndianZeroFilled) {
    const uint8_t two[] = {0x34, 0x12};
    // 0x1234 is 4660; the two missing high bytes count as zero.
    EXPECT_EQ(ztv::decodeEventValue(two, 2), 4660);
    const uint8_t five[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(ztv::decodeEventValue(five, 5), -1) << "bytes past four are ignored";
    EXPECT_EQ(ztv::decodeEventValue(nullptr, 4), 0);
    EXPECT_EQ(ztv::decodeEventValue(five, -1), 0);
}

TEST(EventValue, PictureQualityKindsMapToClientEventTypes) {
    // Kind 0 maps to 0 and kind 2 to 1. The other kinds tried, a negative one included, all give
    // 2.
    const std::pair<int, int32_t> cases[] = {{0, 0}, {2, 1}, {1, 2}, {5, 2}, {-3, 2}};
    for (auto [kind, type] : cases) EXPECT_EQ(ztv::pqEventTypeOf(kind), type) << kind;
}

}  // namespace
