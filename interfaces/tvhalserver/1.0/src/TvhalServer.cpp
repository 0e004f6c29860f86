// ITvhalServer, its proxy BpHwTvhalServer, stub BnHwTvhalServer and passthrough wrapper BsTvhalServer, expanded from the
// operation table.
#include "definitions.h"

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

TVHAL_DEFINE_FAMILY(TvhalServer, ServerTag, TVHAL_SERVER_OPERATIONS)

#define TVHAL_PROXY_OPERATION(...) TVHAL_DEFINE_PROXY_OPERATION(BpHwTvhalServer, ServerTag, __VA_ARGS__)
TVHAL_SERVER_OPERATIONS(TVHAL_PROXY_OPERATION)
#undef TVHAL_PROXY_OPERATION

#define TVHAL_STUB_OPERATION(...) TVHAL_DEFINE_STUB_OPERATION(BnHwTvhalServer, ServerTag, __VA_ARGS__)
TVHAL_SERVER_OPERATIONS(TVHAL_STUB_OPERATION)
#undef TVHAL_STUB_OPERATION

#define TVHAL_PASSTHROUGH_OPERATION(...) TVHAL_DEFINE_PASSTHROUGH_OPERATION(BsTvhalServer, ServerTag, __VA_ARGS__)
TVHAL_SERVER_OPERATIONS(TVHAL_PASSTHROUGH_OPERATION)
#undef TVHAL_PASSTHROUGH_OPERATION

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
