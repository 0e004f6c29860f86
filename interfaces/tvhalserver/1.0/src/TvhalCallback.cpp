// ITvhalCallback, its proxy BpHwTvhalCallback, stub BnHwTvhalCallback and passthrough wrapper BsTvhalCallback, expanded from the
// operation table.
#include "definitions.h"

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

TVHAL_DEFINE_FAMILY(TvhalCallback, CallbackTag, TVHAL_CALLBACK_OPERATIONS)

#define TVHAL_PROXY_OPERATION(...) TVHAL_DEFINE_PROXY_OPERATION(BpHwTvhalCallback, CallbackTag, __VA_ARGS__)
TVHAL_CALLBACK_OPERATIONS(TVHAL_PROXY_OPERATION)
#undef TVHAL_PROXY_OPERATION

#define TVHAL_STUB_OPERATION(...) TVHAL_DEFINE_STUB_OPERATION(BnHwTvhalCallback, CallbackTag, __VA_ARGS__)
TVHAL_CALLBACK_OPERATIONS(TVHAL_STUB_OPERATION)
#undef TVHAL_STUB_OPERATION

#define TVHAL_PASSTHROUGH_OPERATION(...) TVHAL_DEFINE_PASSTHROUGH_OPERATION(BsTvhalCallback, CallbackTag, __VA_ARGS__)
TVHAL_CALLBACK_OPERATIONS(TVHAL_PASSTHROUGH_OPERATION)
#undef TVHAL_PASSTHROUGH_OPERATION

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
