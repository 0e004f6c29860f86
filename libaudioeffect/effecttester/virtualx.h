// DTS Virtual:X: one parameter checked and written per call, and the effect's help.
#pragma once

#include <media/AudioEffect.h>

// Checks and writes one parameter (`value` for integer ids, `scale` for float ids, `values` for
// the array ids); 0, or -1 when the id or the value is refused (nothing is written then).
int Virtualx_effect_func(android::AudioEffect* effect, int paramIndex, int value, float scale, float* values);

// The parameter lines of the help, groups and debug entry included.
void printVirtualxParams();
