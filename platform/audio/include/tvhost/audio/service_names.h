// Where the audio server registers its two interfaces with the service manager.
#pragma once

namespace tvhost::audio {

inline constexpr const char* kAudioFlingerService = "media.audio_flinger";
inline constexpr const char* kAudioPolicyService = "media.audio_policy";

}  // namespace tvhost::audio
