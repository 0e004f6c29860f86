// The effect functions of the parameter commands: each takes the object of its effect's slot
// once, checks what it is given, writes the record and sends it to that object.
#define LOG_TAG "DroidSysAudioEffect"

#include "audio_effect_params.h"

#include "audio_effect.h"

using android::AudioEffect;
using android::sp;

// Turns parameter commands into platform parameter blocks and passes them to the effect in the
// matching slot. Each function takes the effect, checks its arguments, changes a static record in
// place and sends that record. Whatever a command does not overwrite goes out as an earlier
// command or the reset left it, so vsize and the id matter as much as the value. Balance and HPEQ
// keep one record per parameter id, while the other effects reuse one record and rewrite its id.
// The records are shared without a lock, so calls that touch the same record must come one at a
// time.
alignas(4) AudioEffectParamRecord<220> gBalanceParam[4];
// 28 is a multiple of 4, so aligning the array aligns the header of each element too; a record
// size that is not would break this from the second element on.
alignas(4) AudioEffectParamRecord<28> gHpeqParam[3];
// 16 header bytes plus 9 value bytes, one per band for the largest band number.
alignas(4) AudioEffectParamRecord<25> gHpeqBandParam;
alignas(4) AudioEffectParamRecord<20> gDpeParam;
alignas(4) AudioEffectParamRecord<144> gVirtualXParam;
// 2048 value bytes, or 512 words; the Dap limits in the header follow from this size.
alignas(4) AudioEffectParamRecord<2064> gDapParam;
alignas(4) AudioEffectParamRecord<48> gQvlPeqParam;
alignas(4) AudioEffectParamRecord<2064> gHearAidParam;
int32_t gHpeqBandNumber = 5;

// The sizes are asserted because the value areas and the limits of the multi-value commands are
// derived from them: 220 - 16 = 204 bytes, or 51 words.
static_assert(sizeof gBalanceParam[0] == 220, "Balance record");
static_assert(sizeof gHpeqParam[0] == 28, "HPEQ record");
static_assert(sizeof gHpeqBandParam == 25, "HPEQ band record");
static_assert(sizeof gDpeParam == 20, "DPE record");
static_assert(sizeof gVirtualXParam == 144, "VirtualX record");
static_assert(sizeof gDapParam == 2064, "Dap record");
static_assert(sizeof gQvlPeqParam == 48, "QVLPEQ record");
static_assert(sizeof gHearAidParam == 2064, "HearAid record");

namespace {

// Must match the length of gBalanceParam, since it is the bound for indexing that array.
constexpr int32_t kBalanceRecords = 4;
constexpr int32_t kHpeqRecords = 3;
// The IEQ and GEQ lists have different heads, so each function accepts only the id that goes with
// its layout.
constexpr int32_t kDapIeqIndex = 10;
constexpr int32_t kDapGeqIndex = 9;

// The object of an effect's slot, taken once per command; an empty slot logs the effect's NULL
// line and fails the calling function.
#define TAKE_AUDIO_EFFECT(effect, index, label)                       \
    sp<AudioEffect> effect = audioEffectAt(index);                    \
    if ((effect) == nullptr) {                                        \
        SYSAUDIO_LOGE("AudioEffect " label " is NULL, create it first"); \
        return -1;                                                    \
    }

// Hands a record to the effect; the effect's status comes back unchanged.
int32_t sendAudioEffectParam(const sp<AudioEffect>& effect, effect_param_t* param) {
    // Only the result of the call is passed on; the status word inside the record is not looked at
    // here, unlike in getHPEQParameter.
    return effect->setParameter(param);
}

// Writes `count` words from word `first` on; false when they would not fit the value area.
template <size_t kSize>
bool setWords(AudioEffectParamRecord<kSize>& record, size_t first, const int32_t* values, size_t count) {
    // The whole range is checked before the first write, so a refused list leaves the record
    // untouched. In the 48-byte record 32 / 4 = 8 words fit: a count of 8 from word 0 passes, 9
    // does not.
    if (first + count > AudioEffectParamRecord<kSize>::kValueBytes / 4) return false;
    for (size_t i = 0; i < count; ++i) record.setWord(first + i, values[i]);
    return true;
}

}  // namespace

// Rebuilds the records locally and sends nothing to an effect. It also runs during static
// initialization through gAudioEffectParamsReady; until then the records are all zero, psize
// included.
void resetAudioEffectParams() {
    // Word 0 of the four balance records, in the order of their parameter ids.
    const int32_t balanceInitial[kBalanceRecords] = {25, 1, 51, 0};
    for (int32_t i = 0; i < kBalanceRecords; ++i) {
        // The level table of parameter 3 is 51 words.
        gBalanceParam[i] = AudioEffectParamRecord<220>::make(i, i == 3 ? 204 : 4, balanceInitial[i]);
    }
    for (int32_t i = 0; i < kHpeqRecords; ++i) gHpeqParam[i] = AudioEffectParamRecord<28>::make(i, 4, 1);
    // Id 3 and vsize 9 stay fixed, because the band functions change only value bytes. All nine
    // bytes are therefore sent even when 5 or 7 bands are in use.
    gHpeqBandParam = AudioEffectParamRecord<25>::make(3, 9, 0);
    gDpeParam = AudioEffectParamRecord<20>::make(0, 4, 0);
    gVirtualXParam = AudioEffectParamRecord<144>::make(0, 4, 0);
    gDapParam = AudioEffectParamRecord<2064>::make(0, 4, 0);
    gQvlPeqParam = AudioEffectParamRecord<48>::make(0, 4, 0);
    gHearAidParam = AudioEffectParamRecord<2064>::make(0, 4, 0);
    gHpeqBandNumber = 5;
}

namespace {

// The records as the process starts.
[[maybe_unused]] const bool gAudioEffectParamsReady = (resetAudioEffectParams(), true);

}  // namespace

// Balance, AVL, DPE.

int32_t setBalanceParameter(int32_t index, int32_t value) {
    // The macro can return -1 from this function. Its local strong pointer keeps the effect alive
    // until the function ends, even if the slot is emptied meanwhile.
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_BALANCE, "Balance");
    SYSAUDIO_LOGD("balance_params_index = %d, balance_params_value = %d", index, value);
    // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and is refused
    // just like 4.
    if (static_cast<uint32_t>(index) >= kBalanceRecords) {
        SYSAUDIO_LOGE("illegal parameter balance_params_index(%d)", index);
        return -1;
    }
    // Only word 0 changes; id and vsize come from the reset. The record keeps the new value even
    // when the effect then reports an error.
    gBalanceParam[index].setWord(0, value);
    return sendAudioEffectParam(effect, gBalanceParam[index].param());
}

// Succeeds without looking up a slot or writing a record, so an AVL command does not depend on an
// effect being there.
int32_t setAVLParameter(int32_t, int32_t) {
    return 0;
}

int32_t setDPEParameter(int32_t index, int32_t value) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_DPE, "DPE");
    SYSAUDIO_LOGD("dpe_params_index = %d, dpe_params_value = %d", index, value);
    // One record serves all DPE ids, so the id is written on each call; index has no range check
    // here and is left to the effect.
    gDpeParam.setParamId(index);
    gDpeParam.setWord(0, value);
    return sendAudioEffectParam(effect, gDpeParam.param());
}

// HPEQ.

int32_t setHPEQParameter(int32_t index, int32_t value) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_HPEQ, "HPEQ");
    if (static_cast<uint32_t>(index) >= kHpeqRecords) {
        SYSAUDIO_LOGE("illegal parameter hpeq_params_index(%d)", index);
        return -1;
    }
    SYSAUDIO_LOGD("hpeq_params_index = %d, hpeq_params_value = %d", index, value);
    gHpeqParam[index].setWord(0, value);
    const int32_t status = sendAudioEffectParam(effect, gHpeqParam[index].param());
    // The band number follows only when the effect has accepted it. Index 1 with value 6 is still
    // sent, but gHpeqBandNumber keeps its old value, and with it the range the band functions
    // accept.
    if (index == 1 && (value == 5 || value == 7 || value == 9) && status == 0) {
        gHpeqBandNumber = value;
        SYSAUDIO_LOGD("save Hpeq Band Number as %d", value);
        return 0;
    }
    return status;
}

// value must not be null. It is cleared before the first check, so a caller reads 0 after any
// failure.
int32_t getHPEQParameter(int32_t index, int32_t* value) {
    *value = 0;
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_HPEQ, "HPEQ");
    if (static_cast<uint32_t>(index) >= kHpeqRecords) {
        SYSAUDIO_LOGE("illegal parameter hpeq_params_index(%d)", index);
        return -1;
    }
    // A disabled effect is not asked: the call succeeds with 0, which looks the same as a real
    // value of 0.
    if (!effect->getEnabled()) return 0;
    // The answer lands in the record that setHPEQParameter also uses, so the stored value is
    // replaced by what the effect reports.
    const android::status_t status = effect->getParameter(gHpeqParam[index].param());
    // Both results count: one tells whether the call went through, the other is the effect's own
    // status, written into the block.
    if (status != 0 || gHpeqParam[index].status() != 0) return -1;
    *value = gHpeqParam[index].word(0);
    return 0;
}

int32_t updateHPEQOneBand(int32_t band_id, int32_t gain) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_HPEQ, "HPEQ");
    // The upper bound moves with the band number: with 5 bands the ids 0 to 4 pass, and 5 is
    // refused until 7 or 9 is set.
    if (band_id < 0 || band_id >= gHpeqBandNumber) {
        SYSAUDIO_LOGE("illegal parameter band_id(%d)", band_id);
        return -1;
    }
    SYSAUDIO_LOGD("band_id = %d, gain = %d", band_id, gain);
    // The other bands as the effect has them now.
    effect->getParameter(gHpeqBandParam.param());
    // A gain is stored as one signed byte: -3 becomes 0xfd, which byte() reads back as -3.
    gHpeqBandParam.setByte(static_cast<size_t>(band_id), static_cast<uint8_t>(gain & 0xff));
    return sendAudioEffectParam(effect, gHpeqBandParam.param());
}

// gains must hold band_num values. The number has to equal the current one exactly, so
// setHPEQParameter(1, 7) must succeed before seven gains are accepted.
int32_t updateHPEQAllBand(int32_t band_num, const int32_t* gains) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_HPEQ, "HPEQ");
    if (band_num != gHpeqBandNumber) {
        SYSAUDIO_LOGE("illegal parameter band_num(%d)", band_num);
        return -1;
    }
    for (int32_t i = 0; i < band_num; ++i) {
        gHpeqBandParam.setByte(static_cast<size_t>(i), static_cast<uint8_t>(gains[i] & 0xff));
        // Logs the stored byte rather than the argument, so a gain of 200 shows up as -56.
        SYSAUDIO_LOGD("band[%d] = %d", i, gHpeqBandParam.byte(static_cast<size_t>(i)));
    }
    return sendAudioEffectParam(effect, gHpeqBandParam.param());
}

// VirtualX.

int32_t setVirtualXOneParameter(int32_t index, int32_t value) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_VIRTUALX, "VirtualX");
    SYSAUDIO_LOGD("vx_params_index = %d, vx_params_value = %d", index, value);
    // vsize stays as the last multi-value set left it.
    gVirtualXParam.setParamId(index);
    // The value is stored as an integer word, while the multi-value set stores float bits. After a
    // set of three floats vsize is still 12, so the old words 1 and 2 travel along.
    gVirtualXParam.setWord(0, value);
    return sendAudioEffectParam(effect, gVirtualXParam.param());
}

int32_t setVirtualXMultiParamter(int32_t index, const float* values, uint32_t count) {
    sp<AudioEffect> effect = audioEffectAt(AUDIO_EFFECT_INDEX_VIRTUALX);
    if (effect == nullptr) {
        ALOGE("%s, VirtualX AudioEffect is null", __FUNCTION__);
        return -1;
    }
    if (values == nullptr) {
        ALOGE("%s, illegal parameter data, it is null", __FUNCTION__);
        return -1;
    }
    ALOGD("%s, vx_param_index = %d, data_len = %d", __FUNCTION__, index, static_cast<int32_t>(count));
    // Checked before vsize is written, because vsize must not exceed the value area: 32 values
    // give 4 * 32 = 128 bytes, exactly its size. A count of 0 passes and sends an empty value.
    if (count > kVirtualXMaxValues) {
        ALOGE("%s, data length too long", __FUNCTION__);
        return -1;
    }
    gVirtualXParam.setVsize(4 * count);
    gVirtualXParam.setParamId(index);
    for (uint32_t i = 0; i < count; ++i) {
        // Copies the bit pattern without converting: 1.0f is stored as 0x3f800000.
        gVirtualXParam.setFloat(i, values[i]);
        ALOGD("%s, data[%d] = %f", __FUNCTION__, static_cast<int>(i), static_cast<double>(values[i]));
    }
    return sendAudioEffectParam(effect, gVirtualXParam.param());
}

int32_t droid_setVirtualXAllEnable(int32_t enable) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_VIRTUALX, "VirtualX");
    SYSAUDIO_LOGD("enable = %d", enable);
    return effect->setEnabled(enable != 0);
}

// Dap.

int32_t setDapV2OneParameter(int32_t index, int32_t value) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_DAP, "DAP");
    SYSAUDIO_LOGD("dap_params_index = %d, dap_params_value = %d", index, value);
    gDapParam.setParamId(index);
    // vsize is not touched, so it keeps the length set by the last multi-value Dap command, or 4
    // after a reset.
    gDapParam.setWord(0, value);
    return sendAudioEffectParam(effect, gDapParam.param());
}

int32_t setDapV2MultiParameterIeq(int32_t index, int32_t enable, int32_t amount, int32_t bands,
                                  const int32_t* values) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_DAP, "DAP");
    if (index != kDapIeqIndex) {
        SYSAUDIO_LOGE("illegal parameter dap_params_index(%d)", index);
        return -1;
    }
    // Only a warning: the values still go to the effect.
    if (static_cast<uint32_t>(enable) >= 2) SYSAUDIO_LOGE("illegal parameter enable(%d)", enable);
    if (bands < 1) {
        SYSAUDIO_LOGE("illegal parameter bands(%d)", bands);
        return -1;
    }
    if (values == nullptr) {
        SYSAUDIO_LOGE("illegal parameter band_data, it is null");
        return -1;
    }
    // The head takes 3 words and each band 2, so 254 bands need 3 + 508 = 511 of the 512 words;
    // 255 would need 513.
    if (bands > kDapIeqMaxBands) {
        SYSAUDIO_LOGE("illegal parameter");
        return -1;
    }
    SYSAUDIO_LOGD("dap_params_index = %d, enable = %d, amount = %d, bands = %d", index, enable, amount, bands);
    const int32_t head[] = {enable, amount, bands};
    // Three head words and two words per band, in bytes: 10 bands give 12 + 80 = 92.
    gDapParam.setVsize(12 + 8 * static_cast<uint32_t>(bands));
    gDapParam.setParamId(index);
    setWords(gDapParam, 0, head, 3);
    // The result can be ignored, since the band limit above already guarantees the fit.
    setWords(gDapParam, 3, values, 2 * static_cast<size_t>(bands));
    return sendAudioEffectParam(effect, gDapParam.param());
}

int32_t setDapV2MultiParameterGeq(int32_t index, int32_t enable, int32_t bands, const int32_t* values) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_DAP, "DAP");
    if (index != kDapGeqIndex) {
        SYSAUDIO_LOGE("illegal parameter dap_params_index(%d)", index);
        return -1;
    }
    if (static_cast<uint32_t>(enable) >= 2) SYSAUDIO_LOGE("illegal parameter enable(%d)", enable);
    if (bands < 1) {
        SYSAUDIO_LOGE("illegal parameter bands(%d)", bands);
        return -1;
    }
    if (values == nullptr) {
        SYSAUDIO_LOGE("illegal parameter band_data, it is null");
        return -1;
    }
    // With a head of only 2 words one more band fits than for IEQ: 2 + 2 * 255 = 512 words,
    // exactly the value area.
    if (bands > kDapGeqMaxBands) {
        SYSAUDIO_LOGE("illegal parameter");
        return -1;
    }
    SYSAUDIO_LOGD("dap_params_index = %d, enable = %d, bands = %d", index, enable, bands);
    const int32_t head[] = {enable, bands};
    gDapParam.setVsize(8 + 8 * static_cast<uint32_t>(bands));
    gDapParam.setParamId(index);
    setWords(gDapParam, 0, head, 2);
    setWords(gDapParam, 2, values, 2 * static_cast<size_t>(bands));
    return sendAudioEffectParam(effect, gDapParam.param());
}

int32_t setDapV2MultiParameter(int32_t index, const int32_t* values, int32_t count) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_DAP, "DAP");
    if (values == nullptr) {
        SYSAUDIO_LOGE("illegal parameter dap_params_values, it is null");
        return -1;
    }
    if (count < 0 || count > kDapMaxValues) {
        SYSAUDIO_LOGE("illegal parameter");
        return -1;
    }
    SYSAUDIO_LOGD("dap_params_index = %d, dap_params_value_size = %d", index, count);
    // The count travels as word 0 before the values, hence the extra 4 bytes: 511 values give
    // 2048, and a count of 0 sends just the count word.
    gDapParam.setVsize(4 + 4 * static_cast<uint32_t>(count));
    gDapParam.setParamId(index);
    gDapParam.setWord(0, count);
    setWords(gDapParam, 1, values, static_cast<size_t>(count));
    return sendAudioEffectParam(effect, gDapParam.param());
}

int32_t droid_setDapV2AllEnable(int32_t enable) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_DAP, "Dap");
    SYSAUDIO_LOGD("enable = %d", enable);
    return effect->setEnabled(enable != 0);
}

// QVLPEQ.

int32_t setQVLPEQOneParameter(int32_t index, int32_t value) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_QVLPEQ, "QVLPEQ");
    SYSAUDIO_LOGD("qvlpeq_params_index = %d, qvlpeq_params_value = %d", index, value);
    // Needed because setQVLPEQMultiParameter shares this record and changes vsize; without it a
    // single value would go out with the length of the last list.
    gQvlPeqParam.setVsize(4);
    gQvlPeqParam.setParamId(index);
    gQvlPeqParam.setWord(0, value);
    return sendAudioEffectParam(effect, gQvlPeqParam.param());
}

int32_t setQVLPEQMultiParameter(int32_t index, const int32_t* values, int32_t count) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_QVLPEQ, "QVLPEQ");
    if (values == nullptr) {
        SYSAUDIO_LOGE("illegal parameter qvlpeq_params_values, it is null");
        return -1;
    }
    // The sign is tested first, because a negative count would become a huge size_t. setWords both
    // checks the limit of 8 words and writes, and the id and vsize follow only after it succeeds,
    // so a refused list changes nothing.
    if (count < 0 || !setWords(gQvlPeqParam, 0, values, static_cast<size_t>(count))) {
        SYSAUDIO_LOGE("illegal parameter");
        return -1;
    }
    SYSAUDIO_LOGD("qvlpeq_params_index = %d, qvlpeq_params_value_size = %d", index, count);
    gQvlPeqParam.setVsize(4 * static_cast<uint32_t>(count));
    gQvlPeqParam.setParamId(index);
    return sendAudioEffectParam(effect, gQvlPeqParam.param());
}

// HearAid.

int32_t setHearAidOneParames(int32_t index, int32_t value) {
    TAKE_AUDIO_EFFECT(effect, AUDIO_EFFECT_INDEX_HEARAID, "HearAid");
    SYSAUDIO_LOGD("hearaid_params_index = %d, hearaid_params_value = %d", index, value);
    gHearAidParam.setParamId(index);
    // Replaces only the first word; the length and the later words stay as the last multi-value
    // set left them.
    gHearAidParam.setWord(0, value);
    return sendAudioEffectParam(effect, gHearAidParam.param());
}

int32_t setHearAidMultiParams(int32_t index, uint32_t len, const int32_t* values) {
    sp<AudioEffect> effect = audioEffectAt(AUDIO_EFFECT_INDEX_HEARAID);
    if (effect == nullptr) {
        ALOGE("%s, HearAid AudioEffect is null", __FUNCTION__);
        return -1;
    }
    if (values == nullptr) {
        ALOGE("%s, illegal parameter data, it is null", __FUNCTION__);
        return -1;
    }
    ALOGD("%s, index = %d, len = %d", __FUNCTION__, index, static_cast<int32_t>(len));
    // Bounds the loop and the length together: 512 values fill the 2048 bytes, and 4 * len cannot
    // overflow.
    if (len > kHearAidMaxValues) {
        ALOGE("%s, data length too long", __FUNCTION__);
        return -1;
    }
    gHearAidParam.setVsize(4 * len);
    gHearAidParam.setParamId(index);
    for (uint32_t i = 0; i < len; ++i) {
        gHearAidParam.setWord(i, values[i]);
        ALOGD("%s, data[%d] = %d", __FUNCTION__, static_cast<int>(i), values[i]);
    }
    return sendAudioEffectParam(effect, gHearAidParam.param());
}
