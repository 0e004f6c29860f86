// The kernel name of the calling thread, from the camera service's thread names.
#pragma once

namespace android::zstreaming {

// The kernel keeps 15 characters of a name; longer names are cut.
void setKernelThreadName(const char* name);

}  // namespace android::zstreaming
