// The effects' parameter records and the functions that write them and hand them to the effect
// of their slot. A record is the platform's parameter block with psize 4 and a 32-bit parameter
// id, so its value starts at byte 16; it keeps what the last command wrote (id, value, vsize)
// and survives the loss of its effect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <system/audio_effect.h>

#include "SysAudioBridge.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are laid out little-endian");

template <size_t kSize>
struct AudioEffectParamRecord {
    static_assert(kSize >= 16, "a record holds at least the header and the parameter id");
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kValueBytes = kSize - kHeaderBytes;

    // Bytes only: a record of 25 bytes stays 25. The variables are declared 4-byte aligned.
    uint8_t bytes[kSize];

    effect_param_t* param() { return reinterpret_cast<effect_param_t*>(bytes); }
    int32_t status() const { return field(0); }
    uint32_t vsize() const { return static_cast<uint32_t>(field(8)); }
    void setVsize(uint32_t vsize) { setField(8, static_cast<int32_t>(vsize)); }
    int32_t paramId() const { return field(12); }
    void setParamId(int32_t id) { setField(12, id); }
    // Value word i (4 bytes each); words beyond the value area are neither read nor written.
    int32_t word(size_t i) const { return i < kValueBytes / 4 ? field(kHeaderBytes + 4 * i) : 0; }
    bool setWord(size_t i, int32_t value) {
        if (i >= kValueBytes / 4) return false;
        setField(kHeaderBytes + 4 * i, value);
        return true;
    }
    bool setFloat(size_t i, float value) {
        int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return setWord(i, bits);
    }
    int8_t byte(size_t i) const { return i < kValueBytes ? static_cast<int8_t>(bytes[kHeaderBytes + i]) : 0; }
    bool setByte(size_t i, uint8_t value) {
        if (i >= kValueBytes) return false;
        bytes[kHeaderBytes + i] = value;
        return true;
    }

    // A record with psize 4, the id, vsize and value word 0 (the rest 0).
    static AudioEffectParamRecord make(int32_t id, uint32_t vsize, int32_t first) {
        AudioEffectParamRecord record = {};
        record.setField(4, 4);
        record.setVsize(vsize);
        record.setParamId(id);
        if (kValueBytes >= 4) record.setWord(0, first);
        return record;
    }

  private:
    int32_t field(size_t offset) const {
        int32_t value;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
    void setField(size_t offset, int32_t value) { std::memcpy(bytes + offset, &value, sizeof value); }
};

// The records (their byte sizes are checked where they are defined). Aligned for the header words.
alignas(4) extern AudioEffectParamRecord<220> gBalanceParam[4];
alignas(4) extern AudioEffectParamRecord<28> gHpeqParam[3];
alignas(4) extern AudioEffectParamRecord<25> gHpeqBandParam;
alignas(4) extern AudioEffectParamRecord<20> gDpeParam;
alignas(4) extern AudioEffectParamRecord<144> gVirtualXParam;
alignas(4) extern AudioEffectParamRecord<2064> gDapParam;
alignas(4) extern AudioEffectParamRecord<48> gQvlPeqParam;
alignas(4) extern AudioEffectParamRecord<2064> gHearAidParam;

// The number of HPEQ bands in use (5, 7 or 9).
extern int32_t gHpeqBandNumber;

// Puts every record and the band number back to how the process starts.
void resetAudioEffectParams();

// Limits of the value areas, in values of the multi-value commands.
inline constexpr uint32_t kVirtualXMaxValues = 32;
inline constexpr uint32_t kHearAidMaxValues = 512;
inline constexpr int64_t kDapMaxValues = 511;
inline constexpr int64_t kDapGeqMaxBands = 255;
inline constexpr int64_t kDapIeqMaxBands = 254;

// The effect functions; each returns -1 (with its effect's NULL line) when the slot is empty,
// -1 for a value it refuses, and otherwise the effect's status.
int32_t setBalanceParameter(int32_t index, int32_t value);
int32_t setAVLParameter(int32_t index, int32_t value);
int32_t setHPEQParameter(int32_t index, int32_t value);
int32_t getHPEQParameter(int32_t index, int32_t* value);
int32_t updateHPEQOneBand(int32_t band_id, int32_t gain);
int32_t updateHPEQAllBand(int32_t band_num, const int32_t* gains);
int32_t setVirtualXOneParameter(int32_t index, int32_t value);
int32_t setVirtualXMultiParamter(int32_t index, const float* values, uint32_t count);
int32_t droid_setVirtualXAllEnable(int32_t enable);
int32_t setDPEParameter(int32_t index, int32_t value);
int32_t setDapV2OneParameter(int32_t index, int32_t value);
int32_t setDapV2MultiParameterIeq(int32_t index, int32_t enable, int32_t amount, int32_t bands,
                                  const int32_t* values);
int32_t setDapV2MultiParameterGeq(int32_t index, int32_t enable, int32_t bands, const int32_t* values);
int32_t setDapV2MultiParameter(int32_t index, const int32_t* values, int32_t count);
int32_t droid_setDapV2AllEnable(int32_t enable);
int32_t setQVLPEQOneParameter(int32_t index, int32_t value);
int32_t setQVLPEQMultiParameter(int32_t index, const int32_t* values, int32_t count);
int32_t setHearAidOneParames(int32_t index, int32_t value);
int32_t setHearAidMultiParams(int32_t index, uint32_t len, const int32_t* values);

// The commands that take an index (or band) and a value: id, handler, effect function, and
// whether the command first waits for the fade to settle.
#define AUDIO_EFFECT_VALUE_COMMANDS(X)                                                           \
    X(0x3001, droidSetAudioEffectParameter_Balance, setBalanceParameter, false)                  \
    X(0x3101, droidSetAudioEffectParameter_AVLOneParam, setAVLParameter, false)                  \
    X(0x3201, droidSetAudioEffectParameter_HPEQOneParam, setHPEQParameter, false)                \
    X(0x3202, droidSetAudioEffectParameter_HPEQUpdateOneBand, updateHPEQOneBand, true)           \
    X(0x3501, droidSetAudioEffectParameter_VirtualXOneParam, setVirtualXOneParameter, false)     \
    X(0x3601, droidSetAudioEffectParameter_DPEOneParam, setDPEParameter, false)                  \
    X(0x3701, droidSetAudioEffectParameter_DapV2OneParam, setDapV2OneParameter, true)            \
    X(0x3901, droidSetAudioEffectParameter_QvlPeqV2OneParam, setQVLPEQOneParameter, false)       \
    X(0x3a01, droidSetAudioEffectParameter_HearAidOneParam, setHearAidOneParames, false)

// The on/off commands: id, handler, effect function.
#define AUDIO_EFFECT_ENABLE_COMMANDS(X)                                                          \
    X(0x3503, droidSetAudioEffectParameter_VirtualXAllEnable, droid_setVirtualXAllEnable)        \
    X(0x3704, droidSetAudioEffectParameter_DapV2AllEnable, droid_setDapV2AllEnable)

// The commands of their own shape: id, handler.
#define AUDIO_EFFECT_LIST_COMMANDS(X)                                  \
    X(0x3213, droidSetAudioEffectParameter_HPEQUpdateAllBand)          \
    X(0x3502, droidSetAudioEffectParameter_VirtualXMultiParam)         \
    X(0x3702, droidSetAudioEffectParameter_DapV2MultiParam)            \
    X(0x3703, droidSetAudioEffectParameter_DapV2UserDatPath)           \
    X(0x3902, droidSetAudioEffectParameter_QvlPeqMultiParam)           \
    X(0x3a02, droidSetAudioEffectParameter_HearAidMultiParam)          \
    X(0xb200, droidGetAudioEffectParameter_HPEQOneParam)

#define AUDIO_EFFECT_PARAM_DECLARE_HANDLER(id, name, ...) int32_t name(AUDIO_CMD_PARAMS);
AUDIO_EFFECT_VALUE_COMMANDS(AUDIO_EFFECT_PARAM_DECLARE_HANDLER)
AUDIO_EFFECT_ENABLE_COMMANDS(AUDIO_EFFECT_PARAM_DECLARE_HANDLER)
AUDIO_EFFECT_LIST_COMMANDS(AUDIO_EFFECT_PARAM_DECLARE_HANDLER)
#undef AUDIO_EFFECT_PARAM_DECLARE_HANDLER
