// One effect parameter in the effect_param_t form (status 0, psize 4, the parameter id, then
// vsize bytes of value), made once and reused for every write and read-back of that parameter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <media/AudioEffect.h>
#include <system/audio_effect.h>

class ParamBlock {
  public:
    ParamBlock(int32_t paramId, uint32_t valueSize);

    int32_t paramId() const { return mParamId; }
    uint32_t valueSize() const { return mValueSize; }

    // Value access; `index` counts 32-bit words or bytes from the start of the value.
    void setInt(int32_t value) { setBytes(&value, sizeof value); }
    void setFloat(float value) { setBytes(&value, sizeof value); }
    void setBytes(const void* bytes, size_t size);
    int32_t intValue() const;
    float floatAt(size_t index) const;

    // Hands the block to the effect; the result of the call. The header is put back into its
    // own form first, so an earlier answer does not travel with the next write.
    android::status_t write(android::AudioEffect* effect);
    // Asks the effect; its answer replaces the value (as far as it fills it).
    android::status_t read(android::AudioEffect* effect);

  private:
    effect_param_t* param() { return reinterpret_cast<effect_param_t*>(mStorage.data()); }
    const effect_param_t* param() const { return reinterpret_cast<const effect_param_t*>(mStorage.data()); }
    uint8_t* value() { return reinterpret_cast<uint8_t*>(param()->data) + sizeof(int32_t); }
    const uint8_t* value() const { return reinterpret_cast<const uint8_t*>(param()->data) + sizeof(int32_t); }
    void restoreHeader();

    int32_t mParamId;
    uint32_t mValueSize;
    // Words, so that the header and the value are aligned as the platform lays them out.
    std::vector<uint32_t> mStorage;
};
