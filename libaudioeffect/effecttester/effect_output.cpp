// Output of the effect tool.
#include "effect_output.h"

#include <cmath>
#include <cstdarg>
#include <limits>

namespace {

// Holds the one stream that all output shares, where null means standard output, looked up anew at
// each print.
FILE* gOutput = nullptr;

}  // namespace

FILE* effectOutput() {
    return gOutput != nullptr ? gOutput : stdout;
}

void setEffectOutput(FILE* stream) {
    gOutput = stream;
}

void say(const char* format, ...) {
    FILE* out = effectOutput();
    va_list args;
    va_start(args, format);
    // Keeps prefix and text together when the effect callback prints from another thread; the lock
    // is recursive, so the calls inside may take it again.
    flockfile(out);
    fputs("[AudioEffect] ", out);
    vfprintf(out, format, args);
    funlockfile(out);
    va_end(args);
}

void sayRaw(const char* text) {
    fputs(text, effectOutput());
}

uint32_t q15(float value) {
    const float scaled = value * 32768.0f;
    int32_t result = 0;
    // NaN and out-of-range values are caught first because converting them to an integer is
    // undefined. 0.5 gives 16384.
    if (std::isnan(scaled)) {
        result = 0;
    } else if (scaled >= 2147483648.0f) {
        result = std::numeric_limits<int32_t>::max();
    } else if (scaled < -2147483648.0f) {
        result = std::numeric_limits<int32_t>::min();
    } else {
        result = static_cast<int32_t>(scaled);
    }
    return static_cast<uint32_t>(result);
}
