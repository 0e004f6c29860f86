// Help texts: the general help and one per effect, the Virtual:X parameters from their table.
#include "effect_help.h"

#include "effect_output.h"
#include "effect_table.h"
#include "virtualx.h"

namespace {

// Prints the tool's general help and the help of one effect. The fixed texts sit in a table with
// one row per EffectIndex, each pointing to pairs of lines that name a parameter and its values.
// Virtual:X has no pairs here; its parameters are printed by a separate call after the common
// part. Everything but the empty closing line goes through the prefixed output.
struct HelpPair {
    const char* param;
    const char* value;
};

// A row without pairs has a null pointer and a count of 0, so the printing loop never touches the
// pointer.
struct EffectHelp {
    const char* banner;
    const char* title;  // one %d: the EffectIndex
    const HelpPair* pairs;
    int pairCount;
};

constexpr const char* kOnOff = "ParamValue: 0 -> Disable   1 -> Enable";

// Indexes 2 and 3 are not offered because the tool reads the level count and table itself, and
// refuses them as commands. The range 0 ~ 100 matches 51 levels, 2 * (51 - 1); the actual Level
// limit follows the count the effect reports.
constexpr HelpPair kBalancePairs[] = {
    {"ParamIndex: 0 -> Level", "ParamValue: 0 ~ 100"},
    {"ParamIndex: 1 -> Enable", kOnOff},
    {"ParamIndex: 4 -> Usb_Balance", "ParamValue: 0 ~ 100"},
    {"ParamIndex: 5 -> Bt_Balance", "ParamValue: 0 ~ 100"},
};
constexpr HelpPair kTrebleBassPairs[] = {
    {"ParamIndex: 0 -> Bass", "ParamValue: 0 ~ 100"},
    {"ParamIndex: 1 -> Treble", "ParamValue: 0 ~ 100"},
    {"ParamIndex: 2 -> Enable", kOnOff},
};
// HPEQ and GEQ share one body.
constexpr HelpPair kEqualizerPairs[] = {
    {"ParamIndex: 0 -> Enable", kOnOff},
    {"ParamIndex: 1 -> Mode",
     "ParamValue: 0 -> Standard  1 -> Music   2 -> news  3 -> movie   4 -> game   5->user"},
    {"ParamIndex: 2 -> custom", "ParamValue: -10 ~10 "},
};

// Takes the length from the array's type, so adding a pair to a list needs no change to its count.
template <int N>
constexpr int countOf(const HelpPair (&)[N]) {
    return N;
}

// Looked up by EffectIndex, so the rows must keep the order of that enum.
const EffectHelp kHelps[kEffectCount] = {
    {"**********************************Balance***********************************",
     "Quorvel Balance EffectIndex: %d\n", kBalancePairs, countOf(kBalancePairs)},
    {"*********************************TrebleBass*********************************",
     "Quorvel Treble/Bass EffectIndex: %d\n", kTrebleBassPairs, countOf(kTrebleBassPairs)},
    {"*********************************HPEQ***************************************",
     "Quorvel HPEQ EffectIndex: %d\n", kEqualizerPairs, countOf(kEqualizerPairs)},
    {"*********************************GEQ****************************************",
     "Quorvel GEQ EffectIndex: %d\n", kEqualizerPairs, countOf(kEqualizerPairs)},
    {"*********************************Virtualx***********************************",
     "VirtualX EffectIndex: %d\n", nullptr, 0},
};

}  // namespace

void printClosingLine() {
    say("****************************************************************************\n");
    // Sent raw because the usual prefix would make the line non-empty.
    sayRaw("\n");
}

void printGeneralHelp(const char* program) {
    say("********************Audio Effect Tuning Tool help*****************************\n");
    say("Choice an audio effect to get detail help!\n");
    for (int i = 0; i < kEffectCount; ++i) {
        if (i == 0) {
            say("EffectIndex: %d: %s\n", i, kEffects[i].helpName);
        } else {
            say("             %d: %s\n", i, kEffects[i].helpName);
        }
    }
    say("Usage: %s <EffectIndex>\n", program);
    say("******************************************************************************\n");
}

void PrintHelp(int effectIndex, char* program) {
    // Must come before the lookup: the table has entries for 0 to 4 only.
    if (!validEffectIndex(effectIndex)) return;
    const EffectHelp& help = kHelps[effectIndex];
    say("%s\n", help.banner);
    // The title itself is the format, so it must hold exactly one integer conversion.
    say(help.title, effectIndex);
    say("Usage: %s %d <ParamIndex> <ParamValue/ParamScale/gParamBand>\n", program, effectIndex);
    for (int i = 0; i < help.pairCount; ++i) {
        say("%s\n", help.pairs[i].param);
        say("%s\n", help.pairs[i].value);
    }
    if (effectIndex == kVirtualx) printVirtualxParams();
    printClosingLine();
}
