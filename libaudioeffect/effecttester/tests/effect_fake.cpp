// The in-test effect and the output capture.
#include "effect_fake.h"

#include <cstdlib>
#include <cstring>

#include <android/content/AttributionSourceState.h>

#include "effect_output.h"

// An in-memory effect for the tests, and a redirect of the tool's output. setParameter files a
// written block both in the writes list and by parameter id, even when writeResult reports a
// failure; getParameter looks in the scripted answers first and then among the stored values.
FakeEffect::FakeEffect() : android::AudioEffect(android::content::AttributionSourceState()) {}

android::status_t FakeEffect::setParameter(effect_param_t* param) {
    WrittenBlock block{param->status, param->psize, param->vsize, 0, {}};
    std::memcpy(&block.param, param->data, sizeof block.param);
    const auto* value = reinterpret_cast<const uint8_t*>(param->data) + effect_param_value_offset(param->psize);
    block.value.assign(value, value + param->vsize);
    mStored[block.param] = block.value;
    writes.push_back(block);
    return writeResult;
}

android::status_t FakeEffect::getParameter(effect_param_t* param) {
    ++reads;
    int32_t id = 0;
    std::memcpy(&id, param->data, sizeof id);
    auto answer = answers.find(id);
    const std::vector<uint8_t>* value = answer != answers.end() ? &answer->second : nullptr;
    if (value == nullptr) {
        auto stored = mStored.find(id);
        // An id neither scripted nor written still reads as OK, and the caller's block stays
        // untouched.
        if (stored == mStored.end()) return android::OK;
        value = &stored->second;
    }
    auto* out = reinterpret_cast<uint8_t*>(param->data) + effect_param_value_offset(param->psize);
    // Cuts a longer answer to the room the caller offered.
    const size_t size = std::min<size_t>(value->size(), param->vsize);
    std::memcpy(out, value->data(), size);
    param->vsize = static_cast<uint32_t>(size);
    return android::OK;
}

Capture::Capture() {
    mStream = open_memstream(&mBuffer, &mSize);
    setEffectOutput(mStream);
}

Capture::~Capture() {
    setEffectOutput(nullptr);
    fclose(mStream);
    free(mBuffer);
}

std::string Capture::text() {
    // The buffer pointer and size are current only after a flush.
    fflush(mStream);
    return std::string(mBuffer, mSize);
}
