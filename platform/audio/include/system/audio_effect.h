// Effect identities and the parameter block every effect is set and asked through.
#pragma once

#include <cstdint>

// An effect type or implementation id: the usual UUID fields.
typedef struct effect_uuid_s {
    uint32_t timeLow;
    uint16_t timeMid;
    uint16_t timeHiAndVersion;
    uint16_t clockSeq;
    uint8_t node[6];
} effect_uuid_t;

inline constexpr effect_uuid_t EFFECT_UUID_INITIALIZER = {0, 0, 0, 0, {0, 0, 0, 0, 0, 0}};
inline constexpr const effect_uuid_t* EFFECT_UUID_NULL = &EFFECT_UUID_INITIALIZER;

inline bool operator==(const effect_uuid_t& a, const effect_uuid_t& b) {
    if (a.timeLow != b.timeLow || a.timeMid != b.timeMid ||
        a.timeHiAndVersion != b.timeHiAndVersion || a.clockSeq != b.clockSeq) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        if (a.node[i] != b.node[i]) return false;
    }
    return true;
}
inline bool operator!=(const effect_uuid_t& a, const effect_uuid_t& b) { return !(a == b); }

// A parameter block: the effect's answer, the sizes, then the parameter (psize bytes) and the
// value (vsize bytes), the value starting at the next multiple of 4 after the parameter.
typedef struct effect_param_s {
    int32_t status;
    uint32_t psize;
    uint32_t vsize;
    char data[];
} effect_param_t;

// Offset of the value inside `data`.
inline constexpr uint32_t effect_param_value_offset(uint32_t psize) {
    return (psize + 3u) & ~3u;
}

// Size of a whole block with these sizes.
inline constexpr uint32_t effect_param_total_size(uint32_t psize, uint32_t vsize) {
    return sizeof(effect_param_t) + effect_param_value_offset(psize) + vsize;
}
