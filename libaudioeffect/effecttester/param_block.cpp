// Parameter blocks of the effect tool.
#include "param_block.h"

#include <algorithm>
#include <cstring>

// Keeps one parameter as a header, an id and a value in a single buffer that is reused for each
// exchange with the effect. The size is rounded up to whole words: a 5-byte value needs 12 + 4 + 5
// = 21 bytes, so 6 words.
ParamBlock::ParamBlock(int32_t paramId, uint32_t valueSize)
    : mParamId(paramId),
      mValueSize(valueSize),
      mStorage((effect_param_total_size(sizeof(int32_t), valueSize) + 3) / 4, 0) {
    restoreHeader();
    std::memcpy(param()->data, &mParamId, sizeof mParamId);
}

void ParamBlock::restoreHeader() {
    param()->status = 0;
    param()->psize = sizeof(int32_t);
    param()->vsize = mValueSize;
}

void ParamBlock::setBytes(const void* bytes, size_t size) {
    // Longer input is cut to the block's size; shorter input leaves the remaining bytes as they
    // were.
    std::memcpy(value(), bytes, std::min<size_t>(size, mValueSize));
}

int32_t ParamBlock::intValue() const {
    int32_t result = 0;
    std::memcpy(&result, value(), std::min<size_t>(sizeof result, mValueSize));
    return result;
}

float ParamBlock::floatAt(size_t index) const {
    float result = 0;
    // In a 204-byte block index 50 is the last that fits; 51 gives 0.
    if ((index + 1) * sizeof result <= mValueSize) std::memcpy(&result, value() + index * sizeof result, sizeof result);
    return result;
}

android::status_t ParamBlock::write(android::AudioEffect* effect) {
    restoreHeader();
    return effect->setParameter(param());
}

android::status_t ParamBlock::read(android::AudioEffect* effect) {
    restoreHeader();
    const android::status_t status = effect->getParameter(param());
    // The effect may answer fewer bytes; the block keeps its size for the next write.
    param()->vsize = mValueSize;
    return status;
}
