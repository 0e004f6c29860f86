// PQ-service event intake. Every event is one row of the table below: its type, how its payload
// is read, and the call it makes. A payload shorter than its reading is dropped with a log line,
// so nothing past it is read.
#define LOG_TAG "zeppqalg"

#include "alg_pq_callback.h"

#include <log/log.h>
#include <zutils/zos_pq.h>

#include <string.h>

#include "alg_bytes.h"
#include "alg_color_temp.h"
#include "alg_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_state.h"
#include "alg_hdr.h"
#include "alg_startup.h"
#include "alg_test_cmd.h"

namespace {

// How a payload is read, and the bytes each reading needs.
enum class Payload { None, U32, Flag32, Byte, Flag8, Factory, Vac, Command };

// The result is a minimum, not an exact length: the dispatcher drops only shorter payloads, and
// surplus bytes reach the handler through `p` and `n`. A kind left out of this switch would need 0
// bytes and so skip the length check, so a new kind that reads its payload must be listed here.
uint32_t payload_bytes_needed(Payload kind) {
    switch (kind) {
        case Payload::U32:
        case Payload::Flag32:
        // A command needs just its four descriptor bytes. A payload of exactly 4 bytes is accepted
        // and runs an empty line, because the copy buffer starts zeroed.
        case Payload::Command:
            return 4;
        case Payload::Byte:
        case Payload::Flag8:
            return 1;
        case Payload::Factory:
            return ALG_DBC_FACTORY_CURVE_BYTES;
        case Payload::Vac:
            return ALG_HDR_VAC_PARAM_BYTES;
        case Payload::None:
            break;
    }
    return 0;
}

// Reads without checking the length, so the caller must first have compared it with
// payload_bytes_needed for the same kind. The two flag readings differ in width: the bytes 00 01
// 00 00 read as 256 under U32 and as 1 under Flag32, but as 0 under Flag8, which looks at the
// first byte alone.
uint32_t payload_value(Payload kind, const uint8_t *p) {
    switch (kind) {
        case Payload::U32:
            return alg_read_le32(p);
        case Payload::Flag32:
            return alg_read_le32(p) != 0 ? 1 : 0;
        case Payload::Byte:
            return p[0];
        case Payload::Flag8:
            return p[0] != 0 ? 1 : 0;
        // The remaining kinds carry no single number. Their handlers work from `p` and `n`, or
        // need no payload at all, so the 0 is just a filler for `v`.
        default:
            return 0;
    }
}

void alg_pq_hot_reload(void) {
    // A result of 0 ends the reload here with both hot-load statuses left as they were, so the DBC
    // and HDR sides are told only after a non-zero result.
    if (alg_config_init_hot() == 0) return;
    alg_set_pq_hot_load_status(1);
    alg_hdr_set_hot_load_status(1);
}

// The line is at most 2047 characters: a longer payload is cut and the buffer's last byte
// always stays the line's NUL.
void alg_pq_test_command(const uint8_t *p, uint32_t n) {
    // Zeroed in full so that a short payload sent without its own NUL still ends properly: of a
    // 10-byte payload, 6 bytes are text and the zeros after them close the line.
    char buffer[PQ_COMMAND_PAYLOAD_BYTES] = {};
    if (n > sizeof(buffer)) ALOGW("event_type 32: payload of %u bytes cut to %zu", n, sizeof(buffer));
    // The smaller length bounds both the read and the write. A payload of 3000 bytes copies 2052,
    // and the last of those then gives way to the NUL.
    memcpy(buffer, p, n < sizeof(buffer) ? n : sizeof(buffer));
    buffer[sizeof(buffer) - 1] = '\0';
    // The descriptor is the little-endian word at offset 0 and the text starts right behind it at
    // offset 4. Reading the word needs at least 4 bytes, which the dispatcher has checked for the
    // Command kind.
    alg_zcli_command(static_cast<int32_t>(alg_read_le32(p)), buffer + 4);
}

// The event callback returns nothing, so the answer to event 40 travels back as a property set on
// the same service. A failed set is logged and not repeated.
void alg_pq_reply_t_value(void) {
    uint32_t t = 0;
    alg_get_light_sensor_t_value(&t);
    int32_t ret = zos_pq_set_property(PQ_SET_LIGHT_SENSOR_T, &t, sizeof(t));
    if (ret != 0) ALOGE("zos_pq_set_property(%d) failed, ret = %d", PQ_SET_LIGHT_SENSOR_T, ret);
}

// X(type, payload reading, call): `v` is the value read, `p` the payload, `n` its length.
#define ALG_PQ_EVENTS(X)                                                  \
    X(0, U32, alg_set_dbc_level(v))                                       \
    X(1, U32, alg_set_dbc_backlight(v))                                   \
    X(2, U32, alg_set_dbc_mixdimming(v))                                  \
    X(3, U32, alg_set_dbc_inputsource(v))                                 \
    X(4, U32, alg_set_dbc_picmode(int32_t(v)))                            \
    X(5, U32, alg_set_dbc_black_stretch(v))                               \
    X(6, U32, alg_set_dbc_country(v))                                     \
    X(7, U32, alg_set_dbc_contrast(v))                                    \
    X(8, U32, alg_set_dbc_saturation(v))                                  \
    X(9, U32, alg_set_dbc_sharpness(v))                                   \
    X(10, Flag32, alg_set_dbc_lightsensor_onoff(v))                       \
    X(11, U32, alg_set_dbc_rgbsensor(int32_t(v)))                         \
    X(12, U32, alg_set_dbc_rgbcontentadpt(v))                             \
    X(13, Flag32, alg_set_dbc_str_onoff(v))                               \
    X(14, Flag32, alg_set_dbc_bfi_onoff(v))                               \
    X(15, U32, alg_set_dbc_brightness(v))                                 \
    X(16, U32, alg_hdr_set_localdimming_level(int32_t(v)))                \
    X(17, Byte, alg_hdr_set_sdr_enhance(uint8_t(v)))                      \
    X(18, Byte, alg_hdr_set_dynamic_tone_mapping(uint8_t(v)))             \
    X(19, Byte, alg_hdr_set_brightness_lut_onoff(uint8_t(v)))             \
    X(20, U32, alg_hdr_set_tone_mapping_adjust(v))                        \
    X(21, U32, alg_set_dbc_video_status(int32_t(v)))                      \
    X(22, U32, alg_hdr_set_eotf_mode(int32_t(v)))                         \
    X(23, Flag8, alg_set_warm_mode(v))                                    \
    X(24, Flag8, alg_set_p_mode(v))                                       \
    X(25, Vac, alg_vac_set_param(p))                                      \
    X(26, Flag8, alg_set_pq_init_status(v))                               \
    X(27, Factory, alg_set_dbc_factory_param(p))                          \
    X(28, U32, alg_set_dbc_color_temp(v))                                 \
    X(29, None, alg_dbc_ctrl_state(19))                                   \
    X(30, U32, alg_hdr_set_eotf_peak(int32_t(v)))                         \
    X(31, None, alg_pq_hot_reload())                                      \
    X(32, Command, alg_pq_test_command(p, n))                             \
    X(33, None, alg_set_alive_test(0))                                    \
    X(34, Flag8, alg_dbc_set_backlight_constant_scene(v != 0))            \
    X(35, None, alg_dbc_audio_only_signal_status_update())                \
    X(36, Flag8, alg_set_green_enery_saving_onoff(v))                     \
    X(37, U32, alg_set_green_enery_saving_backlight(int32_t(v)))          \
    X(38, U32, (void)v)                                                   \
    X(39, None, (void)0)                                                  \
    X(40, None, alg_pq_reply_t_value())                                   \
    X(41, None, (void)0)                                                  \
    X(42, U32, alg_hdr_set_dynamic_contrast(uint8_t(v)))                  \
    X(43, Byte, alg_hdr_mapping_set_smartq_demo_status(uint8_t(v)))       \
    X(44, U32, alg_hdr_mapping_set_4d_demo_mode(int32_t(v)))

// The handler is a plain function pointer, so a row can hold no data of its own; whatever its call
// needs must come through the three arguments.
struct PqEvent {
    Payload payload;
    void (*handle)(uint32_t v, const uint8_t *p, uint32_t n);
};

// The call is pasted as text into a lambda without captures, which converts to the function
// pointer. The names `v`, `p` and `n` in the table therefore mean these parameters, and renaming
// them here breaks the rows. The void casts silence warnings for rows that use only some of them.
#define ALG_PQ_EVENT_ROW(type, reading, call)                                                   \
    {Payload::reading, [](uint32_t v, const uint8_t *p, uint32_t n) { (void)v, (void)p, (void)n; \
         call; }},
const PqEvent k_pq_events[] = {ALG_PQ_EVENTS(ALG_PQ_EVENT_ROW)};
#undef ALG_PQ_EVENT_ROW

#define ALG_PQ_EVENT_TYPE(type, reading, call) type,
// A second expansion of the same list keeps only the type numbers. A PqEvent does not store its
// type, so this array is what lets the compiler check the order.
constexpr int k_pq_event_types[] = {ALG_PQ_EVENTS(ALG_PQ_EVENT_TYPE)};
#undef ALG_PQ_EVENT_TYPE
// The dispatcher indexes the table by event type, so a misplaced row would silently call another
// event's setter. With rows 5 and 6 swapped, entry 5 holds 6, the result is false and the build
// stops.
constexpr bool rows_in_type_order() {
    for (size_t i = 0; i < sizeof(k_pq_event_types) / sizeof(k_pq_event_types[0]); ++i) {
        if (k_pq_event_types[i] != static_cast<int>(i)) return false;
    }
    return true;
}
static_assert(rows_in_type_order(), "row k is event type k");
// Ties the table size to the dispatcher's range check: types 0 to 44 make 45 rows. A new event 45
// needs both its row and a PQ_EVENT_MAX of 45.
static_assert(sizeof(k_pq_events) / sizeof(k_pq_events[0]) == PQ_EVENT_MAX + 1, "one row per event type");

}  // namespace

// The result goes back unchanged because start-up calls this again on each pass until it is 0. The
// alive watch also calls it after an unanswered ping.
int32_t alg_add_callback(void) {
    int32_t ret = zos_pq_add_callback(alg_pq_callback_process, 0);
    ALOGI("callback_init  ret =%d", ret);
    return ret;
}

void alg_pq_callback_process(int32_t event_type, void *event_param, uint32_t param_len, void *unused) {
    (void)unused;
    // This comes before the type is looked at, so events that read no payload, such as 33, which
    // clears the alive flag, also need a non-null pointer to be handled.
    if (event_param == NULL) {
        ALOGI("event_param is NULL,event_type is %d", event_type);
        return;
    }
    ALOGI("event_type is %d %d", event_type, param_len);
    // The cast lets one comparison cover both ends of the range: -1 becomes 4294967295, which is
    // above 44. The index below relies on it.
    if (static_cast<uint32_t>(event_type) > PQ_EVENT_MAX) return;
    const PqEvent &event = k_pq_events[event_type];
    uint32_t needed = payload_bytes_needed(event.payload);
    if (param_len < needed) {
        ALOGW("event_type %d: payload of %u bytes, %u needed: dropped", event_type, param_len, needed);
        return;
    }
    const uint8_t *p = static_cast<const uint8_t *>(event_param);
    // The value is read only now that the length has been checked.
    event.handle(payload_value(event.payload, p), p, param_len);
}
