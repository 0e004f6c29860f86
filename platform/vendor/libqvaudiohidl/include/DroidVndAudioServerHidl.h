// libqvaudiohidl: the vendor audio bridge as the system audio service sees it. The service takes
// the bridge and registers one handler; from then on every audio command message a sender sends
// to the bridge arrives at the handler on a thread of this library (several at once when several
// senders send: the bridge serialises nothing), and the handler's result, out and outStr go back
// to the sender.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <utils/RefBase.h>

namespace vendor::quorvel::hardware::droidvndaudio::V1_0 {
class DroidVndAudioServerClient;
}

class DroidVndAudioServerHidl : public android::RefBase {
  public:
    // The handler: the message's integer and text arguments, the lists to append results to.
    typedef int32_t (*AudioCmdFunc)(std::vector<uint32_t>& in, std::vector<std::string>& inStr,
                                    std::vector<uint32_t>& out, std::vector<std::string>& outStr);

    // The bridge, or null while it is not registered. Never waits.
    static android::sp<DroidVndAudioServerHidl> get_droid_audio_service();

    // 0 when the bridge took the handler; a negative status when it could not be reached.
    int32_t setCallback(AudioCmdFunc handler);

    ~DroidVndAudioServerHidl() override;

  private:
    explicit DroidVndAudioServerHidl(
            std::unique_ptr<vendor::quorvel::hardware::droidvndaudio::V1_0::DroidVndAudioServerClient> client);
    friend class android::sp<DroidVndAudioServerHidl>;

    std::unique_ptr<vendor::quorvel::hardware::droidvndaudio::V1_0::DroidVndAudioServerClient> mClient;
};
