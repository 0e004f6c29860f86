// The two binder services of the simulated audio server: thin stubs whose every operation runs
// on the shared server state, which also sees (records, and may fail) each call first.
#pragma once

#include <media/IAudioFlinger.h>
#include <media/IAudioPolicyService.h>

#include "server_state.h"

namespace audio_sim {

#define TVHOST_AUDIO_FORWARD(name, params, args) \
    status_t name params override { return mState->name args; }

class AudioFlingerService : public ::android::BnAudioFlinger {
  public:
    explicit AudioFlingerService(ServerState* state) : mState(state) { setCallObserver(state); }
    AUDIO_FLINGER_OPERATIONS(TVHOST_AUDIO_FORWARD)

  private:
    ServerState* mState;
};

class AudioPolicyService : public ::android::BnAudioPolicyService {
  public:
    explicit AudioPolicyService(ServerState* state) : mState(state) { setCallObserver(state); }
    AUDIO_POLICY_OPERATIONS(TVHOST_AUDIO_FORWARD)

  private:
    ServerState* mState;
};

#undef TVHOST_AUDIO_FORWARD

}  // namespace audio_sim
