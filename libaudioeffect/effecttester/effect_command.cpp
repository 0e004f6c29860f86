// Reading the values of a command, with the echo line of each.
#include "effect_command.h"

#include <cstdint>

#include "effect_output.h"
#include "effect_table.h"
#include "virtualx_table.h"

// Fills an EffectCommand from either the command line words or a stream, through one shared
// reading loop. The effect and parameter indexes decide how many values are taken and which field
// receives them. The count needed and the reading itself both rest on that same decision, so a
// caller can compare the count with the words at hand before anything is consumed. Both indexes
// must therefore be set in the command first.
ReadResult ArgumentSource::readInt(int* value) {
    if (mNext >= mCount) return ReadResult::End;
    // The position moves on whether or not the word converts, so a bad word uses up its place and
    // the next value comes from the next word.
    sscanf(mWords[mNext++], "%d", value);
    return ReadResult::Read;
}

ReadResult ArgumentSource::readFloat(float* value) {
    if (mNext >= mCount) return ReadResult::End;
    sscanf(mWords[mNext++], "%f", value);
    return ReadResult::Read;
}

namespace {

// A scanf conversion count of 0 means that input was there but did not match. It stays in the
// stream, so the caller has to skip it before reading again.
ReadResult scanned(int converted) {
    if (converted == 1) return ReadResult::Read;
    return converted == EOF ? ReadResult::End : ReadResult::NotANumber;
}

// What the values of a command are.
enum class ValueShape { Int, Bands, Scale, Floats };

// Without a special case the answer is one integer. A float array falls back to that too when the
// source does not read arrays. A row's count must not exceed 10, the length of the command's
// values.
ValueShape shapeOf(const EffectCommand& command, const ValueSource& source, int* count) {
    *count = 1;
    if ((command.effectIndex == kHpeq || command.effectIndex == kGeq) && command.paramIndex == 2) {
        *count = command.effectIndex == kHpeq ? 5 : 9;
        return ValueShape::Bands;
    }
    if (command.effectIndex == kVirtualx) {
        const VxRow* row = virtualxRow(command.paramIndex);
        if (row != nullptr && row->readsScale()) return ValueShape::Scale;
        if (row != nullptr && row->kind == VxKind::FloatArray && source.readsArrays()) {
            *count = row->count;
            return ValueShape::Floats;
        }
    }
    return ValueShape::Int;
}

}  // namespace

ReadResult StreamSource::readInt(int* value) {
    return scanned(fscanf(mIn, "%d", value));
}

ReadResult StreamSource::readFloat(float* value) {
    return scanned(fscanf(mIn, "%f", value));
}

bool StreamSource::discardWord() {
    // A suppressed conversion is not counted, so a skipped word returns 0; only EOF tells that
    // there was none.
    return fscanf(mIn, "%*s") != EOF;
}

int valuesNeeded(const EffectCommand& command, const ValueSource& source) {
    int count = 0;
    shapeOf(command, source, &count);
    return count;
}

ReadResult readValues(EffectCommand& command, ValueSource& source) {
    int count = 0;
    const ValueShape shape = shapeOf(command, source, &count);
    const int e = command.effectIndex;
    const int p = command.paramIndex;
    for (int i = 0; i < count; ++i) {
        ReadResult result = ReadResult::Read;
        switch (shape) {
            case ValueShape::Int:
                result = source.readInt(&command.value);
                if (result == ReadResult::Read) say("EffectIndex:%d, ParamIndex:%d, Paramvalue:%d\n", e, p, command.value);
                break;
            case ValueShape::Bands: {
                int* bands = e == kHpeq ? command.hpeqBands : command.geqBands;
                result = source.readInt(&bands[i]);
                if (result == ReadResult::Read) {
                    // Shown as the signed byte the equalizer will check: 300 appears as 44.
                    say("EffectIndex:%d, ParamIndex:%d, ParamBand:%d\n", e, p, static_cast<int8_t>(bands[i]));
                }
                break;
            }
            case ValueShape::Scale:
                result = source.readFloat(&command.scale);
                if (result == ReadResult::Read) {
                    say("EffectIndex:%d, ParamIndex:%d, ParamScale:%f\n", e, p, static_cast<double>(command.scale));
                }
                break;
            case ValueShape::Floats:
                result = source.readFloat(&command.values[i]);
                if (result == ReadResult::Read) {
                    say("EffectIndex:%d, ParamIndex:%d, grange:%f\n", e, p, static_cast<double>(command.values[i]));
                }
                break;
        }
        // Values read before the failure stay in the command.
        if (result != ReadResult::Read) return result;
    }
    return ReadResult::Read;
}
