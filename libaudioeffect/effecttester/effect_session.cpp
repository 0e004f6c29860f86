// Effect creation, the apply step and the interactive loop.
#include "effect_session.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <android/content/AttributionSourceState.h>
#include <media/AudioDeviceTypeAddr.h>

#include "effect_output.h"
#include "virtualx.h"

// Creates effects on demand, applies commands to them and runs the interactive loop. A command's
// index selects a slot, which is filled on first use, and then the apply function for that effect.
// The loop reads into the same command object each round, so fields that are not read again keep
// their earlier values. A refusal is remembered for the final status, while a Fatal outcome ends
// the loop at once. Disabling the effects is left to the caller, after the loop.
void effectCallback(int32_t event, void* user, void* info) {
    const char* file = strrchr(__FILE__, '/');
    say("%s : %s():line:%d\n", file != nullptr ? file + 1 : __FILE__, __func__, __LINE__);
}

int create_audio_effect(android::sp<android::AudioEffect>* slot, int index) {
    if (*slot != nullptr) return 0;
    auto effect = android::sp<android::AudioEffect>::make(android::content::AttributionSourceState());
    // The null type leaves the choice to the implementation id. The session is that of the output
    // mix, not of one player.
    const android::status_t status =
            effect->set(static_cast<const effect_uuid_t*>(nullptr), &kEffects[index].uuid, 0, effectCallback, nullptr,
                        AUDIO_SESSION_OUTPUT_MIX, AUDIO_IO_HANDLE_NONE, android::AudioDeviceTypeAddr(), false);
    if (status != android::OK) {
        say("set effect parameters failed\n");
        return -1;
    }
    if (effect->initCheck() != android::OK) {
        say("init audio effect failed\n");
        return -1;
    }
    effect->setEnabled(true);
    say("effect %d is %s\n", index, effect->getEnabled() ? "enabled" : "disabled");
    *slot = effect;
    return 0;
}

Outcome EffectSession::apply(const EffectCommand& command) {
    const int index = command.effectIndex;
    // The index is used unchecked here and must already be within 0 to 4.
    if (create_audio_effect(&mSlots[index], index) != 0) {
        say("create %s effect failed\n", kEffects[index].createName);
        return Outcome::Fatal;
    }
    android::AudioEffect* effect = mSlots[index].get();
    Outcome outcome = Outcome::Applied;
    switch (index) {
        case kBalance: outcome = applyBalance(effect, mBalance, command.paramIndex, command.value); break;
        case kTrebleBass: outcome = applyTrebleBass(effect, command.paramIndex, command.value); break;
        case kHpeq: outcome = applyEqualizer(effect, false, command.paramIndex, command.value, command.hpeqBands); break;
        case kGeq: outcome = applyEqualizer(effect, true, command.paramIndex, command.value, command.geqBands); break;
        case kVirtualx: {
            // The function gets its own copy, so changes it makes to the array do not reach the
            // command, whose values carry over to later rounds.
            float values[10];
            std::memcpy(values, command.values, sizeof values);
            if (Virtualx_effect_func(effect, command.paramIndex, command.value, command.scale, values) == -1) {
                say("Virtualx Test failed\n");
                outcome = Outcome::Refused;
            }
            break;
        }
    }
    // Never reset, so one refusal makes the loop's status -1 even if later commands succeed. This
    // includes a command applied before the loop began.
    if (outcome == Outcome::Refused) mRefused = true;
    return outcome;
}

int EffectSession::runLoop(EffectCommand& command, FILE* in) {
    StreamSource source(in);
    // Set when the last read skipped a word: the end of input right after it is reported.
    bool skipped = false;
    for (;;) {
        say("Please enter param: <EffectIndex> <ParamIndex> <ParamValue/ParamScale>\n");
        // The prompt has no other flush before the wait for input, so on a buffered stream it
        // could appear late.
        fflush(effectOutput());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ReadResult result = source.readInt(&command.effectIndex);
        if (result == ReadResult::Read) result = source.readInt(&command.paramIndex);
        if (result == ReadResult::Read && !validEffectIndex(command.effectIndex)) {
            say("EffectIndex = %d is invalid\n", command.effectIndex);
            mRefused = true;
            skipped = false;
            continue;
        }
        if (result == ReadResult::Read) result = readValues(command, source);
        if (result == ReadResult::NotANumber) {
            skipped = true;
            // The word that failed to convert is still in the stream, and without this skip each
            // round would fail on it again. The next round starts over at EffectIndex: after "2 x
            // 1", the 1 is taken as a new EffectIndex.
            if (source.discardWord()) continue;
            result = ReadResult::End;
        }
        if (result == ReadResult::End) {
            if (skipped) say("Erorr input! Pls Retry!\n");
            return mRefused ? -1 : 0;
        }
        skipped = false;
        if (apply(command) == Outcome::Fatal) return -1;
    }
}

void EffectSession::disableAll() {
    for (auto& slot : mSlots) {
        if (slot == nullptr) continue;
        // Has to precede the clear, which drops the slot's reference and leaves it null.
        slot->setEnabled(false);
        slot.clear();
    }
}
