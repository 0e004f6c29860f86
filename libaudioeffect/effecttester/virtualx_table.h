// The DTS Virtual:X parameters, ids 0 to 92, one row each: what the help shows, what a value must
// be, how its messages read. The check, the write, the help and the tests all come from here.
#pragma once

#include <cstddef>
#include <cstdint>

enum class VxKind : uint8_t {
    Unknown,   // refused as an unknown id (some still appear in the help)
    Int,       // int32 within [lo, hi]
    AnyInt,    // int32, any value
    Float,     // float within [lo, hi]
    FloatArray,  // `count` floats, unchecked
};

// The success line of an accepted value.
enum class VxSuccess : uint8_t {
    Q15,       // "<label> is %d|%f, 16bit normalized data ----> 0x%08X"
    Plain,     // "<label> is %d"
    NoIs,      // "<label> %d, 16bit normalized data ----> 0x%08X"
    Bare,      // "<label> %d"
    ReadBack,  // as Q15, with the value the effect answers after the write
    RcFirst,   // "rc is %d" with the write's result, then as Q15
    Status,    // "Virtualx: Successful|Failed", then "<label> is %d -> Disable|Enable, ... 0x%08X"
};

// The refusal line of a value outside the range.
enum class VxRefusal : uint8_t {
    Prefixed,  // "Vritualx: <refusal> gParamValue = %d|%f invalid"
    Wide,      // the same with two blanks before "gParamValue"
    Plain,     // "<refusal> = %d|%f invalid"
};

struct VxRow {
    VxKind kind;
    const char* name;       // in the help; null when the help leaves the id out
    const char* range;      // the help's range text
    double lo;
    double hi;
    bool doubleBounds;      // the bounds are compared against the float widened to double
    uint8_t count;          // floats of an array row
    const char* label;
    const char* refusal;    // the label of the refusal line; null: the label
    VxSuccess success;
    VxRefusal refused;

    constexpr VxRow refusedAs(const char* text) const {
        VxRow row = *this;
        row.refusal = text;
        return row;
    }
    constexpr VxRow refusedWith(VxRefusal shape) const {
        VxRow row = *this;
        row.refused = shape;
        return row;
    }
    constexpr VxRow succeedsWith(VxSuccess shape) const {
        VxRow row = *this;
        row.success = shape;
        return row;
    }
    constexpr VxRow inDouble() const {
        VxRow row = *this;
        row.doubleBounds = true;
        return row;
    }
    const char* refusalLabel() const { return refusal != nullptr ? refusal : label; }
    // Whether the loop reads a float for this id.
    bool readsScale() const { return kind == VxKind::Float; }
    uint32_t valueSize() const { return kind == VxKind::FloatArray ? count * 4u : 4u; }
};

inline constexpr int kVirtualxParamCount = 93;
extern const VxRow kVirtualxRows[kVirtualxParamCount];

// The row of `paramIndex`, or null outside 0..92.
const VxRow* virtualxRow(int paramIndex);

// Whether `value` lies within the row's bounds: integers by one unsigned comparison of the value
// minus the lower bound; floats inside the bounds (NaN never), widened to double for the rows
// whose bounds are double.
bool virtualxIntAccepted(const VxRow& row, int32_t value);
bool virtualxFloatAccepted(const VxRow& row, float value);

// The help groups: header format (two %d: first and last id) and the ids it covers.
struct VxGroup {
    const char* header;
    int first;
    int last;
};
inline constexpr size_t kVirtualxGroupCount = 8;
extern const VxGroup kVirtualxGroups[kVirtualxGroupCount];
