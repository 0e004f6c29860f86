// What the stand-in libraries share: their name in the record and the recording helpers.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <type_traits>

#include "metamap/record.h"

#ifndef METAMAP_LIBRARY
#error "METAMAP_LIBRARY names the library file"
#endif

namespace metamap_stand_in {

inline std::string joined() { return ""; }
inline std::string text(const char *value) { return value != nullptr ? value : "(null)"; }
// Addresses are recorded as "ptr" or "null".
template <typename T>
std::string text(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return value != nullptr ? "ptr" : "null";
    } else {
        return std::to_string(value);
    }
}
template <typename T>
std::string joined(T value) {
    return text(value);
}
template <typename T, typename... Rest>
std::string joined(T value, Rest... rest) {
    return text(value) + "," + joined(rest...);
}

// Records "name(args)" (while recording is on) and answers the scripted result of `name`,
// `fallback` by default.
template <typename... Args>
int32_t called(const char *name, int32_t fallback, Args... args) {
    if (metamap_sim::recording()) metamap_sim::record(std::string(name) + "(" + joined(args...) + ")");
    return metamap_sim::result(name, fallback);
}

// A rising 256-entry LUT, lifted by `lift` (0..3); the scripted "lut_drop_at" k puts a fall
// between entries k and k+1.
inline void fillLut(float *table, int32_t lift) {
    for (int i = 0; i < 256; ++i) table[i] = float(4 * i + lift);
    int32_t drop = metamap_sim::result("lut_drop_at", -1);
    if (drop >= 0 && drop < 255) table[drop] = table[drop + 1] + 1.0f;
}

}  // namespace metamap_stand_in
