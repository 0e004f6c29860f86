// What the effect tool prints: every line goes to standard output (or the stream a test gives)
// and begins with "[AudioEffect] ".
#pragma once

#include <cstdint>
#include <cstdio>

// Prints "[AudioEffect] " and the formatted text (which carries its own line end).
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints the text as it is, without the prefix.
void sayRaw(const char* text);

FILE* effectOutput();
void setEffectOutput(FILE* stream);

// A value as the effect's 16-bit normalized data: times 32768 in single precision, truncated
// toward zero, saturated to int32 (NaN gives 0); printed as its 32-bit two's complement.
uint32_t q15(float value);
