// Test-only stand-ins for the HDR entry points of the event intake, the test commands and
// start-up: each records its call with its arguments.
#include <string>
#include <type_traits>

#include "alg_hdr.h"
#include "fake_neighbours.h"

namespace {

// Lets record() take no arguments at all, as for alg_hdr_init, which gives "alg_hdr_init()". The
// recursion below does not end here but in the one-argument overload.
std::string joined() { return ""; }
template <typename T>
std::string joined(T value) {
    // The choice must be made at compile time: std::to_string has no overload for a C string, so
    // the untaken branch must not be instantiated.
    if constexpr (std::is_same_v<T, const char *>) {
        return value != nullptr ? value : "(null)";
    } else {
        return std::to_string(value);
    }
}
// Peels off one argument per call: 3 and 0 become "3" + "," + "0". With one argument left, the
// non-variadic overload wins, so no trailing comma appears.
template <typename T, typename... Rest>
std::string joined(T value, Rest... rest) {
    return joined(value) + "," + joined(rest...);
}

template <typename... Args>
void record(const char *name, Args... args) {
    // Callers pass __func__, so the recorded text is the entry point's own name, such as
    // "alg_hdr_status_update(3,0)".
    fake::recordHdrCall(std::string(name) + "(" + joined(args...) + ")");
}

}  // namespace

int32_t alg_hdr_init(void) {
    record(__func__);
    return 0;
}
bool alg_hdr_mgr_initialize(void) {
    record(__func__);
    return true;
}
void alg_hdr_set_localdimming_level(int32_t level) { record(__func__, level); }
void alg_hdr_set_sdr_enhance(uint8_t on) { record(__func__, int(on)); }
// The argument is recorded whole but only bit 0 comes back: 3 is logged as 3 and returns 1, 2
// returns 0.
uint8_t alg_hdr_set_dynamic_tone_mapping(uint8_t on) {
    record(__func__, int(on));
    return on & 1;
}
void alg_hdr_set_brightness_lut_onoff(uint8_t on) { record(__func__, int(on)); }
void alg_hdr_set_tone_mapping_adjust(uint32_t value) { record(__func__, value); }
void alg_hdr_set_eotf_mode(int32_t mode) { record(__func__, mode); }
void alg_hdr_set_eotf_peak(int32_t peak) { record(__func__, peak); }
void alg_hdr_set_hot_load_status(uint8_t on) { record(__func__, int(on)); }
// The pointer must be non-null and cover ALG_HDR_VAC_PARAM_BYTES bytes, because both ends are
// read.
int32_t alg_vac_set_param(const void *record_bytes) {
    const auto *bytes = static_cast<const uint8_t *>(record_bytes);
    // The first and the last byte of the record show it was passed whole.
    record(__func__, int(bytes[0]), int(bytes[ALG_HDR_VAC_PARAM_BYTES - 1]));
    return 1;
}
void alg_hdr_set_dynamic_contrast(uint8_t dlc_level) { record(__func__, int(dlc_level)); }
int32_t alg_hdr_mapping_set_smartq_demo_status(uint8_t value) {
    record(__func__, int(value));
    return 1;
}
void alg_hdr_mapping_set_4d_demo_mode(int32_t value) { record(__func__, value); }
void alg_hdr_status_update(uint32_t device, uint8_t fallback) { record(__func__, device, int(fallback)); }
