// The framework thread every callback of the audio client runs on: one at a time, in the order
// posted, never inside the call that caused it.
#pragma once

#include <functional>

namespace android::audio_framework {

void postCallback(std::function<void()> callback);

}  // namespace android::audio_framework
