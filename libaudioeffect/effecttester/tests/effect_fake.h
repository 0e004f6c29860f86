// An effect that lives in the test: it keeps every block it is handed, answers a read with the
// value last written (or a scripted one), and can fail its writes. Output of the tool goes into
// a buffer while a Capture lives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <media/AudioEffect.h>

struct WrittenBlock {
    int32_t status;
    uint32_t psize;
    uint32_t vsize;
    int32_t param;
    std::vector<uint8_t> value;
};

class FakeEffect : public android::AudioEffect {
  public:
    FakeEffect();
    android::status_t setParameter(effect_param_t* param) override;
    android::status_t getParameter(effect_param_t* param) override;

    std::vector<WrittenBlock> writes;
    int reads = 0;
    // Answers for reads by parameter id, instead of the value last written.
    std::map<int32_t, std::vector<uint8_t>> answers;
    android::status_t writeResult = android::OK;

  private:
    std::map<int32_t, std::vector<uint8_t>> mStored;
};

template <typename T>
std::vector<uint8_t> bytesOf(const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return std::vector<uint8_t>(p, p + sizeof value);
}

class Capture {
  public:
    Capture();
    ~Capture();
    // What the tool printed so far.
    std::string text();

  private:
    char* mBuffer = nullptr;
    size_t mSize = 0;
    FILE* mStream = nullptr;
};
