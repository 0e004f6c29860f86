// The Virtual:X parameter table.
#include "virtualx_table.h"

namespace {

// Holds one row per Virtual:X parameter id, with its kind, accepted range, message wording and
// help text, plus the id groups of the help and the functions that test a value against a row. The
// helpers fill in the usual case, a Prefixed refusal and mostly a Q15 success line, and calls
// chained onto a row change only what differs. The id is the row's position in the array, and
// virtualxRow is the lookup that checks it. The range checks read only the row, so changing a
// bound there changes what is accepted, while the range text in the help is a separate string to
// be kept in step by hand.
constexpr VxRow intRow(const char* name, int lo, int hi, const char* label, const char* range) {
    return {VxKind::Int, name, range, double(lo), double(hi), false, 0, label, nullptr, VxSuccess::Q15,
            VxRefusal::Prefixed};
}
// The bounds stay 0 and 0 because they are never consulted: virtualxIntAccepted returns true for
// this kind before it reads them. The success style is a parameter as the two rows of this kind
// differ, Plain for id 81 and Bare for id 92.
constexpr VxRow anyIntRow(const char* name, const char* label, const char* range, VxSuccess success) {
    return {VxKind::AnyInt, name, range, 0, 0, false, 0, label, nullptr, success, VxRefusal::Prefixed};
}
// Compares in float unless inDouble() is chained on. Rows left in float have bounds that a float
// holds exactly, such as 0.125, 20 or 8000, so both ways would agree. A bound like 0.0009 has no
// exact float, and there the choice decides whether the nearest float is accepted.
constexpr VxRow floatRow(const char* name, double lo, double hi, const char* label, const char* range) {
    return {VxKind::Float, name, range, lo, hi, false, 0, label, nullptr, VxSuccess::Q15, VxRefusal::Prefixed};
}
// The count sets both how many floats are read from the caller and how many bytes are sent: 5
// floats make 20 bytes. There is no label, since array output uses a fixed text with the element
// index, and no bounds, since the elements are not checked.
constexpr VxRow arrayRow(const char* name, uint8_t count, const char* range) {
    return {VxKind::FloatArray, name, range, 0, 0, false, count, nullptr, nullptr, VxSuccess::Q15,
            VxRefusal::Prefixed};
}
// Keeps the place of an id that cannot be set, so that later rows keep their positions. A name may
// still be given: ids 48, 51 and 70 appear in the help although setting them is refused, while 83
// to 85 have no name and stay out of it.
constexpr VxRow unknownRow(const char* name, const char* range) {
    return {VxKind::Unknown, name, range, 0, 0, false, 0, nullptr, nullptr, VxSuccess::Q15, VxRefusal::Prefixed};
}

// Help texts shared by several rows. They are printed as they stand and take no part in the range
// check, so editing one changes the help of each row that uses it but not what those rows accept.
constexpr const char* kOnOff = "ParamValue: 0 -> Disable   1 -> Enable";
constexpr const char* kUnit = "ParamScale: 0.0 ~ 1.0";
constexpr const char* kUnitGain = "ParamScale: 0.000 ~ 1.0";
constexpr const char* kUnitRatio = "ParamScale 0 ~ 1.0";
constexpr const char* kRelease = "ParamValue: 50 ~ 2000";
constexpr const char* kRatio = "ParamScale: 1.0 ~ 20.0";
constexpr const char* kThreshold = "ParamScale: 0.0640 ~ 15.8479";
constexpr const char* kCross = "ParamValue: 0 ~ 20";
constexpr const char* kFreq = "ParamScale  40 ~ 8000";
constexpr const char* kHalfToTwo = "ParamScale: 0.5 ~ 2.0";
constexpr const char* kNotSettable = "ParamValue: Can't be set!";
// Bounds of the threshold and makeup rows, kept as double because neither has an exact float. The
// float nearest to 0.064 lies just above it and is accepted; the one nearest to 15.8479 also lies
// just above and is refused, which leaves the float before it as the highest accepted.
constexpr double kThresholdLo = 0.064;
constexpr double kThresholdHi = 15.8479;

}  // namespace

// Position is the id, and the numbers in the comments only label it. A row inserted or removed in
// the middle would shift the later ids, the blocks made for them and the groups below. In a chain,
// refusedAs gives the refusal message its own label, refusedWith its form, and succeedsWith the
// form of the success line. Id 9, for example, prints its label with a trailing space on success
// but not on refusal. Rows with a null name work like the others and are merely left out of the
// help.
const VxRow kVirtualxRows[kVirtualxParamCount] = {
    /*  0 */ intRow("Mbhl Enable", 0, 1, "mbhl enable", kOnOff).refusedAs("MBHL ENABLE"),
    /*  1 */ floatRow("Mbhl Bypass Gain", 0.0, 1.0, "mbhl bypassgain", kUnit).refusedAs("mbhl bypass gain"),
    /*  2 */ floatRow("Mbhl Reference Level", 0.0009, 1.0, "mbhl reference level", "ParamScale: 0.0009 ~ 1.0").inDouble(),
    /*  3 */ floatRow("Mbhl Volume", 0.0, 1.0, "mbhl volume", kUnit),
    /*  4 */ intRow("Mbhl Volume Step", 0, 100, "mbhl volume step", "ParamValue: 0 ~ 100").refusedAs("mbhl volumestep"),
    /*  5 */ intRow("Mbhl Balance Step", -10, 10, "mbhl balance step", "ParamValue: -10 ~ 10").refusedAs("mbhl banlance step"),
    /*  6 */ floatRow("Mbhl Output Gain", 0.0, 1.0, "mbhl output gain", kUnit),
    /*  7 */ intRow("Mbhl Mode", 0, 4, "mbhl mode", "ParamValue: 0 ~ 4"),
    /*  8 */ intRow("Mbhl process Discard", 0, 1, "mbhl process discard", "ParamValue: 0 ~ 1"),
    /*  9 */ intRow("Mbhl Cross Low", 0, 20, "mbhl cross low ", kCross).refusedAs("mbhl cross low"),
    /* 10 */ intRow("Mbhl Cross Mid", 0, 20, "mbhl cross mid", kCross),
    /* 11 */ intRow("Mbhl Comp Attack", 0, 100, "mbhl compressor attack time", "ParamValue: 0 ~ 100").succeedsWith(VxSuccess::ReadBack),
    /* 12 */ intRow("Mbhl Comp Low Release", 50, 2000, "mbhl compressor low release time", kRelease),
    /* 13 */ floatRow("Mbhl Comp Low Ratio", 1.0, 20.0, "mbhl compressor low ratio", kRatio),
    /* 14 */ floatRow("Mbhl Comp Low Thresh", kThresholdLo, kThresholdHi, "mbhl compressor low threshold", kThreshold).inDouble(),
    /* 15 */ floatRow("Mbhl Comp Low Makeup", kThresholdLo, kThresholdHi, "mbhl compressor low makeup", kThreshold).inDouble(),
    /* 16 */ intRow("Mbhl Comp Mid Release", 50, 2000, "mbhl compressor mid release time", kRelease),
    /* 17 */ floatRow("Mbhl Comp Mid Ratio", 1.0, 20.0, "mbhl compressor mid ratio", kRatio),
    /* 18 */ floatRow("Mbhl Comp Mid Thresh", kThresholdLo, kThresholdHi, "mbhl compressor mid threshold", kThreshold).inDouble(),
    /* 19 */ floatRow("Mbhl Comp Mid Makeup", kThresholdLo, kThresholdHi, "mbhl compressor mid makeup", kThreshold).inDouble(),
    /* 20 */ intRow("Mbhl Comp High Release", 50, 2000, "mbhl compressor high release time", kRelease),
    /* 21 */ floatRow("Mbhl Comp High Ratio", 1.0, 20.0, "mbhl compressor high ratio", kRatio),
    /* 22 */ floatRow("Mbhl Comp High Thresh", kThresholdLo, kThresholdHi, "mbhl compressor high threshold", kThreshold).inDouble(),
    /* 23 */ floatRow("Mbhl Comp High Makeup", kThresholdLo, kThresholdHi, "mbhl compressor high makeup", kThreshold).inDouble(),
    /* 24 */ floatRow("Mbhl Boost", 0.001, 1000.0, "mbhl boost", "ParamScale: 0.001 ~ 1000").inDouble().refusedWith(VxRefusal::Wide),
    /* 25 */ floatRow("Mbhl Threshold", kThresholdLo, 1.0, "mbhl threshold", "ParamScale: 0.0640 ~ 1.0").inDouble().refusedWith(VxRefusal::Wide).succeedsWith(VxSuccess::ReadBack),
    /* 26 */ floatRow("Mbhl Slow Offset", 0.317, 3.1619, "mbhl slow offset", "ParamScale: 0.317 ~ 3.1619").inDouble().refusedWith(VxRefusal::Wide),
    /* 27 */ floatRow("Mbhl Fast Attack", 0.0, 10.0, "mbhl fast attack", "ParamScale: 0 ~ 10").refusedWith(VxRefusal::Wide),
    /* 28 */ intRow("Mbhl Fast Release", 10, 500, "mbhl fast release", "ParamValue: 10 ~ 500"),
    /* 29 */ intRow("Mbhl Slow Attack", 100, 1000, "mbhl slow attack", "ParamValue: 100 ~ 1000"),
    /* 30 */ intRow("Mbhl Slow Release", 100, 2000, "mbhl slow release", "ParamValue: 100 ~ 2000"),
    /* 31 */ intRow("Mbhl Delay", 1, 16, "mbhl delay", "ParamValue: 0 ~ 16"),
    /* 32 */ intRow("Mbhl Envelope Freq", 5, 500, "mbhl envelope freq", "ParamValue: 5 ~ 500"),
    /* 33 */ floatRow("Mbhl frt lowcross", 40.0, 8000.0, "app low freq", kFreq).refusedWith(VxRefusal::Plain).succeedsWith(VxSuccess::RcFirst),
    /* 34 */ floatRow("Mbhl frt midcross", 40.0, 8000.0, "app mid freq", kFreq).refusedWith(VxRefusal::Plain),
    /* 35 */ intRow("TBHDX Enable", 0, 1, "tbhdx enable", kOnOff),
    /* 36 */ intRow("TBHDX Mono Mode", 0, 1, "tbhdx mono mode", kOnOff),
    /* 37 */ floatRow("TBHDX Max Gain", 0.0, 1.0, "tbhdx max gain", kUnit),
    /* 38 */ intRow("TBHDX Spk Size", 0, 12, "tbhdx spksize", "ParamValue: 0 ~ 12"),
    /* 39 */ intRow("TBHDX HP Enable", 0, 1, "tbhdx high pass enable", kOnOff),
    /* 40 */ floatRow("TBHDX Temp Gain", 0.0, 1.0, "tbhdx temp gain", kUnit),
    /* 41 */ intRow("TBHDX  Process Discard", 0, 1, "tbhdx process discard", kOnOff),
    /* 42 */ intRow("TBHDX HP Order", 0, 8, "tbhdx high pass filter order", "ParamValue: 1 ~ 8"),
    /* 43 */ intRow("TBHDX app spksize", 40, 600, "app spksize", "ParamValue 40 ~ 600 ").refusedWith(VxRefusal::Plain).succeedsWith(VxSuccess::NoIs),
    /* 44 */ floatRow("TBHDX app hpratio", 0.0, 1.0, "app hpratio", kUnitRatio).refusedWith(VxRefusal::Plain),
    /* 45 */ floatRow("TBHDX app extbass", 0.0, 1.0, "app extbass", kUnitRatio).refusedWith(VxRefusal::Plain),
    /* 46 */ intRow("VX Enable", 0, 1, "vxlib1 enable", kOnOff),
    /* 47 */ intRow("VX Input Mode", 0, 4, "vxlib1 input mode", "ParamValue: 0 ~ 4"),
    /* 48 */ unknownRow("VX Output Mode", kNotSettable),
    /* 49 */ floatRow("VX Head Room Gain", 0.125, 1.0, "vxlib1 headroom gain", "ParamScale: 0.125 ~ 1.0"),
    /* 50 */ floatRow("VX Proc Output Gain", 0.5, 4.0, "vxlib1 output gain", "ParamScale: 0.5 ~ 4.0"),
    /* 51 */ unknownRow("VX Reference level", kNotSettable),
    /* 52 */ intRow("TSX Enable", 0, 1, "vxlib1 tsx enable", kOnOff).refusedAs("tsx enable"),
    /* 53 */ intRow("TSX Passive Matrix Upmixer Enable", 0, 1, "vxlib1 tsx passive matrix upmixer enable", kOnOff).refusedAs("tsx passive matrix upmixer enable"),
    /* 54 */ intRow("TSX Height Upmixer Enable", 0, 1, "tsx height upmix enable", kOnOff),
    /* 55 */ floatRow("TSX Lpr Gain", 0.0, 2.0, "tsx lprtoctr mix gain", "ParamScale: 0.000 ~ 2.0"),
    /* 56 */ floatRow("TSX Center Gain", 1.0, 2.0, "tsx center gain", "ParamScale: 1.0 ~ 2.0"),
    /* 57 */ intRow("TSX Horiz Vir Effect Ctrl", 0, 1, "vxlib1 tsx horizontal Effect", "ParamValue: 0 -> default   1 -> mild").refusedAs("tsx horizontal Effect"),
    /* 58 */ floatRow("TSX Height Mix Coeff", 0.5, 2.0, "tsx heightmix coeff", kHalfToTwo),
    /* 59 */ intRow("TSX Process Discard", 0, 1, "tsx process discard", kOnOff),
    /* 60 */ intRow("TSX Height Discard", 0, 1, "tsx height discard", kOnOff),
    /* 61 */ floatRow("TSX Frnt Ctrl", 0.5, 2.0, "tsx frnt ctrl", kHalfToTwo),
    /* 62 */ floatRow("TSX Srnd Ctrl", 0.5, 2.0, "tsx srnd ctrl", kHalfToTwo),
    /* 63 */ intRow("VX DC Enable", 0, 1, "tsx dc enable", kOnOff),
    /* 64 */ floatRow("VX DC Control", 0.0, 1.0, "tsx dc level", kUnit),
    /* 65 */ intRow("VX DEF Enable", 0, 1, "tsx def enable", kOnOff),
    /* 66 */ floatRow("VX DEF Control", 0.0, 1.0, "tsx def level", kUnit),
    /* 67 */ intRow("Loudness Control Enable", 0, 1, "loudness control", kOnOff).refusedWith(VxRefusal::Plain),
    /* 68 */ intRow("Loudness Control Target Loudness", -40, 0, "loudness control target", "ParamValue: -40 ~ 0").refusedWith(VxRefusal::Plain),
    /* 69 */ intRow("Loudness Control Preset", 0, 2, "loudness control preset", "ParamValue: 0 -> light 1 -> mid 2 -> Aggressive ").refusedWith(VxRefusal::Plain),
    /* 70 */ unknownRow("Loudness Control Mode", "ParamValue: 0 ~ 4 "),
    /* 71 */ intRow("AEQ  Enable", 0, 1, "aeq enable", kOnOff).refusedAs("aeq  enable").succeedsWith(VxSuccess::Plain),
    /* 72 */ intRow("AEQ  discard", 0, 1, "aeq discard", kOnOff).refusedAs("aeq  discard").succeedsWith(VxSuccess::Plain),
    /* 73 */ floatRow("AEQ  input gain", 0.0, 1.0, "aeq input gain", kUnitGain),
    /* 74 */ floatRow("AEQ  output gain", 0.0, 1.0, "aeq output gain", kUnitGain),
    /* 75 */ floatRow("AEQ  bypass gain", 0.0, 1.0, "aeq bypass gain", kUnitGain),
    /* 76 */ intRow("AEQ  LR Link", 0, 1, "aeq lr link flag", kOnOff).refusedAs("aeq lr link").succeedsWith(VxSuccess::Plain),
    /* 77 */ arrayRow("AEQ  fre", 5, "ParamValue: 20 ~ 20000"),
    /* 78 */ arrayRow("AEQ  band gain", 5, "ParamValue: -12db ~ 12db"),
    /* 79 */ arrayRow("AEQ  band Q", 5, "ParamValue: 0.25 ~ 16"),
    /* 80 */ arrayRow("AEQ  band type", 5, "ParamValue: 0:Traditional | 1:LowShelf | 2:High Shelf | 9:Null ]"),
    /* 81 */ anyIntRow("DTS source channel num", "set dts channel num", "ParamValue: 2 | 6 ", VxSuccess::Plain),
    /* 82 */ intRow(nullptr, 0, 1, "Virtualx: Status", nullptr).refusedAs("Status").succeedsWith(VxSuccess::Status),
    /* 83 */ unknownRow(nullptr, nullptr),
    /* 84 */ unknownRow(nullptr, nullptr),
    /* 85 */ unknownRow(nullptr, nullptr),
    /* 86 */ arrayRow(nullptr, 8, nullptr),
    /* 87 */ arrayRow(nullptr, 8, nullptr),
    /* 88 */ arrayRow(nullptr, 10, nullptr),
    /* 89 */ arrayRow(nullptr, 8, nullptr),
    /* 90 */ arrayRow(nullptr, 6, nullptr),
    /* 91 */ arrayRow(nullptr, 3, nullptr),
    /* 92 */ anyIntRow("Get all parameters from VX lib", "get all VX parameters", "ParamValue: 0 ", VxSuccess::Bare),
};

// The groups run on from 0 to 80 without a gap, and the help prints them in this order. Each
// header needs exactly two %d, for the first and last id. The value 70 is also tested in
// printVirtualxParams to place a star line, so moving the end of that group means changing it
// there as well.
const VxGroup kVirtualxGroups[kVirtualxGroupCount] = {
    {"------------Multi band hard limiter----ParamIndex(from %d to %d)-----\n", 0, 34},
    {"------------TruBassHDX-------ParamIndex(from %d to %d)--\n", 35, 45},
    {"------------General Setting-------ParamIndex(from %d to %d)--\n", 46, 51},
    {"------------TrusurroundX-------ParamIndex(from %d to %d)--\n", 52, 62},
    {"------------Dialog Clarty-------ParamIndex(from %d to %d)--\n", 63, 64},
    {"------------Definition-------ParamIndex(from %d to %d)--\n", 65, 66},
    {"------------TruVolume-------ParamIndex(from %d to %d)--\n", 67, 70},
    {"------------DTSEQ-------ParamIndex(from %d to %d)--\n", 71, 80},
};

const VxRow* virtualxRow(int paramIndex) {
    // Callers get null for an id outside the table and must test for it. An Unknown row is still
    // returned as a row, so its kind has to be checked separately.
    if (paramIndex < 0 || paramIndex >= kVirtualxParamCount) return nullptr;
    return &kVirtualxRows[paramIndex];
}

bool virtualxIntAccepted(const VxRow& row, int32_t value) {
    // Has to come first: the bounds of these rows are both 0, so the check below would let only 0
    // through.
    if (row.kind == VxKind::AnyInt) return true;
    // Goes through int32_t because converting a negative double directly to an unsigned type is
    // undefined. By this route -10.0 becomes -10 and then wraps to 4294967286 in a defined way.
    const auto lo = static_cast<uint32_t>(static_cast<int32_t>(row.lo));
    const auto hi = static_cast<uint32_t>(static_cast<int32_t>(row.hi));
    // One unsigned comparison tests both ends, provided lo is not above hi. With bounds -10 and 10
    // the width is 20: the value 10 gives 20 and passes, 11 gives 21 and fails, and -11 gives -1,
    // which wraps to 4294967295 and fails too.
    return static_cast<uint32_t>(value) - lo <= hi - lo;
}

bool virtualxFloatAccepted(const VxRow& row, float value) {
    if (row.doubleBounds) {
        // Widening a float to double is exact, so the value meets the decimal bound without the
        // bound being rounded first. For id 2 this refuses 0.0009f, which is slightly less than
        // 0.0009, whereas the float comparison below would accept it.
        const double widened = value;
        return widened >= row.lo && widened <= row.hi;
    }
    // Both ends are included. NaN fails here as in the branch above, since each comparison with it
    // is false, and infinities fall outside the finite bounds.
    return value >= static_cast<float>(row.lo) && value <= static_cast<float>(row.hi);
}
