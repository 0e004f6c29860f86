// HPEQ (five bands) and GEQ (nine bands): enable, mode and the band values as signed bytes.
#include <cstdint>

#include "effect_apply.h"
#include "effect_output.h"
#include "param_block.h"

namespace {

// Serves both equalizers with one body, driven by a record that holds the name, the band count and
// the parameter blocks. Enable and mode are range-checked, written and read back for the echo; the
// bands are checked one by one and sent together as signed bytes. Each refusal is of the kind that
// lets the tool go on.
enum EqualizerParam { kEnable = 0, kMode = 1, kBands = 2 };

// The blocks are picked by ParamIndex, so their order must be enable, mode, bands. The size of the
// last must equal bandCount, one byte per band.
struct Equalizer {
    const char* name;          // "HPEQ" or "GEQ"
    const char* badBand;       // the refusal of a band: position and signed byte
    int bandCount;
    ParamBlock blocks[3];
};

Equalizer gHpeq = {"HPEQ", "Hpeq:gParamBand[%d] = %d invalid\n", 5, {{kEnable, 4}, {kMode, 4}, {kBands, 5}}};
Equalizer gGeq = {"GEQ", "Geq:gParamBands[%d] = %d invalid\n", 9, {{kEnable, 4}, {kMode, 4}, {kBands, 9}}};

Outcome applyParam(android::AudioEffect* effect, Equalizer& eq, int paramIndex, int value, const int* bands) {
    switch (paramIndex) {
        case kEnable:
        case kMode: {
            const uint32_t highest = paramIndex == kEnable ? 1 : 6;
            // As unsigned, -1 becomes 4294967295, so negative values fail the same test as those
            // above the limit.
            if (static_cast<uint32_t>(value) > highest) {
                if (paramIndex == kEnable) {
                    say("%s: Status gParamValue = %d invalid\n", eq.name, value);
                } else {
                    say("Hpeq:gParamValue = %d invalid\n", value);
                }
                return Outcome::Refused;
            }
            ParamBlock& block = eq.blocks[paramIndex];
            block.setInt(value);
            block.write(effect);
            block.read(effect);
            if (paramIndex == kEnable) {
                say("%s: Status is %d -> %s\n", eq.name, value, block.intValue() != 0 ? "Enable" : "Disable");
            } else {
                say("%s: mode is %d -> %d\n", eq.name, value, block.intValue());
            }
            return Outcome::Applied;
        }
        case kBands: {
            // Sized for the larger equalizer; bandCount must not exceed 9.
            int8_t bytes[9];
            for (int i = 0; i < eq.bandCount; ++i) {
                bytes[i] = static_cast<int8_t>(bands[i]);
                // The range is tested on the narrowed byte, both ends included: 300 becomes 44 and
                // is refused. The block is filled only after the loop, so a refused band sends
                // nothing.
                if (bytes[i] < -10 || bytes[i] > 10) {
                    say(eq.badBand, i, bytes[i]);
                    return Outcome::Refused;
                }
            }
            ParamBlock& block = eq.blocks[kBands];
            block.setBytes(bytes, static_cast<size_t>(eq.bandCount));
            block.write(effect);
            block.read(effect);
            return Outcome::Applied;
        }
        default: say("%s: ParamIndex = %d invalid\n", eq.name, paramIndex); return Outcome::Refused;
    }
}

}  // namespace

Outcome applyEqualizer(android::AudioEffect* effect, bool graphic, int paramIndex, int value, const int* bands) {
    // The records last for the whole run, so their blocks are reused by later commands.
    Equalizer& eq = graphic ? gGeq : gHpeq;
    const Outcome outcome = applyParam(effect, eq, paramIndex, value, bands);
    if (outcome == Outcome::Refused) say("%s Test failed\n", eq.name);
    return outcome;
}
