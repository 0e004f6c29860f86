// aiomgrd: publishes the app configuration service "aio" and serves it on the binder pool and
// the main thread.
#define LOG_TAG "aio"

#include <cstdlib>
#include <ios>
#include <stdexcept>

#include <binder/IPCThreadState.h>
#include <log/log.h>

#include "ZepAioService.h"

using android::aio::ZepAioService;

int main(int argc, char** /*argv*/) {
    try {
        android::status_t ret = ZepAioService::start();
        if (ret != android::OK) {
            ALOGE("Unable to start ZepAioService: %d", ret);
            exit(1);
        }
        ALOGD("aiomgrd main: %d %d", argc, 4);
        android::IPCThreadState::self()->joinThreadPool(true);
        ALOGD("aiomgrd shutting down");
        return 0;
    } catch (const std::length_error& e) {
        ALOGE("aiomgrd start failure. Length Exception occurred = %s ", e.what());
    } catch (const std::ios_base::failure& e) {
        ALOGE("aiomgrd start failure. Exception occurred = %s ", e.what());
    }
    return 1;  // a start that failed is no success
}
