// Shared memory handed to the audio server (a track's static buffer). The stand-in server takes
// none, so nothing here has a body.
#pragma once

#include <utils/RefBase.h>

namespace android {

class IMemory : public virtual RefBase {};

}  // namespace android
