// DTS Virtual:X parameters: every id's check, write and messages come from its table row.
#include "virtualx.h"

#include <memory>

#include "effect_help.h"
#include "effect_output.h"
#include "param_block.h"
#include "virtualx_table.h"

namespace {

// Takes one parameter from its table row through check, write and report, and prints the help from
// the same table. Virtualx_effect_func finds the row, picks the block built for that id at start,
// and hands both to the writer for the row's kind. A refused id or value returns -1 with nothing
// written. Once a write has been tried the result is 0, whatever status the effect gave, so a
// failure shows only in the text of rows that print it.
const char* kQ15 = ", 16bit normalized data ----> 0x%08X\n";

// One block per id, made at start and kept for the run.
std::unique_ptr<ParamBlock> gBlocks[kVirtualxParamCount];

// Runs during static initialization and reads kVirtualxRows from another source file, so the table
// must be ready by then without depending on the order in which files are initialized.
struct BlocksAtStart {
    BlocksAtStart() {
        for (int id = 0; id < kVirtualxParamCount; ++id) {
            // Unknown rows keep a null block. Virtualx_effect_func turns these ids away before it
            // dereferences the pointer.
            if (kVirtualxRows[id].kind != VxKind::Unknown) {
                gBlocks[id] = std::make_unique<ParamBlock>(id, kVirtualxRows[id].valueSize());
            }
        }
    }
} gBlocksAtStart;

void refuseInt(const VxRow& row, int32_t value) {
    switch (row.refused) {
        case VxRefusal::Plain: say("%s = %d invalid\n", row.refusalLabel(), value); break;
        case VxRefusal::Wide: say("Vritualx: %s  gParamValue = %d invalid\n", row.refusalLabel(), value); break;
        case VxRefusal::Prefixed: say("Vritualx: %s gParamValue = %d invalid\n", row.refusalLabel(), value); break;
    }
}

void refuseFloat(const VxRow& row, float value) {
    const double shown = value;
    switch (row.refused) {
        case VxRefusal::Plain: say("%s = %f invalid\n", row.refusalLabel(), shown); break;
        case VxRefusal::Wide: say("Vritualx: %s  gParamValue = %f invalid\n", row.refusalLabel(), shown); break;
        case VxRefusal::Prefixed: say("Vritualx: %s gParamValue = %f invalid\n", row.refusalLabel(), shown); break;
    }
}

void sayQ15(uint32_t normalized) {
    FILE* out = effectOutput();
    // Goes straight to the output instead of through say, because it finishes a line already begun
    // and must not repeat the prefix. The newline is in kQ15.
    fprintf(out, kQ15, normalized);
}

int writeInt(android::AudioEffect* effect, const VxRow& row, ParamBlock& block, int32_t value) {
    if (!virtualxIntAccepted(row, value)) {
        refuseInt(row, value);
        return -1;
    }
    block.setInt(value);
    const android::status_t rc = block.write(effect);
    switch (row.success) {
        case VxSuccess::Plain: say("%s is %d\n", row.label, value); break;
        case VxSuccess::Bare: say("%s %d\n", row.label, value); break;
        case VxSuccess::NoIs:
            say("%s %d", row.label, value);
            sayQ15(q15(static_cast<float>(value)));
            break;
        case VxSuccess::Status:
            say(rc == android::OK ? "Virtualx: Successful\n" : "Virtualx: Failed\n");
            say("%s is %d -> %s", row.label, value, value != 0 ? "Enable" : "Disable");
            sayQ15(q15(static_cast<float>(value)));
            break;
        case VxSuccess::ReadBack:
            block.read(effect);
            // From here on the effect's answer replaces the requested value, so both the decimal
            // and the hex figure below show what was read back.
            value = block.intValue();
            [[fallthrough]];
        case VxSuccess::RcFirst:
        case VxSuccess::Q15:
            if (row.success == VxSuccess::RcFirst) say("rc is %d\n", rc);
            say("%s is %d", row.label, value);
            sayQ15(q15(static_cast<float>(value)));
            break;
    }
    return 0;
}

int writeFloat(android::AudioEffect* effect, const VxRow& row, ParamBlock& block, float value) {
    if (!virtualxFloatAccepted(row, value)) {
        refuseFloat(row, value);
        return -1;
    }
    block.setFloat(value);
    const android::status_t rc = block.write(effect);
    if (row.success == VxSuccess::ReadBack) {
        block.read(effect);
        value = block.floatAt(0);
    }
    if (row.success == VxSuccess::RcFirst) say("rc is %d\n", rc);
    say("%s is %f", row.label, static_cast<double>(value));
    sayQ15(q15(value));
    return 0;
}

int writeArray(android::AudioEffect* effect, const VxRow& row, ParamBlock& block, const float* values) {
    // Copies the row's count of floats from values without a range check, so the caller must
    // supply at least that many: 10 for id 88.
    block.setBytes(values, row.valueSize());
    for (int i = 0; i < row.count; ++i) {
        say("gVirtualxParam[gParamIndex].params[%d] is %f", i, static_cast<double>(values[i]));
        sayQ15(q15(values[i]));
    }
    // The write happens while the arguments are evaluated, after all the value lines are out.
    say("rc is %d\n", block.write(effect));
    return 0;
}

}  // namespace

int Virtualx_effect_func(android::AudioEffect* effect, int paramIndex, int value, float scale, float* values) {
    const VxRow* row = virtualxRow(paramIndex);
    // Must come before the block lookup: an id outside the table has no slot in gBlocks, and an
    // Unknown row has an empty one.
    if (row == nullptr || row->kind == VxKind::Unknown) {
        say("Virtualx: ParamIndex = %d invalid\n", paramIndex);
        return -1;
    }
    ParamBlock& block = *gBlocks[paramIndex];
    switch (row->kind) {
        case VxKind::Int:
        case VxKind::AnyInt: return writeInt(effect, *row, block, value);
        case VxKind::Float: return writeFloat(effect, *row, block, scale);
        case VxKind::FloatArray: return writeArray(effect, *row, block, values);
        case VxKind::Unknown: break;
    }
    return -1;
}

namespace {

void printParam(int id) {
    const VxRow& row = kVirtualxRows[id];
    // Nameless rows, such as 82 to 91, are settable or unknown ids left out of the help. Their
    // range is null too and must not reach %s.
    if (row.name == nullptr) return;
    say("ParamIndex: %d -> %s\n", id, row.name);
    say("%s\n", row.range);
}

}  // namespace

void printVirtualxParams() {
    for (const VxGroup& group : kVirtualxGroups) {
        // The header is itself the format string, and its two %d take the group's first and last
        // id.
        say(group.header, group.first, group.last);
        for (int id = group.first; id <= group.last; ++id) printParam(id);
        // The groups up to TruVolume close with a star line of their own.
        if (group.last == 70) printClosingLine();
    }
    // Ids 81 and 92 lie beyond the last group, which ends at 80, so they are printed one by one.
    printParam(81);
    say("------------Debug interface------------\n");
    printParam(92);
}
