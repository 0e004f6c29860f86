// One attribute group of a product strategy: the attributes, the legacy stream they stand for and
// the volume group they belong to.
#pragma once

#include <cstring>

#include <system/audio.h>

namespace android {

typedef int32_t volume_group_t;

class AudioAttributes {
  public:
    AudioAttributes() { std::memset(&mAttributes, 0, sizeof mAttributes); }
    AudioAttributes(volume_group_t groupId, audio_stream_type_t stream,
                    const audio_attributes_t& attributes)
        : mGroupId(groupId), mStream(stream), mAttributes(attributes) {}

    const audio_attributes_t& getAttributes() const { return mAttributes; }
    audio_stream_type_t getStreamType() const { return mStream; }
    volume_group_t getGroupId() const { return mGroupId; }

  private:
    volume_group_t mGroupId = -1;
    audio_stream_type_t mStream = AUDIO_STREAM_DEFAULT;
    audio_attributes_t mAttributes;
};

}  // namespace android
