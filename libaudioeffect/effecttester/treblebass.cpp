// TrebleBass: bass, treble and enable, each written and read back.
#include "effect_apply.h"
#include "effect_output.h"
#include "param_block.h"

namespace {

// Checks one bass, treble or enable value, writes it to the effect, reads it back and prints the
// requested value beside the effect's answer. An unknown id or a value out of range ends in Fatal
// before anything is written, and applyTrebleBass then adds a closing failure line.
enum TrebleBassParam { kBass = 0, kTreble = 1, kEnable = 2 };

// Indexed by parameter id, so the order must follow the enum. The blocks are reused, and each read
// replaces the value just written.
ParamBlock gBlocks[] = {{kBass, 4}, {kTreble, 4}, {kEnable, 4}};

Outcome applyParam(android::AudioEffect* effect, int paramIndex, int value) {
    if (paramIndex != kBass && paramIndex != kTreble && paramIndex != kEnable) {
        say("TrebleBass: ParamIndex = %d invalid\n", paramIndex);
        return Outcome::Fatal;
    }
    const char* name = paramIndex == kBass ? "Bass" : paramIndex == kTreble ? "Treble" : "Status";
    const uint32_t highest = paramIndex == kEnable ? 1 : 100;
    // The cast lets one comparison cover both ends: -1 becomes 4294967295, which is above 100.
    if (static_cast<uint32_t>(value) > highest) {
        say("TrebleBass: %s gParamValue = %d invalid\n", name, value);
        return Outcome::Fatal;
    }
    ParamBlock& block = gBlocks[paramIndex];
    block.setInt(value);
    block.write(effect);
    block.read(effect);
    if (paramIndex == kEnable) {
        say("TrebleBass: Status is %d -> %s\n", value, block.intValue() != 0 ? "Enable" : "Disable");
    } else {
        say("TrebleBass: %s is %d -> %d level\n", name, value, block.intValue());
    }
    return Outcome::Applied;
}

}  // namespace

Outcome applyTrebleBass(android::AudioEffect* effect, int paramIndex, int value) {
    const Outcome outcome = applyParam(effect, paramIndex, value);
    if (outcome == Outcome::Fatal) say("TrebleBass Test failed\n");
    return outcome;
}
