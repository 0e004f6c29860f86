// The effect parameter commands 0x3001..0x3a02 and 0xb200: argument checks, value decoding and
// the fade's settle wait, then the effect function. A list command reads no value before its
// count has been checked against its limit and against the values there are.
#define LOG_TAG "SysAudioBridge"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <new>
#include <vector>

#include "audio_effect_params.h"
#include "audio_fade.h"
#include "audio_hal_params.h"

namespace {

// 2^15, the Q15 value of 1.0. Being a power of two, it changes only the exponent of a float, so
// scaling by it adds no rounding error in the normal range.
constexpr float kQ15Scale = 32768.0f;

// Command words arrive unsigned; this reads them as signed, so 0xFFFFFFFF becomes -1.
int32_t asInt(uint32_t word) {
    return static_cast<int32_t>(word);
}

// A Q15 value as a float, as the VirtualX lists carry them.
float q15ToFloat(int32_t value) {
    // 16384 gives 0.5 and -32768 gives -1.0. A float has 24 significant bits, so values beyond
    // 16777216 in size may be rounded.
    return static_cast<float>(value) / kQ15Scale;
}

// f x 32768 truncated toward zero, held to int32; NaN gives 0.
int32_t floatToQ15(float value) {
    // For 0.1 this is about 3276.8, and the final cast gives 3276.
    const float scaled = value * kQ15Scale;
    if (std::isnan(scaled)) return 0;
    // The limits are tested before the cast, because converting an out-of-range float to an
    // integer is undefined. The bound is 2^31, which a float holds exactly, unlike INT32_MAX. For
    // example 70000 x 32768 = 2293760000 gives INT32_MAX, as does infinity.
    if (scaled >= 2147483648.0f) return INT32_MAX;
    if (scaled <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

}  // namespace

// Index and value commands.

#define AUDIO_EFFECT_VALUE_HANDLER(id, name, function, settles) \
    int32_t name(AUDIO_CMD_PARAMS) {                            \
        SYSAUDIO_NEED_IN(in, 2);                                \
        if (settles) waitAedMasterVolumeStable();               \
        return function(asInt(in[0]), asInt(in[1]));            \
    }
// One handler per row of the list. The row's settles column decides whether the handler waits for
// the fade first; the wait comes after the argument check, so a command with too few values is
// refused at once.
AUDIO_EFFECT_VALUE_COMMANDS(AUDIO_EFFECT_VALUE_HANDLER)
#undef AUDIO_EFFECT_VALUE_HANDLER

#define AUDIO_EFFECT_ENABLE_HANDLER(id, name, function) \
    int32_t name(AUDIO_CMD_PARAMS) {                    \
        SYSAUDIO_NEED_IN(in, 1);                        \
        return function(asInt(in[0]));                  \
    }
AUDIO_EFFECT_ENABLE_COMMANDS(AUDIO_EFFECT_ENABLE_HANDLER)
#undef AUDIO_EFFECT_ENABLE_HANDLER

// HPEQ.

int32_t droidSetAudioEffectParameter_HPEQUpdateAllBand(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 1);
    const int32_t bandNumber = asInt(in[0]);
    // The check above guarantees at least one value, so this unsigned subtraction cannot wrap.
    const size_t bands = in.size() - 1;
    SYSAUDIO_LOGD("band_number = %d, in_size = %lu", bandNumber, static_cast<unsigned long>(in.size()));
    // The count must be 5, 7 or 9 and match the gains exactly: a 5 followed by five gains passes,
    // a 5 followed by four or six is refused. This ensures that updateHPEQAllBand gets as many
    // gains as it is told.
    if ((bandNumber != 5 && bandNumber != 7 && bandNumber != 9) || bands != static_cast<size_t>(bandNumber)) {
        SYSAUDIO_LOGE("illegal parameter, band_number = %d, but band_size = %lu", bandNumber,
                      static_cast<unsigned long>(bands));
        return -1;
    }
    std::vector<int32_t> gains(in.begin() + 1, in.end());
    return updateHPEQAllBand(bandNumber, gains.data());
}

int32_t droidGetAudioEffectParameter_HPEQOneParam(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 1);
    const int32_t index = asInt(in[0]);
    SYSAUDIO_LOGD("hpeq_params_index = %d", index);
    int32_t value = 0;
    const int32_t ret = getHPEQParameter(index, &value);
    // The value is added only on success, so after a failure the caller finds no result in out
    // instead of a misleading 0.
    if (ret == 0) out.push_back(static_cast<uint32_t>(value));
    return ret;
}

// VirtualX and HearAid lists: index, count, count values.

int32_t droidSetAudioEffectParameter_VirtualXMultiParam(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 2);
    const int32_t index = asInt(in[0]);
    const uint32_t count = in[1];
    // The count is compared unsigned and before anything is allocated, so a word such as
    // 0xFFFFFFFF is refused and the vector below stays within the limit.
    if (count > kVirtualXMaxValues) {
        ALOGE("%s, data length too long", __FUNCTION__);
        return -1;
    }
    // The index and the count come first, so a count of 3 needs five words. Surplus words are
    // accepted and ignored.
    SYSAUDIO_NEED_IN(in, 2 + static_cast<size_t>(count));
    std::vector<float> values(count);
    for (uint32_t i = 0; i < count; ++i) {
        values[i] = q15ToFloat(asInt(in[2 + i]));
        SYSAUDIO_LOGD("data[%d] = %f", static_cast<int>(i), static_cast<double>(values[i]));
    }
    SYSAUDIO_LOGD("param_type = %d, band_num = %d", index, static_cast<int32_t>(count));
    // A count of 0 is allowed and passes a null pointer with it.
    return setVirtualXMultiParamter(index, values.empty() ? nullptr : values.data(), count);
}

int32_t droidSetAudioEffectParameter_HearAidMultiParam(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 2);
    const int32_t index = asInt(in[0]);
    const uint32_t len = in[1];
    // Same order of checks as for the VirtualX list: limit first, then the words present. The
    // range copied below therefore stays inside in. The values are passed on as integers, without
    // Q15 conversion.
    if (len > kHearAidMaxValues) {
        ALOGE("%s, data length too long", __FUNCTION__);
        return -1;
    }
    SYSAUDIO_NEED_IN(in, 2 + static_cast<size_t>(len));
    std::vector<int32_t> values(in.begin() + 2, in.begin() + 2 + len);
    for (uint32_t i = 0; i < len; ++i) SYSAUDIO_LOGD("data[%d] = %d", static_cast<int>(i), values[i]);
    SYSAUDIO_LOGD("index = %d, len = %d", index, static_cast<int32_t>(len));
    return setHearAidMultiParams(index, len, values.empty() ? nullptr : values.data());
}

// Dap.

int32_t droidSetAudioEffectParameter_DapV2MultiParam(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN(in, 1);
    const int32_t index = asInt(in[0]);
    SYSAUDIO_LOGD("dap_params_index = %d", index);
    // Waits ahead of the switch, so the wait also happens for an unsupported index or a list that
    // is then refused.
    waitAedMasterVolumeStable();
    // The exact sizes in 64 bits: a band count near 2^31 must not wrap onto the list's size.
    const int64_t size = static_cast<int64_t>(in.size());
    // The vectors below may throw when memory runs out. Catching it here turns that into a -1
    // result instead of letting the exception leave the handler and pass through the dispatcher.
    try {
        switch (index) {
            case 10: {
                SYSAUDIO_NEED_IN(in, 4);
                const int32_t enable = asInt(in[1]), amount = asInt(in[2]), bands = asInt(in[3]);
                SYSAUDIO_LOGD("enable = %d, amount = %d, bands = %d", enable, amount, bands);
                // Four leading words and two per band: 20 bands need exactly 44 words. A negative
                // count fails too, as -1 gives 2 while at least 4 words are present. Zero bands
                // pass with four words, and the values are then a null pointer.
                if (size != 4 + 2 * static_cast<int64_t>(bands)) {
                    SYSAUDIO_LOGE("illegal parameter");
                    return -1;
                }
                std::vector<int32_t> values(in.begin() + 4, in.end());
                return setDapV2MultiParameterIeq(index, enable, amount, bands, values.empty() ? nullptr : values.data());
            }
            case 9: {
                SYSAUDIO_NEED_IN(in, 3);
                const int32_t enable = asInt(in[1]), bands = asInt(in[2]);
                SYSAUDIO_LOGD("enable = %d, bands = %d", enable, bands);
                // Here three words lead, as there is no amount: 10 bands need exactly 23 words.
                if (size != 3 + 2 * static_cast<int64_t>(bands)) {
                    SYSAUDIO_LOGE("illegal parameter");
                    return -1;
                }
                std::vector<int32_t> values(in.begin() + 3, in.end());
                return setDapV2MultiParameterGeq(index, enable, bands, values.empty() ? nullptr : values.data());
            }
            case 16:
            case 17: {
                SYSAUDIO_NEED_IN(in, 2);
                const int32_t dataSize = asInt(in[1]);
                SYSAUDIO_LOGD("data_size = %d", dataSize);
                // The size counts words after the first two, so a data_size of 6 needs exactly 8
                // words. A size of -1 gives 1 and cannot match, because at least 2 words are
                // present.
                if (size != static_cast<int64_t>(dataSize) + 2) {
                    SYSAUDIO_LOGE("illegal parameter");
                    return -1;
                }
                std::vector<int32_t> values(in.begin() + 2, in.end());
                return setDapV2MultiParameter(index, values.empty() ? nullptr : values.data(), dataSize);
            }
            default:
                SYSAUDIO_LOGI("not supported");
                // An unsupported index is reported as success, so the sender cannot tell it from a
                // setting that was applied.
                return 0;
        }
    } catch (const std::bad_alloc&) {
        SYSAUDIO_LOGE("malloc failed");
        return -1;
    }
}

int32_t droidSetAudioEffectParameter_DapV2UserDatPath(AUDIO_CMD_PARAMS) {
    SYSAUDIO_NEED_IN_STR(inStr, 1);
    SYSAUDIO_LOGD("str = %s", inStr[0].c_str());
    // Waits for the fade to settle, as the Dap list command does, before the path is handed over.
    waitAedMasterVolumeStable();
    return AudioSystem_setParameters_string("qvl_dap_user_dat_path", inStr[0].c_str());
}

// QVLPEQ lists: a text of numbers, read field by field as "%f" and "%d" would read them, each
// held to its range; fields the text does not supply stay 0.

namespace {

// How a field of the text is converted: Q15 reads a decimal fraction and scales it by 32768,
// Integer reads a base 10 number. Both end up as int32.
enum class QvlPeqField { Q15, Integer };

// Reads the fields in order; stops at the first one the text does not hold.
void readQvlPeqFields(const char* text, const QvlPeqField* fields, size_t count, int32_t* values) {
    // The cursor moves behind each number read; strtof and strtoll skip white space in front of
    // the next one. With the fields of index 6, "0.5 1.5 7" gives 16384, 49152 and 7, and "0.5 x"
    // gives 16384 and leaves the other two as they were. The caller must therefore zero the array
    // beforehand.
    const char* cursor = text;
    for (size_t i = 0; i < count; ++i) {
        char* end = nullptr;
        errno = 0;
        if (fields[i] == QvlPeqField::Q15) {
            const float value = std::strtof(cursor, &end);
            if (end == cursor) return;
            values[i] = floatToQ15(value);
        } else {
            const long long value = std::strtoll(cursor, &end, 10);
            // No digits were found, so reading ends. An integer field takes just the whole part:
            // "2.7 3" gives 2, and the next integer field stops at ".7".
            if (end == cursor) return;
            // Held to the int32 range, so 3000000000 gives 2147483647. Numbers too long even for
            // long long have already been held to its limits by strtoll.
            values[i] = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
        }
        cursor = end;
    }
}

}  // namespace

// Takes two texts: the index, and the list of numbers. The index selects how many fields the list
// has and how each is read.
int32_t droidSetAudioEffectParameter_QvlPeqMultiParam(AUDIO_CMD_PARAMS) {
    if (inStr.size() < 2) {
        SYSAUDIO_LOGE("illegal parameter, inStr size = %lu", static_cast<unsigned long>(inStr.size()));
        return -1;
    }
    const int32_t index = halValueNumber(inStr[0].c_str());
    SYSAUDIO_LOGD("qvl_peq_params_index = %d, str = %s", index, inStr[1].c_str());
    using F = QvlPeqField;
    // The order of the kinds is the order of the numbers in the text. A new list longer than five
    // fields also needs a larger values array below.
    static const F kIndex6[] = {F::Q15, F::Q15, F::Integer};
    static const F kIndex5[] = {F::Q15, F::Q15, F::Integer, F::Integer, F::Integer};
    static const F kIndex4[] = {F::Integer, F::Integer, F::Integer};
    const F* fields = nullptr;
    size_t count = 0;
    switch (index) {
        case 6:
            fields = kIndex6;
            count = std::size(kIndex6);
            break;
        case 5:
            fields = kIndex5;
            count = std::size(kIndex5);
            break;
        case 4:
            fields = kIndex4;
            count = std::size(kIndex4);
            break;
        default:
            // Other indexes return success before the number list is looked at.
            return 0;
    }
    // Sized for the longest list, that of index 5. The zeros are what missing fields keep.
    int32_t values[5] = {};
    readQvlPeqFields(inStr[1].c_str(), fields, count, values);
    // The count is the length of the selected list, not the number of fields found, so a short
    // text is passed on filled up with zeros.
    return setQVLPEQMultiParameter(index, values, static_cast<int32_t>(count));
}
