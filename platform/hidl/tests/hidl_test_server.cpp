// The test service's process: registers under the instance name given, serves until killed.
#define LOG_TAG "hidl_test_server"

#include <hidl/HidlTransportSupport.h>
#include <log/log.h>

#include "test_service.h"

// Sets up the thread pool and the stub factories, registers one test service under the instance
// name from the command line or "default", and then serves from the joined pool; returning from
// the pool counts as a failure.
int main(int argc, char** argv) {
    const char* instance = argc > 1 ? argv[1] : "default";
    android::hardware::configureRpcThreadpool(2, true);
    hidltest::registerTestStubs();
    android::sp<hidltest::ITest> service = new hidltest::ITest();
    android::status_t err = android::hardware::details::registerAsServiceInternal(service, instance);
    if (err != android::OK) {
        ALOGE("could not register %s: %d", instance, err);
        return 1;
    }
    android::hardware::joinRpcThreadpool();
    return 1;
}
