// The five effects the tool drives, by EffectIndex: their names and implementation ids.
#pragma once

#include <system/audio_effect.h>

enum EffectIndex { kBalance = 0, kTrebleBass = 1, kHpeq = 2, kGeq = 3, kVirtualx = 4, kEffectCount = 5 };

struct EffectRow {
    const char* helpName;     // in the general help
    const char* createName;   // in "create %s effect failed"
    effect_uuid_t uuid;       // the implementation the platform registers
};

extern const EffectRow kEffects[kEffectCount];

inline bool validEffectIndex(int index) {
    return index >= 0 && index < kEffectCount;
}
