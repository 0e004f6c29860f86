// zep_tv_display: serves the display and picture service on the main thread only.
#define LOG_TAG "ZepDisplayServer"

#include <android/binder_process.h>
#include <log/log.h>

#include "TvDisplayManagerServer.h"

int main() {
    ABinderProcess_setThreadPoolMaxThreadCount(0);
    ztv::initTvDisplayServer();
    ABinderProcess_joinThreadPool();
    ALOGE("binder thread pool returned");
    return -1;
}
