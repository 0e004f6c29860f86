// What the client's parts share inside the framework: the effect instances' event receivers and
// the registry through which a server death reaches every live effect.
#pragma once

#include <mutex>

#include <media/AudioEffect.h>
#include <media/IAudioFlinger.h>

namespace android::audio_framework {

// Receives one effect instance's events from the server and hands them to the AudioEffect on the
// callback thread, for as long as the effect lives.
class EffectClient : public BnEffectClient {
  public:
    explicit EffectClient(AudioEffect* owner) : mOwner(owner) {}

    status_t onEffectEvent(int32_t event, int32_t value) override;
    // From the death of the server the effect was made on.
    void serverDied();
    // The effect is going; waits for a delivery in progress.
    void detach();

  private:
    void deliver(int32_t event, int32_t value);

    std::mutex mMutex;
    AudioEffect* mOwner;
};

// Live effects by the flinger they were made on; the death of that server posts an error event to
// each of them once.
void registerEffect(const sp<EffectClient>& client, const sp<IBinder>& flinger);
void unregisterEffect(const sp<EffectClient>& client);

}  // namespace android::audio_framework
