// Content-key request payload: owns copies of what the pipeline's message lent it.
#include <stdlib.h>
#include <string.h>

#include "ExtraEventDataBase.h"

namespace {

// Deep-copies the buffers and type string of a key request, so the payload stays valid on the
// delivery thread after the caller's memory is gone.
uint8_t* copyBytes(const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr) return nullptr;
    // An empty but non-null input still gets one byte, since malloc(0) may return null.
    auto* copy = static_cast<uint8_t*>(malloc(size > 0 ? size : 1));
    if (copy != nullptr && size > 0) memcpy(copy, bytes, size);
    return copy;
}

}  // namespace

VYDRMData::VYDRMData(const uint8_t* initData, uint32_t initDataSize, const char* initType,
                     const uint8_t* keyId, uint32_t keyIdSize)
    : initData(copyBytes(initData, initDataSize)),
      initDataSize(this->initData != nullptr ? initDataSize : 0),
      initType(initType != nullptr ? strdup(initType) : nullptr),
      keyId(copyBytes(keyId, keyIdSize)),
      keyIdSize(this->keyId != nullptr ? keyIdSize : 0) {}

VYDRMData::~VYDRMData() {
    free(initData);
    free(initType);
    free(keyId);
}
