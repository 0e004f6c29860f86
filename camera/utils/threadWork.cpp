// The start routine of every thread of the camera service.
#define LOG_TAG "zstreamingservice"

#include "utils/ThreadObject.h"

#include <cstdint>

#include <log/log.h>

namespace android::zstreaming {

void* threadWork(void* arg) {
    if (arg == nullptr) {
        ALOGE("threadWork nullptr == arg err");
        return reinterpret_cast<void*>(intptr_t(-1));
    }
    int retInt = static_cast<ThreadObject*>(arg)->selfProcess(nullptr, nullptr);
    if (retInt < 0) ALOGE("threadWork 0 > retInt:%d err", retInt);
    return reinterpret_cast<void*>(intptr_t(retInt));
}

}  // namespace android::zstreaming
