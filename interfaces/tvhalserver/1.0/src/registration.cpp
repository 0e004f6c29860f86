// Load-time registration of the package's stub and passthrough factories, by descriptor, in the
// order ITvhalCallback, ITvhalAudioCallback, ITvhalServer; unloading removes them again.
#include "definitions.h"

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {
namespace {

using ::hidl_package::registerFactories;
using ::hidl_package::unregisterFactories;

// Constructor priorities fix the order across the three registrations.
__attribute__((constructor(201))) void registerTvhalCallback() {
    registerFactories<ITvhalCallback, BnHwTvhalCallback, BsTvhalCallback>();
}
__attribute__((constructor(202))) void registerTvhalAudioCallback() {
    registerFactories<ITvhalAudioCallback, BnHwTvhalAudioCallback, BsTvhalAudioCallback>();
}
__attribute__((constructor(203))) void registerTvhalServer() {
    registerFactories<ITvhalServer, BnHwTvhalServer, BsTvhalServer>();
}
__attribute__((destructor(201))) void unregisterTvhalCallback() {
    unregisterFactories<ITvhalCallback>();
}
__attribute__((destructor(202))) void unregisterTvhalAudioCallback() {
    unregisterFactories<ITvhalAudioCallback>();
}
__attribute__((destructor(203))) void unregisterTvhalServer() {
    unregisterFactories<ITvhalServer>();
}

}  // namespace
}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
