// The one process-wide mutex held around every call into libtravine, one call per hold.
#pragma once

#include <pthread.h>

namespace android {
namespace aio {

extern pthread_mutex_t gServiceMutex;

// Holds the service mutex for one library call.
template <typename Call>
auto callLibrary(Call call) {
    struct Hold {
        Hold() { pthread_mutex_lock(&gServiceMutex); }
        ~Hold() { pthread_mutex_unlock(&gServiceMutex); }
    } hold;
    return call();
}

}  // namespace aio
}  // namespace android
