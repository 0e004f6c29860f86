// Audio types of the platform: handles, streams, formats, devices, ports, port configurations and
// patches, with their public values. Ports, configurations and patches are flat records, so they
// cross binder as their bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the audio code one vocabulary of fixed-width handles, numeric values and plain records.
// The two device lists are macros that expand into the device enum, the arrays, their counts and
// the two device predicates, so one row feeds them together. The records nest: a patch holds
// arrays of port configurations, and a port holds its active configuration next to its
// capabilities. They contain arrays and unions but no pointers, which is what lets them be copied
// as raw bytes. Where a record has an `ext` union, its `type` field tells which member applies.
typedef int32_t audio_io_handle_t;
typedef int32_t audio_session_t;
typedef int32_t audio_port_handle_t;
typedef int32_t audio_patch_handle_t;
typedef int32_t audio_module_handle_t;
typedef uint32_t audio_devices_t;
typedef uint32_t audio_format_t;
typedef uint32_t audio_channel_mask_t;
typedef uint32_t audio_gain_mode_t;
typedef uint32_t audio_output_flags_t;
typedef uint32_t audio_input_flags_t;
typedef uint32_t audio_flags_mask_t;
typedef int32_t audio_unique_id_t;

enum { AUDIO_IO_HANDLE_NONE = 0 };
enum { AUDIO_PORT_HANDLE_NONE = 0 };
enum { AUDIO_PATCH_HANDLE_NONE = 0 };
enum { AUDIO_MODULE_HANDLE_NONE = 0 };

// Three names share the value 0, so the number alone cannot tell the output mix from "allocate
// one" or "none"; the call it is used in decides. Code that switches on a session can have one
// case for 0.
enum {
    AUDIO_SESSION_OUTPUT_STAGE = -1,
    AUDIO_SESSION_OUTPUT_MIX = 0,
    AUDIO_SESSION_ALLOCATE = 0,
    AUDIO_SESSION_NONE = 0,
};

// DEFAULT is -1, so a stream value must be checked before it is used as an array index.
typedef enum {
    AUDIO_STREAM_DEFAULT = -1,
    AUDIO_STREAM_VOICE_CALL = 0,
    AUDIO_STREAM_SYSTEM = 1,
    AUDIO_STREAM_RING = 2,
    AUDIO_STREAM_MUSIC = 3,
    AUDIO_STREAM_ALARM = 4,
    AUDIO_STREAM_NOTIFICATION = 5,
    AUDIO_STREAM_BLUETOOTH_SCO = 6,
    AUDIO_STREAM_ENFORCED_AUDIBLE = 7,
    AUDIO_STREAM_DTMF = 8,
    AUDIO_STREAM_TTS = 9,
    AUDIO_STREAM_ACCESSIBILITY = 10,
} audio_stream_type_t;

// These are numbers to compare for equality, not flags: PCM_32_BIT is 0x3, so testing it with &
// against PCM_16_BIT (0x1) would give a false match.
enum {
    AUDIO_FORMAT_DEFAULT = 0,
    AUDIO_FORMAT_PCM_16_BIT = 0x1,
    AUDIO_FORMAT_PCM_8_BIT = 0x2,
    AUDIO_FORMAT_PCM_32_BIT = 0x3,
    AUDIO_FORMAT_PCM_FLOAT = 0x5,
};

// One bit per channel, so a mask's set bits give its channel count: OUT_STEREO is 0x1 | 0x2 = 0x3
// and IN_STEREO is 0x4 | 0x8 = 0xC, two channels each. Output mono reuses the front left bit,
// while input mono has a bit of its own (0x10) that is not part of input stereo.
enum {
    AUDIO_CHANNEL_NONE = 0,
    AUDIO_CHANNEL_OUT_FRONT_LEFT = 0x1,
    AUDIO_CHANNEL_OUT_FRONT_RIGHT = 0x2,
    AUDIO_CHANNEL_OUT_MONO = AUDIO_CHANNEL_OUT_FRONT_LEFT,
    AUDIO_CHANNEL_OUT_STEREO = AUDIO_CHANNEL_OUT_FRONT_LEFT | AUDIO_CHANNEL_OUT_FRONT_RIGHT,
    AUDIO_CHANNEL_IN_LEFT = 0x4,
    AUDIO_CHANNEL_IN_RIGHT = 0x8,
    AUDIO_CHANNEL_IN_FRONT = 0x10,
    AUDIO_CHANNEL_IN_MONO = AUDIO_CHANNEL_IN_FRONT,
    AUDIO_CHANNEL_IN_STEREO = AUDIO_CHANNEL_IN_LEFT | AUDIO_CHANNEL_IN_RIGHT,
};

enum { AUDIO_OUTPUT_FLAG_NONE = 0 };
enum { AUDIO_INPUT_FLAG_NONE = 0 };

typedef enum {
    AUDIO_CONTENT_TYPE_UNKNOWN = 0,
    AUDIO_CONTENT_TYPE_SPEECH = 1,
    AUDIO_CONTENT_TYPE_MUSIC = 2,
    AUDIO_CONTENT_TYPE_MOVIE = 3,
    AUDIO_CONTENT_TYPE_SONIFICATION = 4,
} audio_content_type_t;

// The numbering has gaps (3, and 7 to 12). The values travel between processes as numbers, so an
// entry keeps its number when others are added.
typedef enum {
    AUDIO_USAGE_UNKNOWN = 0,
    AUDIO_USAGE_MEDIA = 1,
    AUDIO_USAGE_VOICE_COMMUNICATION = 2,
    AUDIO_USAGE_ALARM = 4,
    AUDIO_USAGE_NOTIFICATION = 5,
    AUDIO_USAGE_NOTIFICATION_TELEPHONY_RINGTONE = 6,
    AUDIO_USAGE_ASSISTANCE_SONIFICATION = 13,
    AUDIO_USAGE_GAME = 14,
} audio_usage_t;

typedef enum {
    AUDIO_SOURCE_DEFAULT = 0,
    AUDIO_SOURCE_MIC = 1,
} audio_source_t;

#define AUDIO_ATTRIBUTES_TAGS_MAX_SIZE 256

// The tags sit inside the record instead of behind a pointer, which keeps it flat. The whole
// 256-byte array is copied, whatever the length of the text in it, so clear the record before
// filling it.
typedef struct {
    audio_content_type_t content_type;
    audio_usage_t usage;
    audio_source_t source;
    audio_flags_mask_t flags;
    char tags[AUDIO_ATTRIBUTES_TAGS_MAX_SIZE];
} audio_attributes_t;

// Device types. The single device types are listed once, in AUDIO_OUTPUT_DEVICE_TYPES and
// AUDIO_INPUT_DEVICE_TYPES; every other value (combinations, 0, the input bit alone) is not a
// single device.
#define AUDIO_DEVICE_BIT_IN 0x80000000u
// This bit alone is the default output (0x40000000); together with the input bit it is the default
// input (0xC0000000).
#define AUDIO_DEVICE_BIT_DEFAULT 0x40000000u

// Each row hands a name and a value to the macro X. Values are not always single bits: HDMI_EARC
// is 0x40001, the bits of HDMI_ARC (0x40000) plus EARPIECE (0x1), and BLE_SPEAKER overlaps
// BLE_HEADSET in the same way. A type must therefore be compared as a whole, not tested bit by
// bit.
#define AUDIO_OUTPUT_DEVICE_TYPES(X)            \
    X(EARPIECE, 0x1u)                           \
    X(SPEAKER, 0x2u)                            \
    X(WIRED_HEADSET, 0x4u)                      \
    X(WIRED_HEADPHONE, 0x8u)                    \
    X(BLUETOOTH_SCO, 0x10u)                     \
    X(BLUETOOTH_SCO_HEADSET, 0x20u)             \
    X(BLUETOOTH_SCO_CARKIT, 0x40u)              \
    X(BLUETOOTH_A2DP, 0x80u)                    \
    X(BLUETOOTH_A2DP_HEADPHONES, 0x100u)        \
    X(BLUETOOTH_A2DP_SPEAKER, 0x200u)           \
    X(HDMI, 0x400u)                             \
    X(ANLG_DOCK_HEADSET, 0x800u)                \
    X(DGTL_DOCK_HEADSET, 0x1000u)               \
    X(USB_ACCESSORY, 0x2000u)                   \
    X(USB_DEVICE, 0x4000u)                      \
    X(REMOTE_SUBMIX, 0x8000u)                   \
    X(TELEPHONY_TX, 0x10000u)                   \
    X(LINE, 0x20000u)                           \
    X(HDMI_ARC, 0x40000u)                       \
    X(HDMI_EARC, 0x40001u)                      \
    X(SPDIF, 0x80000u)                          \
    X(FM, 0x100000u)                            \
    X(AUX_LINE, 0x200000u)                      \
    X(SPEAKER_SAFE, 0x400000u)                  \
    X(IP, 0x800000u)                            \
    X(BUS, 0x1000000u)                          \
    X(PROXY, 0x2000000u)                        \
    X(USB_HEADSET, 0x4000000u)                  \
    X(HEARING_AID, 0x8000000u)                  \
    X(ECHO_CANCELLER, 0x10000000u)              \
    X(BLE_HEADSET, 0x20000000u)                 \
    X(BLE_SPEAKER, 0x20000001u)                 \
    X(DEFAULT, 0x40000000u)

// Each value carries the input bit 0x80000000, so names such as HDMI or BUS can appear in both
// lists with different values. Here too HDMI_EARC (0x88000001) shares bits with HDMI_ARC and
// COMMUNICATION.
#define AUDIO_INPUT_DEVICE_TYPES(X)             \
    X(COMMUNICATION, 0x80000001u)               \
    X(AMBIENT, 0x80000002u)                     \
    X(BUILTIN_MIC, 0x80000004u)                 \
    X(BLUETOOTH_SCO_HEADSET, 0x80000008u)       \
    X(WIRED_HEADSET, 0x80000010u)               \
    X(HDMI, 0x80000020u)                        \
    X(TELEPHONY_RX, 0x80000040u)                \
    X(BACK_MIC, 0x80000080u)                    \
    X(REMOTE_SUBMIX, 0x80000100u)               \
    X(ANLG_DOCK_HEADSET, 0x80000200u)           \
    X(DGTL_DOCK_HEADSET, 0x80000400u)           \
    X(USB_ACCESSORY, 0x80000800u)               \
    X(USB_DEVICE, 0x80001000u)                  \
    X(FM_TUNER, 0x80002000u)                    \
    X(TV_TUNER, 0x80004000u)                    \
    X(LINE, 0x80008000u)                        \
    X(SPDIF, 0x80010000u)                       \
    X(BLUETOOTH_A2DP, 0x80020000u)              \
    X(LOOPBACK, 0x80040000u)                    \
    X(IP, 0x80080000u)                          \
    X(BUS, 0x80100000u)                         \
    X(PROXY, 0x81000000u)                       \
    X(USB_HEADSET, 0x82000000u)                 \
    X(BLUETOOTH_BLE, 0x84000000u)               \
    X(HDMI_ARC, 0x88000000u)                    \
    X(HDMI_EARC, 0x88000001u)                   \
    X(ECHO_REFERENCE, 0x90000000u)              \
    X(BLE_HEADSET, 0xA0000000u)                 \
    X(DEFAULT, 0xC0000000u)

// The fixed unsigned 32-bit type holds the input values, which do not fit a signed 32-bit integer.
enum : audio_devices_t {
    AUDIO_DEVICE_NONE = 0u,
// The row X(HDMI, 0x400u) becomes AUDIO_DEVICE_OUT_HDMI = (0x400u), with its comma, so rows need
// no separators.
#define AUDIO_DEVICE_OUT_ENUM(name, value) AUDIO_DEVICE_OUT_##name = (value),
    AUDIO_OUTPUT_DEVICE_TYPES(AUDIO_DEVICE_OUT_ENUM)
#undef AUDIO_DEVICE_OUT_ENUM
#define AUDIO_DEVICE_IN_ENUM(name, value) AUDIO_DEVICE_IN_##name = (value),
    AUDIO_INPUT_DEVICE_TYPES(AUDIO_DEVICE_IN_ENUM)
#undef AUDIO_DEVICE_IN_ENUM
    AUDIO_DEVICE_OUT_AUX_DIGITAL = AUDIO_DEVICE_OUT_HDMI,
    // The aliases are written outside the lists because a second row with the same value would add
    // a duplicate to the array and raise its count.
    AUDIO_DEVICE_IN_AUX_DIGITAL = AUDIO_DEVICE_IN_HDMI,
};

// The single device types as arrays, in the order of the lists above.
inline constexpr audio_devices_t AUDIO_DEVICE_OUT_ALL_ARRAY[] = {
#define AUDIO_DEVICE_OUT_ROW(name, value) AUDIO_DEVICE_OUT_##name,
    AUDIO_OUTPUT_DEVICE_TYPES(AUDIO_DEVICE_OUT_ROW)
#undef AUDIO_DEVICE_OUT_ROW
};
inline constexpr audio_devices_t AUDIO_DEVICE_IN_ALL_ARRAY[] = {
#define AUDIO_DEVICE_IN_ROW(name, value) AUDIO_DEVICE_IN_##name,
    AUDIO_INPUT_DEVICE_TYPES(AUDIO_DEVICE_IN_ROW)
#undef AUDIO_DEVICE_IN_ROW
};
// The count follows the list: 33 rows of 4 bytes make 132 / 4 = 33.
inline constexpr size_t AUDIO_DEVICE_OUT_CNT = sizeof AUDIO_DEVICE_OUT_ALL_ARRAY / sizeof(audio_devices_t);
// Likewise 29 rows, 116 / 4 = 29.
inline constexpr size_t AUDIO_DEVICE_IN_CNT = sizeof AUDIO_DEVICE_IN_ALL_ARRAY / sizeof(audio_devices_t);

// Taking the array by reference keeps its length N, which the loop needs; as a plain pointer it
// would lose it.
template <size_t N>
constexpr bool audio_device_in_list(audio_devices_t device, const audio_devices_t (&list)[N]) {
    for (audio_devices_t entry : list) {
        // The match is exact: EARPIECE | SPEAKER (0x3) equals no row and is refused, while 0x40001
        // is accepted as HDMI_EARC.
        if (entry == device) return true;
    }
    return false;
}

// Whether `device` is one single output (input) device type.
constexpr bool audio_is_output_device(audio_devices_t device) {
    return audio_device_in_list(device, AUDIO_DEVICE_OUT_ALL_ARRAY);
}
constexpr bool audio_is_input_device(audio_devices_t device) {
    return audio_device_in_list(device, AUDIO_DEVICE_IN_ALL_ARRAY);
}

// Ports, their configurations and patches.
typedef enum {
    AUDIO_PORT_ROLE_NONE = 0,
    AUDIO_PORT_ROLE_SOURCE = 1,
    AUDIO_PORT_ROLE_SINK = 2,
} audio_port_role_t;

typedef enum {
    AUDIO_PORT_TYPE_NONE = 0,
    AUDIO_PORT_TYPE_DEVICE = 1,
    AUDIO_PORT_TYPE_MIX = 2,
    AUDIO_PORT_TYPE_SESSION = 3,
} audio_port_type_t;

// A mask of these bits tells which fields of a port configuration count. ALL is 0x1 | 0x2 | 0x4 |
// 0x8 = 0xF and leaves out FLAGS (0x10), which has to be added explicitly.
enum {
    AUDIO_PORT_CONFIG_SAMPLE_RATE = 0x1u,
    AUDIO_PORT_CONFIG_CHANNEL_MASK = 0x2u,
    AUDIO_PORT_CONFIG_FORMAT = 0x4u,
    AUDIO_PORT_CONFIG_GAIN = 0x8u,
    AUDIO_PORT_CONFIG_FLAGS = 0x10u,
    AUDIO_PORT_CONFIG_ALL = AUDIO_PORT_CONFIG_SAMPLE_RATE | AUDIO_PORT_CONFIG_CHANNEL_MASK |
                            AUDIO_PORT_CONFIG_FORMAT | AUDIO_PORT_CONFIG_GAIN,
};

// Bits that can be combined: joint gain with a ramp is 0x1 | 0x4 = 0x5.
enum {
    AUDIO_GAIN_MODE_JOINT = 0x1u,
    AUDIO_GAIN_MODE_CHANNELS = 0x2u,
    AUDIO_GAIN_MODE_RAMP = 0x4u,
};

// These limits size arrays inside the records. Changing one changes the record's byte size, and a
// peer built with the old size then refuses it when reading.
#define AUDIO_PORT_MAX_NAME_LEN 128
#define AUDIO_DEVICE_MAX_ADDRESS_LEN 32
#define AUDIO_PORT_MAX_GAINS 16
#define AUDIO_PATCH_PORTS_MAX 16
#define AUDIO_GAIN_MAX_VALUES 32

// A gain as applied: values in millibel, one per channel (values[0] in joint mode).
struct audio_gain_config {
    int index;
    audio_gain_mode_t mode;
    audio_channel_mask_t channel_mask;
    // 32 entries are enough for one value per bit of the 32-bit channel mask.
    int values[AUDIO_GAIN_MAX_VALUES];
    unsigned int ramp_duration_ms;
};

// What a port's gain controller can do, in millibel.
struct audio_gain {
    audio_gain_mode_t mode;
    audio_channel_mask_t channel_mask;
    int min_value;
    int max_value;
    int default_value;
    unsigned int step_value;
    unsigned int min_ramp_ms;
    unsigned int max_ramp_ms;
};

struct audio_port_config_device_ext {
    audio_module_handle_t hw_module;
    audio_devices_t type;
    char address[AUDIO_DEVICE_MAX_ADDRESS_LEN];
};

struct audio_port_config_mix_ext {
    audio_module_handle_t hw_module;
    audio_io_handle_t handle;
    // Nothing in the union records which member was written. The port's role tells: a mix that is
    // a source plays a stream, a mix that is a sink captures from an audio source.
    union {
        audio_stream_type_t stream;
        audio_source_t source;
    } usecase;
};

struct audio_port_config_session_ext {
    audio_session_t session;
};

struct audio_port_config {
    audio_port_handle_t id;
    audio_port_role_t role;
    audio_port_type_t type;
    // AUDIO_PORT_CONFIG_* bits; a field whose bit is clear is not to be relied on.
    unsigned int config_mask;
    unsigned int sample_rate;
    audio_channel_mask_t channel_mask;
    audio_format_t format;
    struct audio_gain_config gain;
    union {
        audio_output_flags_t output;
        audio_input_flags_t input;
    } flags;
    // Read the member that matches `type`: device, mix or session.
    union {
        struct audio_port_config_device_ext device;
        struct audio_port_config_mix_ext mix;
        struct audio_port_config_session_ext session;
    } ext;
};

// Has the same fields as audio_port_config_device_ext but is a distinct type, so values are copied
// between them field by field.
struct audio_port_device_ext {
    audio_module_handle_t hw_module;
    audio_devices_t type;
    char address[AUDIO_DEVICE_MAX_ADDRESS_LEN];
};

struct audio_port_mix_ext {
    audio_module_handle_t hw_module;
    audio_io_handle_t handle;
    int latency_class;
};

struct audio_port_session_ext {
    audio_session_t session;
};

// A port with what it can do and its current configuration.
struct audio_port_v7 {
    audio_port_handle_t id;
    audio_port_role_t role;
    audio_port_type_t type;
    char name[AUDIO_PORT_MAX_NAME_LEN];
    // How many leading entries of `gains` are filled, at most AUDIO_PORT_MAX_GAINS.
    unsigned int num_gains;
    struct audio_gain gains[AUDIO_PORT_MAX_GAINS];
    struct audio_port_config active_config;
    union {
        struct audio_port_device_ext device;
        struct audio_port_mix_ext mix;
        struct audio_port_session_ext session;
    } ext;
};

// The counts say how many leading entries of each array are used, and must stay within
// AUDIO_PATCH_PORTS_MAX. The record has the same size for one source as for sixteen, so a size
// check says nothing about the counts.
struct audio_patch {
    audio_patch_handle_t id;
    unsigned int num_sources;
    struct audio_port_config sources[AUDIO_PATCH_PORTS_MAX];
    unsigned int num_sinks;
    struct audio_port_config sinks[AUDIO_PATCH_PORTS_MAX];
};

// Policy values.
typedef enum {
    AUDIO_POLICY_DEVICE_STATE_UNAVAILABLE = 0,
    AUDIO_POLICY_DEVICE_STATE_AVAILABLE = 1,
} audio_policy_dev_state_t;

typedef enum {
    AUDIO_POLICY_FORCE_FOR_COMMUNICATION = 0,
    AUDIO_POLICY_FORCE_FOR_MEDIA = 1,
    AUDIO_POLICY_FORCE_FOR_RECORD = 2,
    AUDIO_POLICY_FORCE_FOR_DOCK = 3,
    AUDIO_POLICY_FORCE_FOR_SYSTEM = 4,
    AUDIO_POLICY_FORCE_FOR_HDMI_SYSTEM_AUDIO = 5,
    AUDIO_POLICY_FORCE_FOR_ENCODED_SURROUND = 6,
    AUDIO_POLICY_FORCE_FOR_VIBRATE_RINGING = 7,
} audio_policy_force_use_t;

// The values jump from 4 to 10, so this enum cannot be walked as a dense range.
typedef enum {
    AUDIO_POLICY_FORCE_NONE = 0,
    AUDIO_POLICY_FORCE_SPEAKER = 1,
    AUDIO_POLICY_FORCE_HEADPHONES = 2,
    AUDIO_POLICY_FORCE_BT_SCO = 3,
    AUDIO_POLICY_FORCE_BT_A2DP = 4,
    AUDIO_POLICY_FORCE_NO_BT_A2DP = 10,
} audio_policy_forced_cfg_t;
