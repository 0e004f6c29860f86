// ITvhalAudioCallback, its proxy BpHwTvhalAudioCallback, stub BnHwTvhalAudioCallback and passthrough wrapper BsTvhalAudioCallback, expanded from the
// operation table.
#include "definitions.h"

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

TVHAL_DEFINE_FAMILY(TvhalAudioCallback, AudioCallbackTag, TVHAL_AUDIO_CALLBACK_OPERATIONS)

#define TVHAL_PROXY_OPERATION(...) TVHAL_DEFINE_PROXY_OPERATION(BpHwTvhalAudioCallback, AudioCallbackTag, __VA_ARGS__)
TVHAL_AUDIO_CALLBACK_OPERATIONS(TVHAL_PROXY_OPERATION)
#undef TVHAL_PROXY_OPERATION

#define TVHAL_STUB_OPERATION(...) TVHAL_DEFINE_STUB_OPERATION(BnHwTvhalAudioCallback, AudioCallbackTag, __VA_ARGS__)
TVHAL_AUDIO_CALLBACK_OPERATIONS(TVHAL_STUB_OPERATION)
#undef TVHAL_STUB_OPERATION

#define TVHAL_PASSTHROUGH_OPERATION(...) TVHAL_DEFINE_PASSTHROUGH_OPERATION(BsTvhalAudioCallback, AudioCallbackTag, __VA_ARGS__)
TVHAL_AUDIO_CALLBACK_OPERATIONS(TVHAL_PASSTHROUGH_OPERATION)
#undef TVHAL_PASSTHROUGH_OPERATION

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
