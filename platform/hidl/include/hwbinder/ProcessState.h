// This process's hwbinder state: its binder thread pool.
#pragma once

#include <cstddef>

#include <utils/RefBase.h>

namespace android {
namespace hardware {

class ProcessState : public virtual RefBase {
public:
    static sp<ProcessState> self();

    // Starts the pool that serves incoming calls and death notices; later calls do nothing.
    void startThreadPool();
    // Threads the pool may grow to (besides the threads that join it).
    void setThreadPoolConfiguration(size_t maxThreads, bool callerJoinsPool);
    size_t getMaxThreads() const;

private:
    ProcessState();
};

}  // namespace hardware
}  // namespace android
