// Descriptors and stubs of the audio server's interfaces, expanded from their operation tables.
#include <media/IAudioFlinger.h>
#include <media/IAudioPolicyService.h>

namespace android {

// Macros give four binder interfaces their descriptors and expand one operation table per
// interface into its stub, while hexBytes turns raw memory into hex text.
IMPLEMENT_META_INTERFACE(AudioFlinger, "android.media.IAudioFlingerService")
IMPLEMENT_META_INTERFACE(AudioPolicyService, "android.media.IAudioPolicyService")
IMPLEMENT_META_INTERFACE(AudioPolicyServiceClient, "android.media.IAudioPolicyServiceClient")
IMPLEMENT_META_INTERFACE(EffectClient, "android.media.IEffectClient")

TVHOST_AUDIO_STUB(AudioFlinger, AUDIO_FLINGER_OPERATIONS)
TVHOST_AUDIO_STUB(AudioPolicyService, AUDIO_POLICY_OPERATIONS)
TVHOST_AUDIO_STUB(AudioPolicyServiceClient, AUDIO_POLICY_CLIENT_OPERATIONS)
TVHOST_AUDIO_STUB(EffectClient, EFFECT_CLIENT_OPERATIONS)

}  // namespace android

namespace tvhost::audio {

// Writes two lowercase digits per byte in memory order, high nibble first: the bytes 0x0a 0xff
// become "0aff". A size of 0 gives empty text without reading data.
std::string hexBytes(const void* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xf];
    }
    return text;
}

}  // namespace tvhost::audio
