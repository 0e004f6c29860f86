// Audio HAL parameter helpers and the commands made of parameter traffic only.
#define LOG_TAG "SysAudioBridge"

#include "audio_hal_params.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <media/AudioParameter.h>
#include <media/AudioSystem.h>

#include "audio_fade.h"
#include "audio_routing.h"

using android::AudioParameter;
using android::AudioSystem;
using android::String8;

namespace {

// A HAL reply is worked on in a buffer of this size, so at most one byte less of it is read.
constexpr size_t kHalReplyBuffer = 1024;

// The pair is rendered as "key=value" text and sent with I/O handle 0, which addresses the audio
// hardware as a whole and not a single stream. The raw status goes back to the callers, which turn
// anything but 0 into -1.
int writeHalText(const char* key, const char* valueText) {
    AudioParameter parameter;
    parameter.add(String8(key), String8(valueText));
    android::status_t status = AudioSystem::setParameters(0, parameter.toString());
    parameter.remove(String8(key));
    return status;
}

}  // namespace

// The number travels as decimal text, so -5 for "SOURCE_GAIN" leaves as "SOURCE_GAIN=-5". A null
// key is refused before it can reach the log line or String8.
int AudioSystem_setParameters(const char* key, int32_t value) {
    if (key == nullptr) {
        SYSAUDIO_LOGE("illegal parameter key == NULL");
        return -1;
    }
    SYSAUDIO_LOGD("key = %s, value = %d", key, value);
    // Ample room: the longest int32, "-2147483648", takes 12 bytes with its terminator.
    char text[128];
    snprintf(text, sizeof text, "%d", value);
    if (writeHalText(key, text) != 0) {
        SYSAUDIO_LOGE("set %s as %d failed", key, value);
        return -1;
    }
    SYSAUDIO_LOGD("set %s as %d success", key, value);
    return 0;
}

// Both pointers are tested first because the search for ";" and the log lines read them. An empty
// value passes the checks and is written as it is.
int AudioSystem_setParameters_string(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        SYSAUDIO_LOGE("illegal parameter key or value, it is NULL");
        return -1;
    }
    // The HAL splits its text at ";": such a value would write pairs of the sender's choice.
    if (std::strchr(value, ';') != nullptr) {
        SYSAUDIO_LOGE("illegal parameter value(%s) of %s, it holds ';'", value, key);
        return -1;
    }
    if (writeHalText(key, value) != 0) {
        SYSAUDIO_LOGE("set %s as %s failed", key, value);
        return -1;
    }
    SYSAUDIO_LOGD("set %s as %s success", key, value);
    return 0;
}

// On every failure `value` is left untouched, so a caller must test the result before reading it.
// A reply without "=", or whose text before it does not begin with the key, counts as a failure
// too.
int AudioSystem_getParameters_string(const char* key, char* value) {
    if (key == nullptr || value == nullptr) {
        SYSAUDIO_LOGE("illegal parameter key or value, it is NULL");
        return -1;
    }
    String8 reply = AudioSystem::getParameters(0, String8(key));
    if (reply.empty()) {
        SYSAUDIO_LOGE("get %s failed", key);
        return -1;
    }
    // The reply is copied because it is cut in place at "=". "qvl_par_eq_enable=1" becomes the
    // name "qvl_par_eq_enable" and the value "1". Whatever follows the first "=" is kept, so
    // further pairs in a reply stay in the value.
    char text[kHalReplyBuffer];
    snprintf(text, sizeof text, "%s", reply.c_str());
    char* equals = std::strchr(text, '=');
    if (equals == nullptr) return -1;
    *equals = '\0';
    if (std::strncmp(text, key, std::strlen(key)) != 0) return -1;
    // The length counts the terminator. Since `text` holds at most 1023 characters, the part after
    // "=" fits the 1024 bytes the caller has to provide.
    std::memcpy(value, equals + 1, std::strlen(equals + 1) + 1);
    return 0;
}

// Parsing stops at the first character that is no digit, so "12;x=3" gives 12. The wide type lets
// an oversized value be clamped and not wrapped: "3000000000" gives 2147483647.
int32_t halValueNumber(const char* text) {
    errno = 0;
    long long number = std::strtoll(text, nullptr, 10);
    if (number > INT32_MAX) return INT32_MAX;
    if (number < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(number);
}

// Setters.

namespace {

// Decides which input vector a row reads: Flag and AsIs take in[0], Text takes inStr[0].
enum class HalValue { Flag, AsIs, Text };

struct HalSetter {
    const char* key;
    HalValue value;
    // May be null in Flag and AsIs rows, which then skip the common log line. A Text row needs
    // one, because its branch prints the label without a test.
    const char* label;
    // Runs after the input check and ahead of the HAL write, so its effect stands even when that
    // write fails. Text rows return before this step is reached.
    void (*before)(const char* function, int32_t value);
};

// 0x100b: the system mute also counts as the fade's own mute.
void setSystemMuteFlags(const char*, int32_t value) {
    // Both flags change under one hold of the lock, so the fade worker cannot see one without the
    // other. The lock is released on return, before the HAL write begins.
    std::lock_guard<std::mutex> lock(gAedMasterVolumeFade.lock);
    gAedMasterVolumeFade.is_system_mute = value != 0;
    gAedMasterVolumeFade.is_current_mute = value != 0;
}

// 0x1016: the word packs the delay type (high half) and the delay in ms (low half).
void logAudioDelay(const char* function, int32_t word) {
    // The unsigned copy keeps the sign out of the mask and the hex output. For 0x00020064 the
    // lines show type 2 and 100 ms; the word itself is then sent to the HAL unsplit.
    const uint32_t bits = static_cast<uint32_t>(word);
    ALOGD("[%s:%d] cmd_delay_time_ms = %#x", function, __LINE__, bits);
    ALOGD("[%s:%d] delay_type = %d, delay_time_ms = %d(%#x)", function, __LINE__, word >> 16,
          static_cast<int>(bits & 0xffff), bits & 0xffff);
}

// Shared body of the setter commands. `function` is the handler's name, so that the log lines show
// the command and not this helper. An empty input vector ends the command with -1 before anything
// is logged as set or written.
int32_t runHalSetter(const HalSetter& row, const char* function, std::vector<uint32_t>& in,
                     std::vector<std::string>& inStr) {
    if (row.value == HalValue::Text) {
        if (inStr.empty()) {
            ALOGE("[%s:%d] illegal parameter inStr, size = %lu", function, __LINE__, 0ul);
            return -1;
        }
        ALOGD("[%s:%d] %s = %s", function, __LINE__, row.label, inStr[0].c_str());
        return AudioSystem_setParameters_string(row.key, inStr[0].c_str());
    }
    if (in.empty()) {
        ALOGE("[%s:%d] illegal parameter in, size = %lu", function, __LINE__, 0ul);
        return -1;
    }
    // The command word is unsigned, but its bits are read as signed: 0xffffffff is sent as -1 by
    // an AsIs row and as 1 by a Flag row.
    const int32_t value = static_cast<int32_t>(in[0]);
    if (row.label != nullptr) ALOGD("[%s:%d] %s = %d", function, __LINE__, row.label, value);
    if (row.before != nullptr) row.before(function, value);
    return AudioSystem_setParameters(row.key, row.value == HalValue::Flag ? (value != 0 ? 1 : 0) : value);
}

// Pastes the value column behind the enum's name, so Flag becomes HalValue::Flag. The `before`
// column names functions of this namespace, so the rows must be expanded below setSystemMuteFlags
// and logAudioDelay.
#define AUDIO_HAL_SETTER_ROW(id, name, key, value, label, before) \
    constexpr HalSetter k_##name = {key, HalValue::value, label, before};
AUDIO_HAL_SETTERS(AUDIO_HAL_SETTER_ROW)
#undef AUDIO_HAL_SETTER_ROW

int32_t runHalGetter(const char* key, bool takesDelayType, const char* function,
                     std::vector<uint32_t>& in, std::vector<uint32_t>& out) {
    // The delay type is required and logged but takes no part in the read: the same key is asked
    // for whichever type is given.
    if (takesDelayType) {
        if (in.empty()) {
            ALOGE("[%s:%d] illegal parameter in, size = %lu", function, __LINE__, 0ul);
            return -1;
        }
        ALOGD("[%s:%d] delay_type = %d", function, __LINE__, static_cast<int32_t>(in[0]));
    }
    char value[kHalReplyBuffer];
    if (AudioSystem_getParameters_string(key, value) != 0) return -1;
    // A result is appended only after a successful read, so a failed command adds nothing to
    // `out`. Negative numbers keep their bits: "-1" comes back as 0xffffffff.
    out.push_back(static_cast<uint32_t>(halValueNumber(value)));
    return 0;
}

}  // namespace

// This second expansion of the table stands outside the unnamed namespace, because the handlers
// must have the external linkage their header declares. Each one hands its own row and name to
// runHalSetter.
#define AUDIO_HAL_SETTER_HANDLER(id, name, key, value, label, before) \
    int32_t name(AUDIO_CMD_PARAMS) { return runHalSetter(k_##name, __FUNCTION__, in, inStr); }
AUDIO_HAL_SETTERS(AUDIO_HAL_SETTER_HANDLER)
#undef AUDIO_HAL_SETTER_HANDLER

#define AUDIO_HAL_GETTER_HANDLER(id, name, key, takesDelayType) \
    int32_t name(AUDIO_CMD_PARAMS) { return runHalGetter(key, takesDelayType, __FUNCTION__, in, out); }
AUDIO_HAL_GETTERS(AUDIO_HAL_GETTER_HANDLER)
#undef AUDIO_HAL_GETTER_HANDLER

// The TS player.

bool gTsPlayerStarted = false;
int32_t gTsPlayerFmt = 0;
int32_t gTsPlayerHasDtvVideo = 0;

namespace {

enum class TsValue { Param1, Param2, Fixed };

struct TsWrite {
    const char* key;
    TsValue value;
    // Read for Fixed writes; the param1 and param2 helpers fill it with 0.
    int32_t fixed;
};

// One sub-command as data: what it stores locally, then which keys it sends. A new sub-command
// needs a row here and no change to the handler, as long as three writes are enough.
struct TsPlayerRow {
    int32_t subCmd;
    // A row that sends nothing logs its name with "do nothing".
    const char* doNothing;
    // Sent from first to last, and only the first `count` entries are real; the rest are zeroed
    // with a null key, so `count` must match the list.
    TsWrite writes[3];
    size_t count;
    // Only param1 0 or 1 is sent; any other sends nothing.
    bool flagParam1;
    void (*before)(int32_t param1, int32_t param2);
};

// The decoder restart of a route reads the player's state, also on the port-list handler's thread.
void decoderStarted(int32_t param1, int32_t param2) {
    // The three fields change together under the routing lock, so a decoder restart cannot combine
    // the format of one start with the video flag of another.
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    gTsPlayerFmt = param1;
    gTsPlayerStarted = true;
    gTsPlayerHasDtvVideo = param2;
}

// Clears only the started flag; the format and video flag keep the values of the last start.
void decoderStopped(int32_t, int32_t) {
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    gTsPlayerStarted = false;
}

// These three helpers keep the table readable: a fixed "cmd" number, or a key that takes the
// command's first or second parameter.
constexpr TsWrite cmd(int32_t value) { return {"cmd", TsValue::Fixed, value}; }
constexpr TsWrite param1(const char* key) { return {key, TsValue::Param1, 0}; }
constexpr TsWrite param2(const char* key) { return {key, TsValue::Param2, 0}; }

// The order within a row is the order on the wire. Sub-command 1 with parameters 2 and 1 sends
// fmt=2, has_dtv_video=1, cmd=1. Rows 1 and 14 put "cmd" last, while 5, 8, 9 and 10 put it first.
const TsPlayerRow kTsPlayerRows[] = {
    {1, nullptr, {param1("fmt"), param2("has_dtv_video"), cmd(1)}, 3, false, decoderStarted},
    {2, nullptr, {cmd(2)}, 1, false, nullptr},
    {3, nullptr, {cmd(3)}, 1, false, nullptr},
    {4, nullptr, {cmd(4)}, 1, false, decoderStopped},
    {5, nullptr, {cmd(5), param1("subafmt"), param2("subapid")}, 3, false, nullptr},
    {6, "QVL_TS_PLAYER_SUB_AUDIO_CMD_ADEC_SET_VOLUME", {}, 0, false, nullptr},
    {7, nullptr, {param1("TV-Mute")}, 1, false, nullptr},
    {8, nullptr, {cmd(8), param1("mode")}, 2, false, nullptr},
    {9, nullptr, {cmd(9), param1("gain")}, 2, false, nullptr},
    {10, nullptr, {cmd(10), param1("mute")}, 2, false, nullptr},
    {12, "QVL_TS_PLAYER_SUB_AUDIO_CMD_ADEC_OPEN_DECODER", {}, 0, false, nullptr},
    {13, "QVL_TS_PLAYER_SUB_AUDIO_CMD_ADEC_CLOSE_DECODER", {}, 0, false, nullptr},
    {14, nullptr, {param1("pid"), param2("demux_id"), cmd(14)}, 3, false, nullptr},
    {20, "QVL_TS_PLAYER_SUB_AUDIO_CMD_MSG_MIX_AD_DUAL_SUPPORT", {}, 0, false, nullptr},
    {21, nullptr, {param1("dual_decoder_support"), param1("associate_audio_mixing_enable")}, 2, true, nullptr},
    // The mixing level is the second parameter.
    {22, nullptr, {param2("dual_decoder_mixing_level")}, 1, false, nullptr},
    {23, "QVL_TS_PLAYER_SUB_AUDIO_CMD_MSG_MIX_AD_SET_MAIN", {}, 0, false, nullptr},
    {24, "QVL_TS_PLAYER_SUB_AUDIO_CMD_MSG_MIX_AD_SET_ASSOCIATE", {}, 0, false, nullptr},
};

// The numbers have gaps, such as 11 and 15 to 19, so rows are found by their number and not by
// index. A gap yields nullptr.
const TsPlayerRow* findTsPlayerRow(int32_t subCmd) {
    for (const TsPlayerRow& row : kTsPlayerRows) {
        if (row.subCmd == subCmd) return &row;
    }
    return nullptr;
}

}  // namespace

int32_t droidSetTsPlayerAudioParams(AUDIO_CMD_PARAMS) {
    // The three reads below rely on this check for their input words.
    SYSAUDIO_NEED_IN(in, 3);
    const int32_t subCmd = static_cast<int32_t>(in[0]);
    const int32_t p1 = static_cast<int32_t>(in[1]);
    const int32_t p2 = static_cast<int32_t>(in[2]);
    SYSAUDIO_LOGD("sub_cmd = %d, param1 = %d, param2 = %d", subCmd, p1, p2);
    int ret = 0;
    const TsPlayerRow* row = findTsPlayerRow(subCmd);
    // An unknown number is logged and leaves `ret` at 0, so the sender sees success.
    if (row == nullptr) {
        SYSAUDIO_LOGE("unknown sub_cmd(%d)", subCmd);
    } else if (row->doNothing != nullptr) {
        SYSAUDIO_LOGD("%s, do nothing", row->doNothing);
    } else if (!row->flagParam1 || p1 == 0 || p1 == 1) {
        // The player's state is stored before the first write, and the step has released the
        // routing lock by the time the HAL is called.
        if (row->before != nullptr) row->before(p1, p2);
        for (size_t i = 0; i < row->count; ++i) {
            const TsWrite& write = row->writes[i];
            const int32_t value = write.value == TsValue::Param1   ? p1
                                  : write.value == TsValue::Param2 ? p2
                                                                   : write.fixed;
            // A failure does not stop the row: the remaining keys are still sent, and since -1 has
            // all bits set, one failed write keeps `ret` at -1.
            ret |= AudioSystem_setParameters(write.key, value);
        }
    }
    SYSAUDIO_LOGD("sub_cmd = %d, ret = %d", subCmd, ret);
    // A failed write fails the command; rows that send nothing succeed.
    return ret;
}
