// The apply step of each effect: check the current command's value, write it, echo the result.
#pragma once

#include <cstdint>

#include <media/AudioEffect.h>

// What an apply step leaves: the command was applied, it was refused and the tool goes on, or
// the tool ends (with status -1).
enum class Outcome { Applied, Refused, Fatal };

// The Balance level table: the level count, cached while it is not 0, and the gains of the
// effect, refreshed on every Balance command.
struct BalanceLevels {
    static constexpr int kMaxLevels = 51;
    int32_t count = 0;
    float gains[kMaxLevels] = {};
};

Outcome applyBalance(android::AudioEffect* effect, BalanceLevels& levels, int paramIndex, int value);
Outcome applyTrebleBass(android::AudioEffect* effect, int paramIndex, int value);
// HPEQ (`bandCount` 5) or GEQ (9); `bands` hold the band values of the command.
Outcome applyEqualizer(android::AudioEffect* effect, bool graphic, int paramIndex, int value, const int* bands);
