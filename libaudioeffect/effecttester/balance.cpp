// Balance: level and enable written to the effect; the USB and Bluetooth balance mapped through
// the effect's level table onto an audio system gain.
#include <algorithm>
#include <string>

#include <media/AudioParameter.h>
#include <media/AudioSystem.h>
#include <utils/String8.h>

#include "effect_apply.h"
#include "effect_output.h"
#include "param_block.h"

namespace {

// Takes one Balance command at a time. Every call first brings the level table in the caller's
// BalanceLevels up to date, then checks the value against it. Level and enable go to the effect
// through a reused block and are read back for the echo. The USB and Bluetooth balances bypass the
// effect's parameters: the value picks a gain from the table, which goes to the audio system as a
// key and value pair. Each refusal here is Fatal, so it ends the run.
enum BalanceParam { kLevel = 0, kEnable = 1, kLevelCount = 2, kLevelTable = 3, kUsbBalance = 4, kBtBalance = 5 };

ParamBlock gLevelBlock(kLevel, 4);
ParamBlock gEnableBlock(kEnable, 4);
ParamBlock gCountBlock(kLevelCount, 4);
ParamBlock gTableBlock(kLevelTable, BalanceLevels::kMaxLevels * 4);

const char* onOff(int32_t value) {
    return value != 0 ? "Enable" : "Disable";
}

void refreshLevels(android::AudioEffect* effect, BalanceLevels& levels) {
    // The count is asked for only while it is 0, so a reported 0 is asked for again on the next
    // command. The gains below are read afresh each time.
    if (levels.count == 0) {
        gCountBlock.read(effect);
        levels.count = gCountBlock.intValue();
        say("Balance: Level size = %d\n", levels.count);
    }
    gTableBlock.read(effect);
    // An effect may report more levels than the table holds: only 51 gains are ever read.
    const int kept = std::clamp(levels.count, 0, BalanceLevels::kMaxLevels);
    for (int i = 0; i < kept; ++i) levels.gains[i] = gTableBlock.floatAt(i);
}

// The gain of one balance value, under its right or left key.
Outcome sendGain(const BalanceLevels& levels, int paramIndex, int value) {
    // Only the two balance indexes reach this point, so anything other than USB means Bluetooth.
    const bool usb = paramIndex == kUsbBalance;
    const int n = std::min(levels.count, BalanceLevels::kMaxLevels);
    if (n < 1) {
        say("Balance: Level size = %d invalid\n", levels.count);
        return Outcome::Fatal;
    }
    // Two neighbouring values share a gain. With 51 levels, 100 gives index 50, and 101 or more is
    // held there too; negative values use index 0.
    int index = value >> 1;
    if (index < 0) index = 0;
    if (index >= n) index = n - 1;
    const float gain = levels.gains[index];
    // The lower half of the table goes out under the right key, the rest under the left. With n =
    // 51 the split is at 25: value 49 gives index 24, right; value 50 gives index 25, left.
    const bool right = index < (n >> 1);
    const char* key = usb ? (right ? "USB_GAIN_RIGHT" : "USB_GAIN_LEFT") : (right ? "BT_GAIN_RIGHT" : "BT_GAIN_LEFT");
    const std::string text = std::to_string(gain) + " " + std::to_string(1.0);
    if (!usb) {
        say("blrg.left_gain is %f right gain is %f", right ? 1.0 : static_cast<double>(gain),
            right ? static_cast<double>(gain) : 1.0);
    }
    android::AudioParameter parameter;
    parameter.add(android::String8(key), android::String8(text.c_str()));
    if (android::AudioSystem::setParameters(0, parameter.toString()) != android::OK) {
        say(usb ? "setusbgain: Set gain failed\n" : "setbtgain: Set gain failed\n");
        return Outcome::Fatal;
    }
    parameter.remove(android::String8(key));
    return Outcome::Applied;
}

Outcome applyParam(android::AudioEffect* effect, const BalanceLevels& levels, int paramIndex, int value) {
    switch (paramIndex) {
        case kLevel: {
            // The limit follows the reported count: 51 levels allow 0 to 100, and a count of 0
            // gives -2, which refuses every value. The 64-bit arithmetic keeps a huge count from
            // overflowing.
            const int64_t highest = 2 * (static_cast<int64_t>(levels.count) - 1);
            if (value < 0 || value > highest) {
                say("Balance: Level gParamValue = %d invalid\n", value);
                return Outcome::Fatal;
            }
            gLevelBlock.setInt(value);
            gLevelBlock.write(effect);
            gLevelBlock.read(effect);
            say("Balance: Level is %d -> %d\n", value, gLevelBlock.intValue());
            return Outcome::Applied;
        }
        case kEnable:
            // The unsigned cast turns a negative value into a very large one, so this single test
            // leaves just 0 and 1.
            if (static_cast<uint32_t>(value) > 1) {
                say("Balance: Status gParamValue = %d invalid\n", value);
                return Outcome::Fatal;
            }
            gEnableBlock.setInt(value);
            gEnableBlock.write(effect);
            gEnableBlock.read(effect);
            say("Balance: Status is %d -> %s\n", value, onOff(gEnableBlock.intValue()));
            return Outcome::Applied;
        case kUsbBalance:
        case kBtBalance: return sendGain(levels, paramIndex, value);
        default: say("Balance: ParamIndex = %d invalid\n", paramIndex); return Outcome::Fatal;
    }
}

}  // namespace

Outcome applyBalance(android::AudioEffect* effect, BalanceLevels& levels, int paramIndex, int value) {
    refreshLevels(effect, levels);
    const Outcome outcome = applyParam(effect, levels, paramIndex, value);
    if (outcome == Outcome::Fatal) say("Balance Test failed\n");
    return outcome;
}
