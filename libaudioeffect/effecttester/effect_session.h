// One run of the tool: the five effect slots (each filled on first use and kept), the Balance
// level table, and the apply step of a command.
#pragma once

#include <cstdio>

#include <media/AudioEffect.h>
#include <utils/StrongPointer.h>

#include "effect_apply.h"
#include "effect_command.h"
#include "effect_table.h"

// The callback given to every effect: one trace line, from a framework thread.
void effectCallback(int32_t event, void* user, void* info);

// Fills an empty slot with the effect of `index`, created and enabled; 0, or -1 on failure.
int create_audio_effect(android::sp<android::AudioEffect>* slot, int index);

class EffectSession {
  public:
    // Creates the named effect if need be and applies the command to it.
    Outcome apply(const EffectCommand& command);
    // The loop: prompt, read a command, apply it, until the input ends or an apply step ends the
    // run. The status of the run: -1 when a step ended it or a command was refused, else 0.
    int runLoop(EffectCommand& command, FILE* in);
    // Disables every created effect, in EffectIndex order, and clears its slot.
    void disableAll();

  private:
    android::sp<android::AudioEffect> mSlots[kEffectCount];
    BalanceLevels mBalance;
    bool mRefused = false;
};
