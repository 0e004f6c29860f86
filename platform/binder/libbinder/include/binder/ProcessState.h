// This process's binder state: the context object and the thread pool.
#pragma once

#include <binder/IBinder.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

namespace android {

class ProcessState : public virtual RefBase {
  public:
    static sp<ProcessState> self();
    static sp<ProcessState> selfOrNull();
    // The driver has no meaning here; the name is kept.
    static sp<ProcessState> initWithDriver(const char* driver);

    // The service manager's binder (null when none runs).
    sp<IBinder> getContextObject(const sp<IBinder>& caller);

    void startThreadPool();
    // Threads the pool may add beyond the first.
    status_t setThreadPoolMaxThreadCount(size_t maxThreads);
    size_t getThreadPoolMaxThreadCount() const;
    bool isThreadPoolStarted() const;
    // Pool threads are named "binder:<pid>_<n>" when they start.
    void giveThreadPoolName();
    String8 getDriverName();

  private:
    ProcessState() = default;
    friend class sp<ProcessState>;
};

}  // namespace android
