// A product strategy of the audio policy: a name, an id and the attribute groups routed alike.
#pragma once

#include <string>
#include <vector>

#include <media/AudioAttributes.h>

namespace android {

typedef int32_t product_strategy_t;

class AudioProductStrategy {
  public:
    AudioProductStrategy() = default;
    AudioProductStrategy(const std::string& name, const std::vector<AudioAttributes>& attributes,
                         product_strategy_t id)
        : mName(name), mAttributes(attributes), mId(id) {}

    const std::string& getName() const { return mName; }
    const std::vector<AudioAttributes>& getAudioAttributes() const { return mAttributes; }
    product_strategy_t getId() const { return mId; }

  private:
    std::string mName;
    std::vector<AudioAttributes> mAttributes;
    product_strategy_t mId = -1;
};

using AudioProductStrategyVector = std::vector<AudioProductStrategy>;

}  // namespace android
